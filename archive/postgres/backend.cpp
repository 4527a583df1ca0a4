// The PostgreSQL backend (ArchiveBackend): the database connected to, its schema made or
// checked, and the reads; batch_writer writes a batch, forget takes one out, sharing keeps the
// sharing state.
#include "archive/backend.h"
#include "archive/postgres/batch_writer.h"
#include "archive/postgres/connection.h"
#include "archive/postgres/forget.h"
#include "archive/postgres/schema.h"
#include "archive/postgres/upgrade.h"

#include <functional>
#include <string>

namespace orvex::archive {

namespace postgres {

namespace {

// A transaction that a concurrent writer made fail (a deadlock, a serialization failure) is
// run again this many times.
constexpr int kWriteAttempts = 5;
// Rows fetched from a cursor at a time while frames are read.
constexpr int kFetchRows = 8192;
// Every session that may make the schema takes this lock first.
constexpr std::int64_t kSchemaLock = 0x4F52564558; // "ORVEX"

// $1 and $2: a query's range of times, from inclusive, to exclusive (all times without one);
// $3 and $4: the first and the last hour it spans, for the index by hour.
Params RangeParams(const FrameQuery& query)
{
    const std::int64_t from = query.fromMs.value_or(INT64_MIN + 1);
    const std::int64_t to = query.toMs.value_or(INT64_MAX);
    const std::int64_t lastHour = to == INT64_MIN ? INT64_MIN : (to - 1) / kTimeHourMs;
    Params params;
    params.add(from).add(to).add(from / kTimeHourMs).add(lastHour);
    return params;
}

// A frame of which the station, parameter number parameter, has a reception: found on
// receptions_timed.
std::string StationReceived(int parameter)
{
    return "EXISTS (SELECT 1 FROM receptions AS r WHERE r.frame_id = frames.id AND r.station = $"
        + std::to_string(parameter) + "::text) AND ";
}

// A batch's plain INSERT met a stored row on a unique index (see BatchWriter::takeCareful).
constexpr const char* kUniqueViolation = "23505";

bool IsRetryable(const std::string& state)
{
    return state == "40P01" || state == "40001";
}

class PostgresBackend : public ArchiveBackend
{
public:
    PostgresBackend(const std::string& uri, ArchiveAccess access, std::shared_ptr<ArchiveInterrupt> interrupt)
        : db_(uri, MaskPassword(uri), std::move(interrupt))
        , access_(access)
    {
        prepareSchema();
    }

    const std::string& name() const override { return db_.name(); }

    BatchOutcome write(const ReceptionBatch& batch) override
    {
        // Its temporary tables are made once per session, outside the transactions.
        if (!writer_)
            writer_ = std::make_unique<BatchWriter>(db_);
        const std::int64_t source = writer_->sourceId(batch.sourcePath);
        return committed(
            [&] {
                // Room for the batch's sorts and joins in memory, and no compiling of statements
                // that run once. (The commit still waits for the disk: what an import reported as
                // stored stays so after a crash of the server.)
                db_.executeScript("BEGIN; SET LOCAL work_mem = '64MB'; SET LOCAL jit = off");
                return writer_->write(batch, source);
            },
            [this](const std::string& state) { return state == kUniqueViolation && writer_->takeCareful(); });
    }

    std::vector<Checkpoint> checkpoints(std::uint64_t maxBytes) override
    {
        const Result rows = db_.execute("SELECT bytes, digest, frames, path, station FROM captures WHERE bytes <= $1",
            Params().add(static_cast<std::int64_t>(std::min<std::uint64_t>(maxBytes, INT64_MAX))));
        std::vector<Checkpoint> found;
        for (int row = 0; row < rows.rows(); ++row) {
            Checkpoint checkpoint;
            checkpoint.bytes = static_cast<std::uint64_t>(rows.integer(row, 0));
            const std::string_view digest = rows.bytes(row, 1);
            if (digest.size() != checkpoint.digest.size())
                continue;
            std::copy(digest.begin(), digest.end(), checkpoint.digest.begin());
            checkpoint.frames = static_cast<std::uint64_t>(rows.integer(row, 2));
            checkpoint.path = rows.bytes(row, 3);
            checkpoint.station = rows.bytes(row, 4);
            found.push_back(std::move(checkpoint));
        }
        return found;
    }

    std::uint64_t forget(const ForgetBatch& batch) override
    {
        return committed([&] {
            db_.execute("BEGIN");
            return ForgetReceptions(db_, batch);
        });
    }

