// The SQLite backend (ArchiveBackend): the file opened, its schema made or checked, and the
// reads; batch_writer writes a batch, forget takes one out, sharing keeps the sharing state.
#include "archive/backend.h"
#include "archive/sqlite/batch_writer.h"
#include "archive/sqlite/connection.h"
#include "archive/sqlite/forget.h"
#include "archive/sqlite/schema.h"
#include "archive/sqlite/upgrade.h"

#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace orvex::archive {

namespace sqlite {

namespace {

// A writer waits this long for another one (an import, live reception) before it gives up.
constexpr int kBusyTimeoutMs = 30000;

// Whether this user may write the file and the folder it is in, where SQLite keeps its log.
bool MayWrite(const std::string& path)
{
    std::string folder = std::filesystem::path(path).parent_path().string();
    if (folder.empty())
        folder = ".";
    return ::access(path.c_str(), W_OK) == 0 && ::access(folder.c_str(), W_OK) == 0;
}

bool Exists(const std::string& path)
{
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0;
}

// A missing file, or one of no bytes, becomes a new archive; any other file must be one.
bool IsNewFile(const std::string& path)
{
    struct stat status {};
    return ::stat(path.c_str(), &status) != 0 || (S_ISREG(status.st_mode) && status.st_size == 0);
}

// How the archive at path is opened for access; throws ArchiveError when it cannot be.
OpenAs OpenAsFor(const std::string& path, ArchiveAccess access)
{
    if (access == ArchiveAccess::Write) {
        if (!Exists(path))
            return OpenAs::Create;
        if (!MayWrite(path)) {
            throw ArchiveError("archive '" + path
                + "': the archive is read-only (this user may not write the file or its folder); nothing was written");
        }
        return IsNewFile(path) ? OpenAs::Create : OpenAs::Existing;
    }
    if (IsNewFile(path))
        throw ArchiveError(NoArchiveAt(path));
    if (MayWrite(path))
        return OpenAs::Existing;
    // Reading makes no file beside the archive: with a writer's log there, SQLite reads it through
    // the files the writer made; without one no one writes, and the file is read as it is.
    return Exists(path + "-wal") ? OpenAs::ReadOnly : OpenAs::Immutable;
}

// A frame of which the station ?4 has a reception: found on receptions_timed.
constexpr const char* kStationReceived
    = "EXISTS (SELECT 1 FROM receptions AS r WHERE r.frame_id = frames.id AND r.station = ?4)";

class SqliteBackend : public ArchiveBackend
{
public:
    SqliteBackend(const std::string& path, ArchiveAccess access)
        : db_(path, OpenAsFor(path, access))
        , access_(access)
    {
        sqlite3_busy_timeout(db_.get(), kBusyTimeoutMs);
        db_.execute("PRAGMA foreign_keys = ON");
        // The digests' indexes take rows in random order: with SQLite's 2 MB cache every batch of a
        // big archive would read and spill its pages again.
        db_.execute("PRAGMA cache_size = -262144");
        // Pages read through a mapping instead of a system call each.
        db_.execute("PRAGMA mmap_size = 1073741824");
        // With WAL, a kill never damages the archive; only a power cut may lose the last batches.
        db_.execute("PRAGMA synchronous = NORMAL");
        prepareSchemaBesideOthers();
    }

    const std::string& name() const override { return db_.name(); }

    BatchOutcome write(const ReceptionBatch& batch) override
    {
        WriteTransaction transaction(db_);
        if (!import_)
            import_ = std::make_unique<BatchWriter>(db_);
        const BatchOutcome outcome = import_->write(batch);
        transaction.commit();
        return outcome;
    }

