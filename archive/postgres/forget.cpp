/*
 * Removes a batch's receptions from the archive and brings what hangs on them up to date.
 * ForgetReceptions deletes the batch's checkpoints, looks up each reception's rows and hands them
 * to TakeOut, which saves the finished shares before deleting the row. Refresh then recomputes or
 * deletes each frame touched, and must come after the deletions as it reads what is left. No
 * transaction is begun or ended here.
 */
#include "archive/postgres/forget.h"

#include <optional>
#include <set>

namespace orvex::archive::postgres {

namespace {

// Result::integer would read a NULL as 0, a valid number, so NULL is told apart first.
std::optional<std::int64_t> OptionalInteger(const Result& rows, int row, int column)
{
    return rows.isNull(row, column) ? std::nullopt : std::optional<std::int64_t>(rows.integer(row, column));
}

// The shares go first, while reception_id still finds them. With two receptions of one frame and
// time, the first leaves its final share detached; the second's share for the same server and
// NORAD ID is then deleted, not kept twice.
void TakeOut(Connection& db, std::int64_t id, const CaptureReception& reception)
{
    if (reception.timeMs != kNoTime) {
        const Params params = Params().add(id).bytes(DigestBytes(reception.digest)).add(reception.timeMs);
        // Only a final state is kept, once for each frame, time, server and NORAD ID.
        db.execute("DELETE FROM shares WHERE reception_id = $1 AND (state = 0 OR EXISTS (SELECT 1 FROM shares AS k "
                   "WHERE k.reception_id IS NULL AND k.time_ms = $3 AND k.digest = $2 AND k.server = shares.server "
                   "AND k.norad_id = shares.norad_id))",
            params);
        // Detached from the reception, a share is known by digest and time instead; a reception
        // without a time skips this step.
        db.execute("UPDATE shares SET reception_id = NULL, digest = $2, time_ms = $3 WHERE reception_id = $1", params);
    }
    db.execute("DELETE FROM receptions WHERE id = $1", Params().add(id));
}

// The frame's time, latest time and stations from the receptions it has left; without any it goes.
void Refresh(Connection& db, std::int64_t frame)
{
    const Result left = db.execute(
        "SELECT count(*), min(time_ms), max(time_ms) FROM receptions WHERE frame_id = $1", Params().add(frame));
    // count(*) gives a row even when no reception is left. min and max skip NULLs and are NULL
    // when no time remains, hence OptionalInteger below.
    if (left.integer(0, 0) == 0) {
        db.execute("DELETE FROM frames WHERE id = $1", Params().add(frame));
        return;
    }
    const Result stations
        = db.execute("SELECT DISTINCT station FROM receptions WHERE frame_id = $1", Params().add(frame));
    std::string list;
    for (int row = 0; row < stations.rows(); ++row)
        AddStation(list, stations.bytes(row, 0));
    db.execute("UPDATE frames SET time_ms = $2, last_ms = $3, stations = $4 WHERE id = $1",
        Params().add(frame).add(OptionalInteger(left, 0, 1)).add(OptionalInteger(left, 0, 2)).text(list));
}

} // namespace

std::uint64_t ForgetReceptions(Connection& db, const ForgetBatch& batch)
{
    for (const Checkpoint& checkpoint : batch.checkpoints) {
        db.execute("DELETE FROM captures WHERE bytes = $1 AND digest = $2",
            Params().add(static_cast<std::int64_t>(checkpoint.bytes)).bytes(DigestBytes(checkpoint.digest)));
    }
    std::uint64_t taken = 0;
    // A set, so a frame that lost three receptions is refreshed once, after the last deletion.
    std::set<std::int64_t> frames;
    for (const CaptureReception& reception : batch.receptions) {
        const auto offset = static_cast<std::int64_t>(reception.sourceOffset);
        std::vector<Result> found;
        // With an origin, that and the offset identify the reception. Without one, each station of
        // the batch is tried with time, offset and frame digest; an empty station list finds
        // nothing.
        if (reception.origin) {
            found.push_back(db.execute(
                "SELECT id, frame_id FROM receptions WHERE origin = $1 AND live = 0 AND source_offset = $2",
                Params().bytes(DigestBytes(*reception.origin)).add(offset)));
        } else {
            for (const std::string& station : batch.stations) {
                found.push_back(db.execute("SELECT r.id, r.frame_id FROM receptions AS r JOIN frames AS f "
                                           "ON f.id = r.frame_id WHERE r.station = $1 AND r.time_ms = $2 "
                                           "AND r.source_offset = $3 AND r.live = 0 AND f.digest = $4",
                    Params().text(station).add(reception.timeMs).add(offset).bytes(DigestBytes(reception.digest))));
            }
        }
        for (const Result& rows : found) {
            for (int row = 0; row < rows.rows(); ++row) {
                // A reception listed twice in the batch is counted once, since the second lookup
                // no longer finds its row.
                TakeOut(db, rows.integer(row, 0), reception);
                frames.insert(rows.integer(row, 1));
                ++taken;
            }
        }
    }
    for (const std::int64_t frame : frames)
        Refresh(db, frame);
    return taken;
}

} // namespace orvex::archive::postgres
