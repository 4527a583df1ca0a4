/*
 * Takes the receptions of a capture out of the archive and brings the frames they belonged to back
 * in line. Checkpoints go first, then each reception is looked up, its sharing states are dropped
 * or kept, and its row is deleted. The frames touched are collected on the way and recomputed, or
 * deleted, once at the end. Until then their times and stations are out of date, so all of it must
 * run in one transaction.
 */
#include "archive/sqlite/forget.h"

#include <set>

namespace orvex::archive::sqlite {

namespace {

// What takes a batch out, prepared once per batch: a capture is taken out seldom.
class Forget
{
public:
    // Both lookups ask for live = 0, so live and pulled receptions stay. INDEXED BY makes
    // preparing fail when shares_kept cannot serve the query, rather than letting it scan the
    // table.
    explicit Forget(Connection& db)
        : selectTimed_(db.get(),
              "SELECT r.id, r.frame_id FROM receptions AS r JOIN frames AS f ON f.id = r.frame_id "
              "WHERE r.station = ?1 AND r.time_ms = ?2 AND r.source_offset = ?3 AND r.live = 0 AND f.digest = ?4",
              db.name())
        , selectUntimed_(db.get(),
              "SELECT id, frame_id FROM receptions WHERE origin = ?1 AND live = 0 AND source_offset = ?2", db.name())
        // Only a final state is kept, once for each frame, time, server and NORAD ID.
        , dropShares_(db.get(),
              "DELETE FROM shares WHERE reception_id = ?1 AND (state = 0 OR EXISTS (SELECT 1 FROM shares AS k "
              "INDEXED BY shares_kept WHERE k.reception_id IS NULL AND k.time_ms = ?3 AND k.digest = ?2 "
              "AND k.server = shares.server AND k.norad_id = shares.norad_id))",
              db.name())
        , keepShares_(db.get(), "UPDATE shares SET reception_id = NULL, digest = ?2, time_ms = ?3 WHERE reception_id = ?1",
              db.name())
        , deleteReception_(db.get(), "DELETE FROM receptions WHERE id = ?1", db.name())
        , selectLeft_(db.get(), "SELECT count(*), min(time_ms), max(time_ms) FROM receptions WHERE frame_id = ?1",
              db.name())
        , selectStations_(db.get(), "SELECT DISTINCT station FROM receptions WHERE frame_id = ?1", db.name())
        , deleteFrame_(db.get(), "DELETE FROM frames WHERE id = ?1", db.name())
        , updateFrame_(db.get(), "UPDATE frames SET time_ms = ?2, last_ms = ?3, stations = ?4 WHERE id = ?1", db.name())
        , deleteCheckpoint_(db.get(), "DELETE FROM captures WHERE bytes = ?1 AND digest = ?2", db.name())
    {
    }

    std::uint64_t run(const ForgetBatch& batch)
    {
        // Without its row in captures, the content no longer counts as imported.
        for (const Checkpoint& checkpoint : batch.checkpoints) {
            deleteCheckpoint_.bind(1, static_cast<std::int64_t>(checkpoint.bytes))
                .bindBlob(2, DigestBytes(checkpoint.digest))
                .run();
        }
        std::uint64_t taken = 0;
        for (const CaptureReception& reception : batch.receptions) {
            // An origin is unique among receptions, so one lookup is enough and the stations are
            // not needed.
            if (reception.origin) {
                selectUntimed_.bindBlob(1, DigestBytes(*reception.origin))
                    .bind(2, static_cast<std::int64_t>(reception.sourceOffset));
                taken += takeOutFound(selectUntimed_, reception);
                continue;
            }
            // The same record may be stored under several stations. With two in the batch and a
            // row under each, taken grows by 2; a station without a row adds nothing.
            for (const std::string& station : batch.stations) {
                selectTimed_.bindText(1, station)
                    .bind(2, reception.timeMs)
                    .bind(3, static_cast<std::int64_t>(reception.sourceOffset))
                    .bindBlob(4, DigestBytes(reception.digest));
                taken += takeOutFound(selectTimed_, reception);
            }
        }
        // Runs after all deletions, so a frame that lost several receptions is refreshed once,
        // from what is finally left.
        for (const std::int64_t frame : frames_)
            refresh(frame);
        return taken;
    }

private:
    // Takes out the reception that select, bound, finds (its id, then its frame's); returns how
    // many went, 0 or 1.
    std::uint64_t takeOutFound(Statement& select, const CaptureReception& reception)
    {
        const bool found = select.step();
        const std::int64_t id = found ? select.integer(0) : 0;
        const std::int64_t frame = found ? select.integer(1) : 0;
        // The ids are copied out before the reset, which ends access to the row.
        select.reset();
        if (!found)
            return 0;
        takeOut(id, frame, reception);
        return 1;
    }

    void takeOut(std::int64_t id, std::int64_t frame, const CaptureReception& reception)
    {
        if (reception.timeMs != kNoTime) {
            // Dropping must come first, as keeping clears the reception_id it searches by. Take a
            // reception with server A sent and B pending: B's row is dropped, and A's becomes the
            // kept one, or is dropped too if A already has a kept state for this frame and time.
            // The table's UNIQUE would not stop that duplicate, because NULL ids count as
            // distinct.
            dropShares_.bind(1, id).bindBlob(2, DigestBytes(reception.digest)).bind(3, reception.timeMs).run();
            keepShares_.bind(1, id).bindBlob(2, DigestBytes(reception.digest)).bind(3, reception.timeMs).run();
        }
        deleteReception_.bind(1, id).run();
        frames_.insert(frame);
    }

    // The frame's time, latest time and stations from the receptions it has left; without any it goes.
    void refresh(std::int64_t frame)
    {
        selectLeft_.bind(1, frame);
        // An aggregate without GROUP BY gives exactly one row, even for no receptions, so the
        // result needs no check.
        selectLeft_.step();
        const std::int64_t left = selectLeft_.integer(0);
        // min and max skip NULL: times 100, NULL and 300 give a count of 3, first 100 and last
        // 300. When no reception left has a time, both are NULL and the frame's times become NULL
        // too.
        const std::optional<std::int64_t> first
            = selectLeft_.isNull(1) ? std::nullopt : std::optional<std::int64_t>(selectLeft_.integer(1));
        const std::optional<std::int64_t> last
            = selectLeft_.isNull(2) ? std::nullopt : std::optional<std::int64_t>(selectLeft_.integer(2));
        selectLeft_.reset();
        if (left == 0) {
            deleteFrame_.bind(1, frame).run();
            return;
        }
        std::string stations;
        selectStations_.bind(1, frame);
        // The query sets no order, so the order of the list rests on AddStation.
        while (selectStations_.step())
            AddStation(stations, selectStations_.text(0));
        selectStations_.reset();
        updateFrame_.bind(1, frame).bind(2, first).bind(3, last).bindText(4, stations).run();
    }

    Statement selectTimed_;
    Statement selectUntimed_;
    Statement dropShares_;
    Statement keepShares_;
    Statement deleteReception_;
    Statement selectLeft_;
    Statement selectStations_;
    Statement deleteFrame_;
    Statement updateFrame_;
    Statement deleteCheckpoint_;
    // The ids of frames that lost a reception; a set, so that each is there once.
    std::set<std::int64_t> frames_;
};

} // namespace

std::uint64_t ForgetReceptions(Connection& db, const ForgetBatch& batch)
{
    // The temporary lives for this one batch: frames_ starts empty, and the statements are
    // finalized before the caller goes on to commit.
    return Forget(db).run(batch);
}

} // namespace orvex::archive::sqlite
