/*
 * Stores one batch of receptions by filling in-memory tables that SQL reads like stored ones, so
 * that a single statement writes many rows. The stored beacons are looked up for the whole batch
 * first, then an IdentityPlan, which is handed the writer itself, settles which frame a reception
 * belongs to and which ids new frames get. The plan is then carried out in order: joins, frames,
 * receptions, kept shares and the checkpoint. Nothing here opens or commits a transaction: the
 * caller holds a write transaction around the whole call, and the ids and lookups stay true only
 * inside it.
 */
#include "archive/sqlite/batch_writer.h"

#include "archive/beacon_key.h"
#include "archive/sharing_sql.h"

#include <algorithm>

namespace orvex::archive::sqlite {

namespace {

// FrameOf reads these by position, so a change of order here must be made there and in
// selectBeacons_, which spells out the same four before its digest.
constexpr std::string_view kFrameColumns = "id, time_ms, last_ms, stations";

std::string SelectFrames(std::string_view where)
{
    return "SELECT " + std::string(kFrameColumns) + " FROM frames WHERE " + std::string(where);
}

// Copies the stations into a string, since SQLite's column text is gone after the next step or
// reset.
StoredFrame FrameOf(const Statement& select)
{
    return StoredFrame{select.integer(0), select.isNull(1) ? kNoTime : select.integer(1),
        select.isNull(2) ? kNoTime : select.integer(2), std::string(select.text(3))};
}

std::optional<std::int64_t> OffsetOf(const NewReception& reception)
{
    if (!reception.sourceOffset)
        return std::nullopt;
    return static_cast<std::int64_t>(*reception.sourceOffset);
}

} // namespace

// Each count must equal the number of columns registered below it, because rows() divides the
// cells by it: 18 cells in frames are two rows. The tables are registered by address, so these
// objects must stay where they are.
BatchWriter::Rows::Rows(Connection& db)
    : beacons(2)
    , frames(9)
    , changes(4)
    , receptions(4)
{
    RegisterBatchTable(db, "batch_beacons", "digest_key, digest", beacons);
    RegisterBatchTable(
        db, "batch_frames", "id, digest_key, digest, kind, time_ms, last_ms, stations, origin, bytes", frames);
    RegisterBatchTable(db, "batch_changes", "id, time_ms, last_ms, stations", changes);
    RegisterBatchTable(db, "batch_receptions", "frame_id, time_ms, source_offset, origin", receptions);
}

// rows_ has to be set up before the statements: preparing one that names a batch_ table fails
// while that table is not registered. Where digest_key is matched, the whole digest is compared
// too, so two digests that share a key are not taken for one frame.
BatchWriter::BatchWriter(Connection& db)
    : db_(db)
    , rows_(db)
    // CROSS JOIN keeps the batch's rows the outer loop: the planner, which knows no row counts,
    // would otherwise walk every stored beacon and scan the batch for each.
    , selectBeacons_(db.get(),
          "SELECT f.id, f.time_ms, f.last_ms, f.stations, f.digest FROM batch_beacons AS b CROSS JOIN frames AS f "
          "ON f.digest_key = b.digest_key AND f.kind IN "
              + kBeaconKindsSql + " AND f.digest = b.digest",
          db.name())
    , selectUntimed_(db.get(), SelectFrames("origin = ?1"), db.name())
    , selectNear_(db.get(),
          SelectFrames("digest_key = ?1 AND kind NOT IN " + kBeaconKindsSql
              + " AND digest = ?2 AND time_ms <= ?3 ORDER BY time_ms DESC LIMIT 2"),
          db.name())
    , selectReception_(db.get(), "SELECT 1 FROM receptions WHERE origin = ?1", db.name())
    , selectNextId_(db.get(),
          "SELECT max(ifnull((SELECT seq FROM sqlite_sequence WHERE name = 'frames'), 0), "
          "ifnull((SELECT max(id) FROM frames), 0)) + 1",
          db.name())
    , insertSource_(db.get(), "INSERT INTO sources (path) VALUES (?1) ON CONFLICT DO NOTHING", db.name())
    , selectSource_(db.get(), "SELECT id FROM sources WHERE path = ?1", db.name())
    , moveReceptions_(db.get(), "UPDATE receptions SET frame_id = ?1 WHERE frame_id = ?2", db.name())
    , deleteFrame_(db.get(), "DELETE FROM frames WHERE id = ?1", db.name())
    , insertFrames_(db.get(),
          "INSERT INTO frames (id, digest_key, digest, kind, time_ms, last_ms, stations, origin, bytes) "
          "SELECT id, digest_key, digest, kind, time_ms, last_ms, stations, origin, bytes FROM batch_frames",
          db.name())
    , updateFrames_(db.get(),
          "UPDATE frames SET time_ms = c.time_ms, last_ms = c.last_ms, stations = c.stations "
          "FROM batch_changes AS c WHERE frames.id = c.id",
          db.name())
    // WHERE true: without it, ON CONFLICT would be read as the join's ON.
    , insertReceptions_(db.get(),
          "INSERT INTO receptions (frame_id, station, time_ms, live, source_id, source_offset, origin) "
          "SELECT frame_id, ?1, time_ms, ?2, ?3, source_offset, origin FROM batch_receptions WHERE true "
          "ON CONFLICT DO NOTHING",
          db.name())
    , insertCheckpoint_(db.get(),
          "INSERT INTO captures (bytes, digest, frames, path, station, imported_ms) VALUES (?1, ?2, ?3, ?4, ?5, ?6) "
          "ON CONFLICT DO NOTHING",
          db.name())
    , selectKeptShare_(db.get(), kHasKeptShares, db.name())
    , giveKeptShares_(db.get(), GiveKeptSharesSql("?", "INDEXED BY shares_kept"), db.name())
{
}

std::int64_t BatchWriter::sourceId(const std::string& path)
{
    // A known path makes this insert do nothing and leaves no new row id to ask for, so the id is
    // read back by path in both cases.
    insertSource_.bindText(1, path).run();
    selectSource_.bindText(1, path);
    selectSource_.step();
    const std::int64_t id = selectSource_.integer(0);
    selectSource_.reset();
    return id;
}

BatchOutcome BatchWriter::write(const ReceptionBatch& batch)
{
    findBeacons(batch);
    IdentityPlan plan(*this, batch.station, firstNewId(), batch.receptions.size());
    for (const NewReception& reception : batch.receptions)
        plan.add(reception);
    // Receptions come after the frames because their rows carry ids that writeFrames has only just
    // inserted.
    writeJoins(plan);
    writeFrames(plan);
    BatchOutcome outcome;
    outcome.newFrames = plan.newFrames();
    outcome.newReceptions = writeReceptions(batch, sourceId(batch.sourcePath), plan);
    if (outcome.newReceptions > 0)
        giveKeptShares(batch);
    // Stored in the same transaction as the receptions, so a checkpoint is never kept for a batch
    // whose rows were rolled back.
    if (batch.checkpoint)
        writeCheckpoint(*batch.checkpoint);
    return outcome;
}

void BatchWriter::findBeacons(const ReceptionBatch& batch)
{
    beacons_.clear();
    rows_.beacons.clear();
    for (const NewReception& reception : batch.receptions) {
        if (IsBeacon(reception.kind))
            rows_.beacons.integer(BeaconIndexKey(reception.kind, reception.bytes, reception.digest))
                .blob(DigestBytes(reception.digest));
    }
    // beacons_ is already empty here, so beacon() finds nothing left over from the batch before.
    if (rows_.beacons.rows() == 0)
        return;
    while (selectBeacons_.step())
        beacons_.emplace(DigestFromBytes(selectBeacons_.blob(4)), FrameOf(selectBeacons_));
    selectBeacons_.reset();
}

// Answers from what findBeacons loaded, without a query, and so only for receptions of the current
// batch. The time plays no part: the digest alone decides.
std::optional<StoredFrame> BatchWriter::beacon(const NewReception& reception)
{
    const auto found = beacons_.find(reception.digest);
    return found == beacons_.end() ? std::nullopt : std::optional<StoredFrame>(found->second);
}

std::optional<StoredFrame> BatchWriter::untimed(const Digest& origin)
{
    selectUntimed_.bindBlob(1, DigestBytes(origin));
    std::optional<StoredFrame> found;
    if (selectUntimed_.step())
        found = FrameOf(selectUntimed_);
    selectUntimed_.reset();
    return found;
}

// Gives at most two frames, the latest start first: with starts at 1000, 5000 and 9000 and a limit
// of 9500, those at 9000 and 5000. Only the upper limit is tested, so a frame returned may lie
// long before the reception. Frames without a time never match, as NULL fails the comparison.
std::vector<StoredFrame> BatchWriter::near(const NewReception& reception)
{
    selectNear_.bind(1, DigestKey(reception.digest))
        .bindBlob(2, DigestBytes(reception.digest))
        .bind(3, reception.timeMs + kSameFrameWindowMs);
    std::vector<StoredFrame> found;
    while (selectNear_.step())
        found.push_back(FrameOf(selectNear_));
    selectNear_.reset();
    return found;
}

bool BatchWriter::hasReception(const Digest& origin)
{
    selectReception_.bindBlob(1, DigestBytes(origin));
    const bool found = selectReception_.step();
    selectReception_.reset();
    return found;
}

// The sequence remembers ids of deleted frames, so they are not given out again: with a sequence
// at 12 and 9 as the highest id left, the result is 13. An empty archive starts at 1. Nothing is
// reserved by reading it.
std::int64_t BatchWriter::firstNewId()
{
    selectNextId_.step();
    const std::int64_t id = selectNextId_.integer(0);
    selectNextId_.reset();
    return id;
}

// Stored frames that a reception joined into an older one: their receptions move to it.
void BatchWriter::writeJoins(const IdentityPlan& plan)
{
    for (std::size_t i = 0; i < plan.frames().size(); ++i) {
        const PlannedFrame& frame = plan.frames()[i];
        // A new frame that was joined has no stored row, so there is nothing to move or delete.
        if (frame.isNew() || !frame.isJoined())
            continue;
        // The receptions move before the frame is deleted, so that none is left pointing at a
        // missing id.
        moveReceptions_.bind(1, plan.finalId(i)).bind(2, frame.frame.id).run();
        deleteFrame_.bind(1, frame.frame.id).run();
    }
}

void BatchWriter::writeFrames(const IdentityPlan& plan)
{
    rows_.frames.clear();
    rows_.changes.clear();
    for (const PlannedFrame& planned : plan.frames()) {
        // A reference, not a copy: the rows keep only a view of the stations, which must last
        // until the statements below have run.
        const StoredFrame& frame = planned.frame;
        if (planned.isJoined())
            continue;
        // A stored frame is updated only if the plan changed it; its digest, kind and bytes are
        // never rewritten.
        if (!planned.isNew()) {
            if (planned.changed) {
                rows_.changes.integer(frame.id).integer(TimeOrNull(frame.timeMs)).integer(TimeOrNull(frame.lastMs));
                rows_.changes.text(frame.stations);
            }
            continue;
        }
        const NewReception& first = *planned.first;
        // The key must come out the same as the one findBeacons or near computes for these bytes,
        // or later batches would not find the frame and would store it again.
        rows_.frames.integer(frame.id).integer(FrameIndexKey(first.kind, first.bytes, first.digest));
        rows_.frames.blob(DigestBytes(first.digest));
        rows_.frames.integer(static_cast<std::int64_t>(first.kind));
        rows_.frames.integer(TimeOrNull(frame.timeMs)).integer(TimeOrNull(frame.lastMs)).text(frame.stations);
        // Only frames that are not beacons keep an origin, which is what untimed() searches. The
        // null still has to be added, or the cells after it would shift by one column.
        if (first.origin && !IsBeacon(first.kind))
            rows_.frames.blob(DigestBytes(*first.origin));
        else
            rows_.frames.null();
        rows_.frames.blob(first.bytes);
    }
    if (rows_.frames.rows() > 0)
        insertFrames_.run();
    if (rows_.changes.rows() > 0)
        updateFrames_.run();
}

// Returns how many receptions were new: one that is stored already (the same frame, station and
// time) is left out.
std::uint64_t BatchWriter::writeReceptions(const ReceptionBatch& batch, std::int64_t source, const IdentityPlan& plan)
{
    rows_.receptions.clear();
    for (const PlannedReception& planned : plan.receptions()) {
        const NewReception& reception = *planned.reception;
        // finalId leads from a joined frame to the one that stays, so no reception is written to a
        // frame that writeJoins deleted.
        rows_.receptions.integer(plan.finalId(planned.frame)).integer(TimeOrNull(reception.timeMs));
        rows_.receptions.integer(OffsetOf(reception));
        if (reception.origin)
            rows_.receptions.blob(DigestBytes(*reception.origin));
        else
            rows_.receptions.null();
    }
    if (rows_.receptions.rows() == 0)
        return 0;
    // Station, way and source are the same for the whole batch and are bound once. Rows dropped by
    // the conflict clause are not counted: ten receptions with three already stored give 7.
    const int added
        = insertReceptions_.bindText(1, batch.station).bind(2, StoredWay(batch)).bind(3, source).run();
    return static_cast<std::uint64_t>(added);
}

// A reception taken out and imported again is shared as it was before: its kept state is its own again.
void BatchWriter::giveKeptShares(const ReceptionBatch& batch)
{
    // A batch without a time span has no range to match kept shares against.
    const auto span = TimeSpan(batch);
    if (!span)
        return;
    // Looks first whether there are any kept shares, which spares the update when there are none.
    const bool kept = selectKeptShare_.step();
    selectKeptShare_.reset();
    if (kept)
        giveKeptShares_.bindText(1, batch.station).bind(2, span->first).bind(3, span->second).run();
}

// If the capture conflicts with one already stored, the earlier row stays whole, with its own path
// and import time.
void BatchWriter::writeCheckpoint(const Checkpoint& checkpoint)
{
    insertCheckpoint_.bind(1, static_cast<std::int64_t>(checkpoint.bytes))
        .bindBlob(2, DigestBytes(checkpoint.digest))
        .bind(3, static_cast<std::int64_t>(checkpoint.frames))
        .bindText(4, checkpoint.path)
        .bindText(5, checkpoint.station)
        .bind(6, NowMs())
        .run();
}

} // namespace orvex::archive::sqlite