    std::vector<Checkpoint> checkpoints(std::uint64_t maxBytes) override
    {
        Statement& select = PreparedOnce(db_, selectCheckpoints_,
            "SELECT bytes, digest, frames, path, station FROM captures WHERE bytes <= ?1 ORDER BY bytes");
        select.bind(1, static_cast<std::int64_t>(std::min<std::uint64_t>(maxBytes, INT64_MAX)));
        std::vector<Checkpoint> found;
        while (select.step()) {
            Checkpoint checkpoint;
            checkpoint.bytes = static_cast<std::uint64_t>(select.integer(0));
            const std::string_view digest = select.blob(1);
            if (digest.size() != checkpoint.digest.size())
                continue;
            std::copy(digest.begin(), digest.end(), checkpoint.digest.begin());
            checkpoint.frames = static_cast<std::uint64_t>(select.integer(2));
            checkpoint.path = select.text(3);
            checkpoint.station = select.text(4);
            found.push_back(std::move(checkpoint));
        }
        select.reset();
        return found;
    }

    std::uint64_t forget(const ForgetBatch& batch) override
    {
        WriteTransaction transaction(db_);
        const std::uint64_t taken = ForgetReceptions(db_, batch);
        transaction.commit();
        return taken;
    }

    void forEachFrame(const FrameQuery& query, const std::function<bool(const ArchivedFrame&)>& visit) override
    {
        const bool ranged = query.fromMs || query.toMs;
        if (!visitRows(frameSelect(query, true), visit) || ranged)
            return;
        visitRows(frameSelect(query, false), visit);
    }

    std::uint64_t frameCount(const FrameQuery& query) override
    {
        // Eight fixed texts: a kind or not, a range or not, a station or not.
        const bool ranged = query.fromMs || query.toMs;
        std::string sql = "SELECT count(*) FROM frames WHERE ";
        sql += query.kind ? "kind = ?3 AND " : "?3 IS NULL AND ";
        sql += ranged ? "time_ms >= ?1 AND time_ms < ?2" : "?1 IS NOT NULL AND ?2 IS NOT NULL";
        if (query.station)
            sql += std::string(" AND ") + kStationReceived;
        Statement count(db_.get(), sql, db_.name());
        count.bind(1, query.fromMs.value_or(INT64_MIN + 1)).bind(2, query.toMs.value_or(INT64_MAX));
        if (query.kind)
            count.bind(3, static_cast<std::int64_t>(*query.kind));
        else
            count.bindNull(3);
        if (query.station)
            count.bindText(4, *query.station);
        const std::uint64_t frames = count.step() ? static_cast<std::uint64_t>(count.integer(0)) : 0;
        count.reset();
        return frames;
    }

    bool frame(std::int64_t id, const std::function<void(const ArchivedFrame&)>& visit) override
    {
        Statement& select
            = PreparedOnce(db_, selectFrame_, "SELECT id, time_ms, kind, stations, bytes FROM frames WHERE id = ?1");
        select.bind(1, id);
        bool found = false;
        visitRows(select, [&](const ArchivedFrame& frame) {
            found = true;
            visit(frame);
            return false;
        });
        return found;
    }

    std::vector<Reception> receptions(std::int64_t frameId) override
    {
        Statement& select = PreparedOnce(db_, selectReceptions_,
            "SELECT r.id, r.station, r.time_ms, r.live, s.path, r.source_offset FROM receptions AS r "
            "JOIN sources AS s ON s.id = r.source_id WHERE r.frame_id = ?1 "
            "ORDER BY r.time_ms IS NULL, r.time_ms, r.id");
        select.bind(1, frameId);
        std::vector<Reception> found;
        while (select.step()) {
            Reception reception;
            reception.id = select.integer(0);
            reception.station = select.text(1);
            reception.timeMs = select.isNull(2) ? kNoTime : select.integer(2);
            reception.live = select.integer(3) == 1;
            reception.pulled = select.integer(3) == kStoredPulled;
            reception.sourcePath = select.text(4);
            if (!select.isNull(5))
                reception.sourceOffset = static_cast<std::uint64_t>(select.integer(5));
            found.push_back(std::move(reception));
        }
        select.reset();
        return found;
    }