    void forEachFrame(const FrameQuery& query, const std::function<bool(const ArchivedFrame&)>& visit) override
    {
        const bool ranged = query.fromMs || query.toMs;
        Params params = RangeParams(query);
        if (query.kind)
            params.add(static_cast<std::int64_t>(*query.kind));
        std::string kind = query.kind ? "kind = $5::smallint AND " : "";
        std::string station;
        if (query.station) {
            params.text(*query.station);
            station = StationReceived(query.kind ? 6 : 5);
        }
        // By hour on the index, then by time within each hour.
        if (!visitCursor("SELECT id, time_ms, kind, stations, bytes FROM frames WHERE " + kind + station
                    + "time_hour >= $3 AND time_hour <= $4 AND time_ms >= $1 AND time_ms < $2 "
                      "ORDER BY time_hour, time_ms, id",
                params, visit)
            || ranged) {
            return;
        }
        Params untimed;
        kind = station = "";
        if (query.kind) {
            untimed.add(static_cast<std::int64_t>(*query.kind));
            kind = "kind = $1::smallint AND ";
        }
        if (query.station) {
            untimed.text(*query.station);
            station = StationReceived(query.kind ? 2 : 1);
        }
        visitCursor("SELECT id, time_ms, kind, stations, bytes FROM frames WHERE " + kind + station
                + "time_hour IS NULL ORDER BY time_hour, id",
            untimed, visit);
    }

    std::uint64_t frameCount(const FrameQuery& query) override
    {
        const bool ranged = query.fromMs || query.toMs;
        Params params = RangeParams(query);
        params.add(query.kind ? std::optional<std::int64_t>(static_cast<std::int64_t>(*query.kind)) : std::nullopt);
        if (query.station)
            params.text(*query.station);
        const Result count
            = db_.execute(std::string("SELECT count(*) FROM frames WHERE ($5::smallint IS NULL OR kind = "
                                      "$5::smallint) AND ")
                    + (query.station ? StationReceived(6) : "")
                    + (ranged ? "time_hour >= $3 AND time_hour <= $4 AND time_ms >= $1 AND time_ms < $2"
                              : "$1::bigint IS NOT NULL AND $2::bigint IS NOT NULL AND $3::bigint IS NOT NULL "
                                "AND $4::bigint IS NOT NULL"),
                params);
        return static_cast<std::uint64_t>(count.integer(0, 0));
    }

    bool frame(std::int64_t id, const std::function<void(const ArchivedFrame&)>& visit) override
    {
        const Result rows
            = db_.execute("SELECT id, time_ms, kind, stations, bytes FROM frames WHERE id = $1", Params().add(id));
        if (rows.rows() == 0)
            return false;
        visitRows(rows, [&visit](const ArchivedFrame& frame) {
            visit(frame);
            return false;
        });
        return true;
    }

    std::vector<Reception> receptions(std::int64_t frameId) override
    {
        const Result rows = db_.execute("SELECT r.id, r.station, r.time_ms, r.live, s.path, r.source_offset "
                                        "FROM receptions AS r JOIN sources AS s ON s.id = r.source_id "
                                        "WHERE r.frame_id = $1 ORDER BY r.time_ms NULLS LAST, r.id",
            Params().add(frameId));
        std::vector<Reception> found;
        for (int row = 0; row < rows.rows(); ++row) {
            Reception reception;
            reception.id = rows.integer(row, 0);
            reception.station = rows.bytes(row, 1);
            reception.timeMs = rows.isNull(row, 2) ? kNoTime : rows.integer(row, 2);
            reception.live = rows.integer(row, 3) == 1;
            reception.pulled = rows.integer(row, 3) == kStoredPulled;
            reception.sourcePath = rows.bytes(row, 4);
            if (!rows.isNull(row, 5))
                reception.sourceOffset = static_cast<std::uint64_t>(rows.integer(row, 5));
            found.push_back(std::move(reception));
        }
        return found;
    }

    ArchiveCounts counts() override
    {
        const Result row = db_.execute("SELECT (SELECT count(*) FROM frames), (SELECT count(*) FROM receptions), "
                                       "(SELECT count(*) FROM captures)");
        return {static_cast<std::uint64_t>(row.integer(0, 0)), static_cast<std::uint64_t>(row.integer(0, 1)),
            static_cast<std::uint64_t>(row.integer(0, 2))};
    }

    SharingStore& sharing() override { return *sharing_; }

    std::optional<std::int64_t> newestPulled(const std::string& server, std::int64_t noradId) override
    {
        const Result rows = db_.execute("SELECT newest_ms FROM pulls WHERE server = $1 AND norad_id = $2",
            Params().text(server).add(noradId));
        if (rows.rows() == 0)
            return std::nullopt;
        return rows.integer(0, 0);
    }

    void recordPulled(const std::string& server, std::int64_t noradId, std::int64_t newestMs) override
    {
        // One statement: of two pulls at once, the later waits for the earlier's row and keeps the newer time.
        db_.execute("INSERT INTO pulls AS p (server, norad_id, newest_ms) VALUES ($1, $2, $3) "
                    "ON CONFLICT (server, norad_id) DO UPDATE "
                    "SET newest_ms = GREATEST(p.newest_ms, EXCLUDED.newest_ms)",
            Params().text(server).add(noradId).add(newestMs));
    }

private:
    void prepareSchema();
    void checkArchive();

