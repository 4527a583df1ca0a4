#include "archive/postgres/batch_writer.h"

#include "archive/beacon_key.h"
#include "archive/sharing_sql.h"

#include <unordered_map>
#include <utility>

namespace orvex::archive::postgres {

namespace {

// A beacon of the batch as a frame: its first reception, and its earliest and latest times.
struct BeaconFrame
{
    std::int64_t seq;
    const NewReception* first;
    std::int64_t timeMs;
    std::int64_t lastMs;
};

} // namespace

BatchWriter::BatchWriter(Connection& db)
    : db_(db)
    , others_(db)
{
    // The session's temporary tables hold a batch in memory, not in files (the default room is
    // 8 MB); the server takes this only before the session's first temporary table.
    db_.execute("SET temp_buffers = '64MB'");
    others_.makeTables();
    db_.execute("CREATE TEMPORARY TABLE staging (seq BIGINT, digest BYTEA, kind SMALLINT, time_ms BIGINT, "
                "source_offset BIGINT, origin BYTEA) ON COMMIT DELETE ROWS");
    db_.execute("CREATE TEMPORARY TABLE batch_frames (id BIGINT, digest BYTEA) ON COMMIT DELETE ROWS");
    // new_id: the id the frame takes if it is new, from the frames' own sequence as the COPY reads
    // the row; a stored frame keeps its id, and the batch's id is not used.
    db_.execute("CREATE TEMPORARY TABLE beacon_frames (seq BIGINT, new_id BIGINT DEFAULT nextval('frames_id_seq'), "
                "digest_key BIGINT, digest BYTEA, kind SMALLINT, time_ms BIGINT, last_ms BIGINT, bytes BYTEA) ON "
                "COMMIT DELETE ROWS");
}

std::int64_t BatchWriter::sourceId(const std::string& path)
{
    if (const auto found = sourceIds_.find(path); found != sourceIds_.end())
        return found->second;
    db_.execute("INSERT INTO sources (path) VALUES ($1) ON CONFLICT DO NOTHING", Params().text(path));
    const Result id = db_.execute("SELECT id FROM sources WHERE path = $1", Params().text(path));
    return sourceIds_.emplace(path, id.integer(0, 0)).first->second;
}

BatchOutcome BatchWriter::write(const ReceptionBatch& batch, std::int64_t sourceId)
{
    copyToStaging(batch);
    BatchOutcome outcome = writeBeacons(batch, sourceId);
    const BatchOutcome others = others_.write(batch, sourceId, careful_);
    outcome.newFrames += others.newFrames;
    outcome.newReceptions += others.newReceptions;
    if (outcome.newReceptions > 0)
        giveKeptShares(batch);
    if (batch.checkpoint)
        writeCheckpoint(*batch.checkpoint);
    return outcome;
}

bool BatchWriter::takeCareful()
{
    return !std::exchange(careful_, true);
}

// Every reception of the batch goes to the table staging, without its bytes; each beacon's bytes
// go once, with its earliest and latest time in the batch, to the table beacon_frames.
void BatchWriter::copyToStaging(const ReceptionBatch& batch)
{
    rows_.clear();
    std::vector<BeaconFrame> beacons;
    std::unordered_map<Digest, std::size_t, DigestHash> beaconIndex;
    std::int64_t seq = 0;
    for (const NewReception& reception : batch.receptions) {
        rows_.integer(++seq).bytes(DigestBytes(reception.digest)).smallint(static_cast<std::int16_t>(reception.kind));
        AppendReceptionPlace(rows_, reception);
        rows_.endRow();
        if (!IsBeacon(reception.kind))
            continue;
        const auto [found, added] = beaconIndex.emplace(reception.digest, beacons.size());
        if (added) {
            beacons.push_back(BeaconFrame{seq, &reception, reception.timeMs, reception.timeMs});
            continue;
        }
        BeaconFrame& frame = beacons[found->second];
        if (reception.timeMs != kNoTime && (frame.timeMs == kNoTime || reception.timeMs < frame.timeMs))
            frame.timeMs = reception.timeMs;
        if (reception.timeMs != kNoTime && (frame.lastMs == kNoTime || reception.timeMs > frame.lastMs))
            frame.lastMs = reception.timeMs;
    }
    db_.copy(
        "COPY staging (seq, digest, kind, time_ms, source_offset, origin) FROM STDIN (FORMAT binary)", rows_.data());
    beaconFrames_ = beacons.size();
    if (beacons.empty())
        return;
    rows_.clear();
    for (const BeaconFrame& frame : beacons) {
        const NewReception& first = *frame.first;
        rows_.integer(frame.seq).integer(BeaconIndexKey(first.kind, first.bytes, first.digest));
        rows_.bytes(DigestBytes(first.digest)).smallint(static_cast<std::int16_t>(first.kind));
        rows_.integer(TimeOrNull(frame.timeMs)).integer(TimeOrNull(frame.lastMs)).bytes(first.bytes).endRow();
    }
    db_.copy("COPY beacon_frames (seq, digest_key, digest, kind, time_ms, last_ms, bytes) FROM STDIN (FORMAT binary)",
        rows_.data());
}

// The beacons of the batch. One statement adds the frames that are not there yet, in the order
// received, and gives the stored ones the batch's earliest and latest times and its station: the
// unique index of the key and digest finds both. Two writers of the same beacons meet there, where
// the later waits for the earlier's commit and then updates its frame. Every frame's id is noted
// in the table batch_frames, and the receptions join that.
BatchOutcome BatchWriter::writeBeacons(const ReceptionBatch& batch, std::int64_t sourceId)
{
    if (beaconFrames_ == 0)
        return {};
    BatchOutcome outcome;
    // A new frame goes in with its time, latest time and station already: most frames are new to
    // the archive, and a row updated at once would cost its indexes twice.
    const Result frames = db_.execute(
        "WITH written AS (INSERT INTO frames AS f (id, digest_key, digest, kind, time_ms, last_ms, stations, "
        "bytes) SELECT new_id, digest_key, digest, kind, time_ms, last_ms, $1, bytes FROM beacon_frames ORDER BY seq "
        "ON CONFLICT (digest_key, digest) WHERE kind IN "
            + kBeaconKindsSql
            + " DO UPDATE "
              "SET time_ms = LEAST(f.time_ms, excluded.time_ms), last_ms = GREATEST(f.last_ms, excluded.last_ms), "
              "stations = orvex_add_station(f.stations, excluded.stations) "
              "WHERE f.time_ms IS DISTINCT FROM LEAST(f.time_ms, excluded.time_ms) "
              "OR f.last_ms IS DISTINCT FROM GREATEST(f.last_ms, excluded.last_ms) "
              "OR f.stations <> orvex_add_station(f.stations, excluded.stations) RETURNING id, digest), "
              "noted AS (INSERT INTO batch_frames (id, digest) SELECT id, digest FROM written) "
              "SELECT (SELECT count(*) FROM written), "
              "(SELECT count(*) FROM written w JOIN beacon_frames b ON b.digest = w.digest AND b.new_id = w.id)",
        Params().text(batch.station));
    outcome.newFrames = static_cast<std::uint64_t>(frames.integer(0, 1));
    // A stored frame that the batch left as it was (it holds the batch's station and times already)
    // is looked up in a statement of its own. LATERAL … LIMIT 1 looks each one up in the index: a
    // join could scan every stored beacon, as the planner knows neither the batch's size nor,
    // early on, the frames'.
    if (static_cast<std::uint64_t>(frames.integer(0, 0)) < beaconFrames_) {
        db_.execute("INSERT INTO batch_frames (id, digest) SELECT f.id, b.digest FROM beacon_frames b "
                    "CROSS JOIN LATERAL (SELECT id FROM frames WHERE digest_key = b.digest_key AND digest = b.digest "
                    "AND kind IN "
            + kBeaconKindsSql
            + " LIMIT 1) f "
              "WHERE NOT EXISTS (SELECT 1 FROM batch_frames n WHERE n.digest = b.digest)");
    }
    const Result receptions = db_.execute(
        std::string("WITH added AS (INSERT INTO receptions (frame_id, station, time_ms, live, source_id, "
                    "source_offset, origin) SELECT n.id, $1, s.time_ms, $2, $3, s.source_offset, s.origin "
                    "FROM staging s JOIN batch_frames n ON n.digest = s.digest WHERE s.kind IN ")
            + kBeaconKindsSql + " ORDER BY s.seq " + (careful_ ? "ON CONFLICT DO NOTHING " : "")
            + "RETURNING 1) SELECT count(*) FROM added",
        Params().text(batch.station).add(StoredWay(batch)).add(sourceId));
    outcome.newReceptions = static_cast<std::uint64_t>(receptions.integer(0, 0));
    return outcome;
}

// A reception taken out and imported again is shared as it was before: its kept state is its own again.
void BatchWriter::giveKeptShares(const ReceptionBatch& batch)
{
    const auto span = TimeSpan(batch);
    if (span && db_.execute(kHasKeptShares).rows() > 0)
        db_.execute(GiveKeptSharesSql("$", ""), Params().text(batch.station).add(span->first).add(span->second));
}

void BatchWriter::writeCheckpoint(const Checkpoint& checkpoint)
{
    db_.execute("INSERT INTO captures (bytes, digest, frames, path, station, imported_ms) "
                "VALUES ($1, $2, $3, $4, $5, $6) ON CONFLICT DO NOTHING",
        Params()
            .add(static_cast<std::int64_t>(checkpoint.bytes))
            .bytes(DigestBytes(checkpoint.digest))
            .add(static_cast<std::int64_t>(checkpoint.frames))
            .text(checkpoint.path)
            .text(checkpoint.station)
            .add(NowMs()));
}

} // namespace orvex::archive::postgres