    ArchiveCounts counts() override
    {
        Statement& select = PreparedOnce(db_, selectCounts_,
            "SELECT (SELECT count(*) FROM frames), (SELECT count(*) FROM receptions), "
            "(SELECT count(*) FROM captures)");
        ArchiveCounts counts;
        if (select.step()) {
            counts.frames = static_cast<std::uint64_t>(select.integer(0));
            counts.receptions = static_cast<std::uint64_t>(select.integer(1));
            counts.captures = static_cast<std::uint64_t>(select.integer(2));
        }
        select.reset();
        return counts;
    }

    SharingStore& sharing() override { return *sharing_; }

    std::optional<std::int64_t> newestPulled(const std::string& server, std::int64_t noradId) override
    {
        Statement& select
            = PreparedOnce(db_, selectPulled_, "SELECT newest_ms FROM pulls WHERE server = ?1 AND norad_id = ?2");
        select.bindText(1, server).bind(2, noradId);
        std::optional<std::int64_t> newest;
        if (select.step())
            newest = select.integer(0);
        select.reset();
        return newest;
    }

    void recordPulled(const std::string& server, std::int64_t noradId, std::int64_t newestMs) override
    {
        Statement& upsert = PreparedOnce(db_, recordPulled_,
            "INSERT INTO pulls (server, norad_id, newest_ms) VALUES (?1, ?2, ?3) ON CONFLICT (server, norad_id) "
            "DO UPDATE SET newest_ms = max(newest_ms, excluded.newest_ms)");
        upsert.bindText(1, server).bind(2, noradId).bind(3, newestMs).run();
    }

private:
    void prepareSchema();
    // prepareSchema, tried again while another connection makes or upgrades the same archive.
    void prepareSchemaBesideOthers();
    void checkArchive(std::int64_t version);

    // The frames a query selects with a time (?1 from, ?2 to), or without one, with the query's
    // values bound: eight fixed texts, each prepared once.
    Statement& frameSelect(const FrameQuery& query, bool timed)
    {
        const std::size_t variant = (timed ? 4U : 0U) + (query.kind ? 2U : 0U) + (query.station ? 1U : 0U);
        std::string sql = "SELECT id, time_ms, kind, stations, bytes FROM frames WHERE ";
        sql += timed ? "time_ms >= ?1 AND time_ms < ?2" : "time_ms IS NULL AND ?1 IS NOT NULL AND ?2 IS NOT NULL";
        if (query.kind)
            sql += " AND kind = ?3";
        if (query.station)
            sql += std::string(" AND ") + kStationReceived;
        sql += " ORDER BY time_ms, id";
        Statement& select = PreparedOnce(db_, selectFrames_[variant], sql);
        select.bind(1, query.fromMs.value_or(INT64_MIN + 1)).bind(2, query.toMs.value_or(INT64_MAX));
        if (query.kind)
            select.bind(3, static_cast<std::int64_t>(*query.kind));
        if (query.station)
            select.bindText(4, *query.station);
        return select;
    }

    static bool visitRows(Statement& select, const std::function<bool(const ArchivedFrame&)>& visit)
    {
        bool more = true;
        while (more && select.step()) {
            ArchivedFrame frame;
            frame.id = select.integer(0);
            frame.timeMs = select.isNull(1) ? kNoTime : select.integer(1);
            frame.kind = static_cast<FrameKind>(select.integer(2));
            frame.stations = select.text(3);
            frame.bytes = select.blob(4);
            more = visit(frame);
        }
        select.reset();
        return more;
    }

