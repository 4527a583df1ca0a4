#include "archive/postgres/other_frames.h"

#include "archive/beacon_key.h"
#include "archive/postgres/schema.h"

#include <algorithm>

namespace orvex::archive::postgres {

namespace {

// Ids the plan gives its new frames until the server hands out theirs: above every stored id, so
// that a join keeps a stored frame (the older) and, of two new ones, the one made first.
constexpr std::int64_t kFirstPlannedId = std::int64_t{1} << 62;

// The receptions of the batch that the identity rules of this class apply to.
const std::string kOthers = "kind NOT IN " + kBeaconKindsSql;

Digest DigestAt(const Result& rows, int row, int column)
{
    return DigestFromBytes(rows.bytes(row, column));
}

StoredFrame FrameAt(const Result& rows, int row)
{
    return StoredFrame{rows.integer(row, 1), rows.isNull(row, 3) ? kNoTime : rows.integer(row, 3),
        rows.isNull(row, 4) ? kNoTime : rows.integer(row, 4), std::string(rows.bytes(row, 5))};
}

} // namespace

void AppendReceptionPlace(BatchRows& rows, const NewReception& reception)
{
    rows.integer(TimeOrNull(reception.timeMs));
    rows.integer(reception.sourceOffset
            ? std::optional<std::int64_t>(static_cast<std::int64_t>(*reception.sourceOffset))
            : std::nullopt);
    if (reception.origin)
        rows.bytes(DigestBytes(*reception.origin));
    else
        rows.null();
}

void OtherFrames::makeTables()
{
    db_.execute("CREATE TEMPORARY TABLE other_changes (id BIGINT, time_ms BIGINT, last_ms BIGINT, stations TEXT) "
                "ON COMMIT DELETE ROWS");
    db_.execute("CREATE TEMPORARY TABLE other_receptions (seq BIGINT, frame_id BIGINT, time_ms BIGINT, "
                "source_offset BIGINT, origin BYTEA) ON COMMIT DELETE ROWS");
}

BatchOutcome OtherFrames::write(const ReceptionBatch& batch, std::int64_t sourceId, bool careful)
{
    if (std::all_of(batch.receptions.begin(), batch.receptions.end(),
            [](const NewReception& reception) { return IsBeacon(reception.kind); })) {
        return {};
    }
    // Every writer takes the locks in one order (of their keys), and after its beacons, so that
    // none holds them while it waits for another writer's beacons.
    db_.execute(std::string("SELECT count(pg_advisory_xact_lock(key)) FROM (SELECT DISTINCT ('x' || "
                            "encode(substr(CASE WHEN time_ms IS NULL THEN origin ELSE digest END, 1, 8), 'hex'))"
                            "::bit(64)::bigint AS key FROM staging WHERE ")
        + kOthers + " AND (time_ms IS NOT NULL OR origin IS NOT NULL) ORDER BY key OFFSET 0) AS keys");
    readStored();
    IdentityPlan plan(*this, batch.station, kFirstPlannedId, batch.receptions.size());
    for (const NewReception& reception : batch.receptions) {
        if (!IsBeacon(reception.kind))
            plan.add(reception);
    }
    allocateIds(plan);
    writeJoins(plan);
    writeFrames(plan);
    return {plan.newFrames(), writeReceptions(batch, sourceId, plan, careful)};
}

// Every stored frame the plan may ask for, in one statement: of the frames of each timed
// reception's bytes, the two that start last at or before its time + 10 s; the frames and
// receptions of the untimed receptions' capture contents. A frame found twice (near two times of
// its bytes) is kept once below, so the parts are not made distinct on the server.
void OtherFrames::readStored()
{
    near_.clear();
    untimed_.clear();
    received_.clear();
    const std::string others = std::string("SELECT origin FROM staging WHERE ") + kOthers + " AND origin IS NOT NULL";
    const Result rows = db_.execute(std::string("SELECT 0, f.id, f.digest, f.time_ms, f.last_ms, f.stations FROM "
                                                "(SELECT DISTINCT digest, time_ms FROM staging WHERE ")
            + kOthers
            + " AND time_ms IS NOT NULL) AS s CROSS JOIN LATERAL (SELECT id, digest, time_ms, last_ms, stations "
              "FROM frames WHERE digest = s.digest AND "
            + kOthers
            + " AND time_hour <= (s.time_ms + $1) / $2 AND time_ms <= s.time_ms + $1 "
              "ORDER BY time_hour DESC, time_ms DESC LIMIT 2) AS f "
              "UNION ALL SELECT 1, id, origin, time_ms, last_ms, stations FROM frames WHERE origin IN ("
            + others + ") UNION ALL SELECT 2, 0, origin, NULL, NULL, '' FROM receptions WHERE origin IN (" + others + ")",
        Params().add(kSameFrameWindowMs).add(kTimeHourMs));
    for (int row = 0; row < rows.rows(); ++row) {
        const Digest key = DigestAt(rows, row, 2);
        switch (rows.integer(row, 0)) {
        case 0: {
            StoredFrame frame = FrameAt(rows, row);
            near_[key].emplace(std::make_pair(frame.timeMs, frame.id), std::move(frame));
            break;
        }
        case 1:
            untimed_.emplace(key, FrameAt(rows, row));
            break;
        default:
            received_.insert(key);
        }
    }
}

std::optional<StoredFrame> OtherFrames::untimed(const Digest& origin)
{
    const auto found = untimed_.find(origin);
    return found == untimed_.end() ? std::nullopt : std::optional<StoredFrame>(found->second);
}

std::vector<StoredFrame> OtherFrames::near(const NewReception& reception)
{
    std::vector<StoredFrame> found;
    const auto frames = near_.find(reception.digest);
    if (frames == near_.end())
        return found;
    auto next = frames->second.upper_bound({reception.timeMs + kSameFrameWindowMs, INT64_MAX});
    for (int i = 0; i < 2 && next != frames->second.begin(); ++i) {
        --next;
        found.push_back(next->second);
    }
    return found;
}

bool OtherFrames::hasReception(const Digest& origin)
{
    return received_.contains(origin);
}

// The new frames that are not joined into another take ids from the server's sequence, in the
// order the plan made them.
void OtherFrames::allocateIds(const IdentityPlan& plan)
{
    newIds_.clear();
    std::vector<std::int64_t> planned;
    for (const PlannedFrame& frame : plan.frames()) {
        if (frame.isNew() && !frame.isJoined())
            planned.push_back(frame.frame.id);
    }
    if (planned.empty())
        return;
    const Result ids = db_.execute("SELECT nextval('frames_id_seq') FROM generate_series(1, $1)",
        Params().add(static_cast<std::int64_t>(planned.size())));
    std::vector<std::int64_t> given;
    for (int row = 0; row < ids.rows(); ++row)
        given.push_back(ids.integer(row, 0));
    std::sort(given.begin(), given.end());
    for (std::size_t i = 0; i < planned.size() && i < given.size(); ++i)
        newIds_.emplace(planned[i], given[i]);
}

std::int64_t OtherFrames::storedId(std::int64_t plannedId) const
{
    const auto found = newIds_.find(plannedId);
    return found == newIds_.end() ? plannedId : found->second;
}

// Stored frames that a reception joined into an older one: their receptions move to it. Rare (a
// reception between two frames of the same bytes), so one statement each.
void OtherFrames::writeJoins(const IdentityPlan& plan)
{
    for (std::size_t i = 0; i < plan.frames().size(); ++i) {
        const PlannedFrame& frame = plan.frames()[i];
        if (frame.isNew() || !frame.isJoined())
            continue;
        db_.execute("UPDATE receptions SET frame_id = $1 WHERE frame_id = $2",
            Params().add(storedId(plan.finalId(i))).add(frame.frame.id));
        db_.execute("DELETE FROM frames WHERE id = $1", Params().add(frame.frame.id));
    }
}

void OtherFrames::writeFrames(const IdentityPlan& plan)
{
    rows_.clear();
    BatchRows changes;
    for (const PlannedFrame& planned : plan.frames()) {
        const StoredFrame& frame = planned.frame;
        if (planned.isJoined() || (!planned.isNew() && !planned.changed))
            continue;
        if (!planned.isNew()) {
            changes.integer(frame.id).integer(TimeOrNull(frame.timeMs)).integer(TimeOrNull(frame.lastMs));
            changes.text(frame.stations).endRow();
            continue;
        }
        const NewReception& first = *planned.first;
        rows_.integer(storedId(frame.id)).integer(FrameIndexKey(first.kind, first.bytes, first.digest));
        rows_.bytes(DigestBytes(first.digest)).smallint(static_cast<std::int16_t>(first.kind));
        rows_.integer(TimeOrNull(frame.timeMs)).integer(TimeOrNull(frame.lastMs)).text(frame.stations);
        if (first.origin)
            rows_.bytes(DigestBytes(*first.origin));
        else
            rows_.null();
        rows_.bytes(first.bytes).endRow();
    }
    if (rows_.rows() > 0)
        db_.copy("COPY frames (id, digest_key, digest, kind, time_ms, last_ms, stations, origin, bytes) FROM STDIN "
                 "(FORMAT binary)",
            rows_.data());
    if (changes.rows() > 0) {
        db_.copy("COPY other_changes (id, time_ms, last_ms, stations) FROM STDIN (FORMAT binary)", changes.data());
        // = ANY (ARRAY(…)) has the planner look the frames up by id rather than scan them all.
        db_.execute(
            "UPDATE frames SET time_ms = c.time_ms, last_ms = c.last_ms, stations = c.stations "
            "FROM other_changes AS c WHERE frames.id = c.id AND frames.id = ANY (ARRAY(SELECT id FROM other_changes))");
    }
}

// Returns how many receptions were new: one that is stored already (the same frame, station and
// time) is left out.
std::uint64_t OtherFrames::writeReceptions(
    const ReceptionBatch& batch, std::int64_t sourceId, const IdentityPlan& plan, bool careful)
{
    rows_.clear();
    for (const PlannedReception& planned : plan.receptions()) {
        const NewReception& reception = *planned.reception;
        rows_.integer(static_cast<std::int64_t>(rows_.rows())).integer(storedId(plan.finalId(planned.frame)));
        AppendReceptionPlace(rows_, reception);
        rows_.endRow();
    }
    if (rows_.rows() == 0)
        return 0;
    db_.copy("COPY other_receptions (seq, frame_id, time_ms, source_offset, origin) FROM STDIN (FORMAT binary)",
        rows_.data());
    const Result added
        = db_.execute(std::string("WITH added AS (INSERT INTO receptions (frame_id, station, time_ms, live, source_id, "
                                  "source_offset, origin) SELECT frame_id, $1, time_ms, $2, $3, source_offset, origin "
                                  "FROM other_receptions ORDER BY seq ")
                + (careful ? "ON CONFLICT DO NOTHING " : "") + "RETURNING 1) SELECT count(*) FROM added",
            Params().text(batch.station).add(StoredWay(batch)).add(sourceId));
    return static_cast<std::uint64_t>(added.integer(0, 0));
}

} // namespace orvex::archive::postgres