    // Runs work, which begins a transaction and does what it holds, and commits it. After a
    // failure it rolls back and runs work again: at once when retryAtOnce says so of the server's
    // state, else while the state says another attempt may succeed, kWriteAttempts in all.
    template <class Work>
    auto committed(const Work& work, const std::function<bool(const std::string& state)>& retryAtOnce = nullptr)
        -> decltype(work())
    {
        for (int attempt = 1;; ++attempt) {
            try {
                auto outcome = work();
                db_.execute("COMMIT");
                return outcome;
            } catch (const ArchiveError&) {
                const std::string state = db_.lastState();
                rollback();
                if (retryAtOnce && retryAtOnce(state))
                    continue;
                if (!IsRetryable(state) || attempt == kWriteAttempts)
                    throw;
            }
        }
    }

    void rollback()
    {
        try {
            db_.execute("ROLLBACK");
        } catch (const ArchiveError&) {
            // The connection is gone: the server rolls the transaction back itself.
        }
    }

    bool visitCursor(
        const std::string& sql, const Params& params, const std::function<bool(const ArchivedFrame&)>& visit)
    {
        db_.execute("BEGIN READ ONLY");
        bool more = true;
        try {
            db_.execute("DECLARE frames_cursor BINARY NO SCROLL CURSOR FOR " + sql, params);
            const std::string fetch = "FETCH " + std::to_string(kFetchRows) + " FROM frames_cursor";
            for (;;) {
                const Result rows = db_.execute(fetch);
                more = visitRows(rows, visit);
                if (!more || rows.rows() < kFetchRows)
                    break;
            }
            db_.execute("COMMIT");
        } catch (...) {
            rollback();
            throw;
        }
        return more;
    }

    static bool visitRows(const Result& rows, const std::function<bool(const ArchivedFrame&)>& visit)
    {
        for (int row = 0; row < rows.rows(); ++row) {
            ArchivedFrame frame;
            frame.id = rows.integer(row, 0);
            frame.timeMs = rows.isNull(row, 1) ? kNoTime : rows.integer(row, 1);
            frame.kind = static_cast<FrameKind>(rows.integer(row, 2));
            frame.stations = rows.bytes(row, 3);
            frame.bytes = rows.bytes(row, 4);
            if (!visit(frame))
                return false;
        }
        return true;
    }

    Connection db_;
    ArchiveAccess access_;
    std::unique_ptr<SharingStore> sharing_ = MakeSharingStore(db_);
    std::unique_ptr<BatchWriter> writer_;
};

void PostgresBackend::prepareSchema()
{
    db_.execute("SELECT pg_advisory_lock($1)", Params().add(kSchemaLock));
    try {
        const Result info = db_.execute("SELECT to_regclass('archive_info') IS NOT NULL, "
                                        "to_regclass('frames') IS NOT NULL OR to_regclass('receptions') IS NOT NULL");
        if (info.integer(0, 0) == 0) {
            if (info.integer(0, 1) != 0) {
                throw ArchiveError("archive '" + db_.name()
                    + "': this database holds tables of something else (frames, receptions); it was left as it is");
            }
            // Reading makes no tables.
            if (access_ == ArchiveAccess::Read)
                throw ArchiveError(NoArchiveAt(db_.name()));
            db_.execute("BEGIN");
            db_.executeScript(kSchema);
            db_.execute("INSERT INTO archive_info (key, value) VALUES ('format', $1), ('schema_version', $2)",
                Params().text(kArchiveFormat).text(std::to_string(kPostgresSchemaVersion)));
            db_.execute("COMMIT");
        }
        checkArchive();
    } catch (...) {
        rollback();
        db_.execute("SELECT pg_advisory_unlock($1)", Params().add(kSchemaLock));
        throw;
    }
    db_.execute("SELECT pg_advisory_unlock($1)", Params().add(kSchemaLock));
}

// Throws unless the database holds a station archive of this schema version, or of an older one,
// which is then brought up to this one.
void PostgresBackend::checkArchive()
{
    const Result format = db_.execute("SELECT (SELECT value FROM archive_info WHERE key = 'format'), "
                                      "(SELECT value FROM archive_info WHERE key = 'schema_version')");
    if (format.isNull(0, 0) || format.bytes(0, 0) != kArchiveFormat) {
        throw ArchiveError(
            "archive '" + db_.name() + "': this database is not a station archive; it was left as it is");
    }
    const std::string version = format.isNull(0, 1) ? "" : std::string(format.bytes(0, 1));
    const int older = version.size() == 1 && version[0] >= '1' ? version[0] - '0' : 0;
    if (older >= 1 && older < kPostgresSchemaVersion) {
        UpgradeSchema(db_, older);
    } else if (version != std::to_string(kPostgresSchemaVersion)) {
        throw ArchiveError("archive '" + db_.name() + "': made by another version of the decoder (schema version "
            + version + "; this one knows " + std::to_string(kPostgresSchemaVersion) + ")");
    }
}

} // namespace

} // namespace postgres

std::unique_ptr<ArchiveBackend> OpenPostgresArchive(
    const std::string& uri, ArchiveAccess access, std::shared_ptr<ArchiveInterrupt> interrupt)
{
    return std::make_unique<postgres::PostgresBackend>(uri, access, std::move(interrupt));
}

} // namespace orvex::archive