    Connection db_;
    ArchiveAccess access_;
    std::unique_ptr<SharingStore> sharing_ = MakeSharingStore(db_);
    std::unique_ptr<Statement> selectCheckpoints_, selectFrame_, selectReceptions_, selectCounts_, selectPulled_,
        recordPulled_;
    std::unique_ptr<Statement> selectFrames_[8];
    // The statements and rows of writing a batch, made by the first write.
    std::unique_ptr<BatchWriter> import_;
};

// Two connections opening a new archive at the same moment (live reception's archiver and sharer,
// two imports started together) meet in the switch to WAL or in each other's first reads, where
// SQLite says "database is locked" at once rather than wait and risk a deadlock. Every step of
// preparing the schema can be taken again, so the connection tries again, up to the busy timeout.
void SqliteBackend::prepareSchemaBesideOthers()
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kBusyTimeoutMs);
    for (;;) {
        try {
            prepareSchema();
            return;
        } catch (const BusyError&) {
            if (std::chrono::steady_clock::now() >= deadline)
                throw;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

void SqliteBackend::prepareSchema()
{
    // Read before anything is written: a file of something else is never changed.
    Statement version(db_.get(), "PRAGMA user_version", db_.name());
    const std::int64_t userVersion = version.step() ? version.integer(0) : 0;
    version.reset();
    Statement tables(db_.get(), "SELECT count(*) FROM sqlite_master", db_.name());
    const std::int64_t tableCount = tables.step() ? tables.integer(0) : 0;
    tables.reset();
    if (tableCount != 0 || userVersion != 0) {
        checkArchive(userVersion);
        return;
    }
    if (access_ == ArchiveAccess::Read)
        throw ArchiveError(NoArchiveAt(db_.name()));
    // Pages of 16 KiB: a batch's pages go to the log and into the file in a quarter of the
    // system calls that SQLite's 4 KiB take. Set before the first table, and before WAL.
    db_.execute("PRAGMA page_size = 16384");
    // WAL: readers (the window) go on while live reception writes. Set outside a transaction.
    db_.execute("PRAGMA journal_mode = WAL");
    WriteTransaction transaction(db_);
    // Another program may have made it meanwhile.
    Statement again(db_.get(), "SELECT count(*) FROM sqlite_master", db_.name());
    const bool stillEmpty = again.step() && again.integer(0) == 0;
    again.reset();
    if (stillEmpty) {
        db_.execute(sqlite::kSchema);
        Statement info(db_.get(), "INSERT INTO archive_info (key, value) VALUES (?1, ?2)", db_.name());
        info.bindText(1, "format").bindText(2, kArchiveFormat).run();
        const std::string schemaVersion = std::to_string(kSqliteSchemaVersion);
        info.bindText(1, "schema_version").bindText(2, schemaVersion).run();
        db_.execute("PRAGMA user_version = " + std::to_string(kSqliteSchemaVersion));
    }
    transaction.commit();
}

// Throws unless the file holds a station archive of this schema version, or of an older one,
// which is then brought up to this one.
void SqliteBackend::checkArchive(std::int64_t userVersion)
{
    const auto notArchive = [this] {
        return ArchiveError("archive '" + db_.name() + "': this SQLite file is not a station archive; it was left as it is");
    };
    Statement table(db_.get(), "SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = 'archive_info'",
        db_.name());
    const bool hasInfo = table.step() && table.integer(0) == 1;
    table.reset();
    if (!hasInfo)
        throw notArchive();
    Statement format(db_.get(), "SELECT value FROM archive_info WHERE key = 'format'", db_.name());
    const bool isArchive = format.step() && format.text(0) == kArchiveFormat;
    format.reset();
    if (!isArchive)
        throw notArchive();
    if (userVersion > kSqliteSchemaVersion) {
        throw ArchiveError("archive '" + db_.name() + "': made by a newer version of the decoder (schema version "
            + std::to_string(userVersion) + "; this one knows " + std::to_string(kSqliteSchemaVersion) + ")");
    }
    if (userVersion < kSqliteSchemaVersion && db_.readOnly()) {
        throw ArchiveError("archive '" + db_.name() + "': made by an older version of the decoder (schema version "
            + std::to_string(userVersion) + "), and read-only: it is brought up to version "
            + std::to_string(kSqliteSchemaVersion) + " once it is opened where it can be written");
    }
    if (userVersion < kSqliteSchemaVersion)
        UpgradeSchema(db_, userVersion);
}

} // namespace

} // namespace sqlite

std::unique_ptr<ArchiveBackend> OpenSqliteArchive(const std::string& path, ArchiveAccess access)
{
    return std::make_unique<sqlite::SqliteBackend>(path, access);
}

} // namespace orvex::archive
