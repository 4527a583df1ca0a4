#include "archive/sqlite/backend.h"
#include "archive/sqlite/batch_writer.h"
#include "archive/sqlite/schema.h"
#include "archive/sqlite/upgrade.h"

#include <sqlite3.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

namespace orvex::archive {

namespace sqlite {

namespace {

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

} // namespace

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

} // namespace sqlite

std::unique_ptr<ArchiveBackend> OpenSqliteArchive(const std::string& path, ArchiveAccess access)
{
    return std::make_unique<sqlite::SqliteBackend>(path, access);
}

} // namespace orvex::archive
