/*
 * Keeps received frames in one SQLite file and reads them back through one connection. A row of
 * frames has the bytes, the stations and the time span of its receptions; a row of receptions has
 * one hearing of that frame. write() sends each reception to add(), which looks for a frame to
 * join, inserts one if there is none, and otherwise widens the frame's span and station list.
 * Prepared statements stay in the object for the next call, so a query is reset as soon as its
 * rows are read. The constructor settles the schema before any other method can run.
 */
#include "archive/backend.h"
#include "archive/sqlite_db.h"
#include "archive/sqlite_schema.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <sqlite3.h>
#include <sys/stat.h>

namespace orvex::archive {

namespace {

using sqlite::Connection;
using sqlite::Statement;
using sqlite::WriteTransaction;

// A writer waits this long for another one (an import, live reception) before it gives up.
constexpr int kBusyTimeoutMs = 30000;

// Wall clock time, because it is stored in the file and read in later runs, where a steady clock's
// count would mean nothing.
std::int64_t NowMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// Unknown times go into the file as NULL, and the queries count on it: NULL fails every comparison
// with time_ms, so untimed frames stay out of ranges and are found with IS NULL.
std::optional<std::int64_t> TimeOrNull(std::int64_t timeMs)
{
    return timeMs == kNoTime ? std::nullopt : std::optional<std::int64_t>(timeMs);
}

// A missing file, or one of no bytes, becomes a new archive; any other file must be one.
bool IsNewFile(const std::string& path)
{
    struct stat status {};
    // Directories and devices may report a size of 0 as well, so the size counts for regular files
    // only.
    return ::stat(path.c_str(), &status) != 0 || (S_ISREG(status.st_mode) && status.st_size == 0);
}

// What a write must know of a stored frame to tell whether it changes. timeMs and lastMs are the
// earliest and latest times of its receptions, both kNoTime while no reception has a time.
struct FrameRow
{
    std::int64_t id = 0;
    std::int64_t timeMs = kNoTime;
    // Separated by single blanks; mergeFrames() splits the text there.
    std::string stations;
    std::int64_t lastMs = kNoTime;
};

// An unknown time is never earlier, and a known time is earlier than an unknown one: (500,
// kNoTime) gives true, (kNoTime, 500) and (500, 500) give false. A frame without a time thus takes
// the first known one.
bool Earlier(std::int64_t a, std::int64_t b)
{
    return a != kNoTime && (b == kNoTime || a < b);
}

// Treats kNoTime as Earlier() does, so it is not its opposite: for equal times, or an unknown
// first one, both give false.
bool Later(std::int64_t a, std::int64_t b)
{
    return a != kNoTime && (b == kNoTime || a > b);
}

class SqliteBackend : public ArchiveBackend
{
public:
    explicit SqliteBackend(const std::string& path)
        : db_(path, IsNewFile(path))
    {
        // Set first, so that the statements below and the schema work already wait for a lock. The
        // settings that follow belong to the connection and are not stored in the file, so they
        // may come before prepareSchema() knows whose file it is.
        sqlite3_busy_timeout(db_.get(), kBusyTimeoutMs);
        // SQLite sets this for each connection, and ignores it inside a transaction.
        db_.execute("PRAGMA foreign_keys = ON");
        // The digests' indexes take rows in random order: with SQLite's 2 MB cache every batch of a
        // big archive would read and spill its pages again.
        db_.execute("PRAGMA cache_size = -262144");
        // Pages read through a mapping instead of a system call each.
        db_.execute("PRAGMA mmap_size = 1073741824");
        // With WAL, a kill never damages the archive; only a power cut may lose the last batches.
        db_.execute("PRAGMA synchronous = NORMAL");
        prepareSchema();
    }

    const std::string& name() const override { return db_.name(); }

    // Stores the whole batch or, if anything throws before the commit, does not commit any of it.
    // The checkpoint goes in with the receptions it stands for, so it cannot be on disk without
    // them.
    BatchOutcome write(const ReceptionBatch& batch) override
    {
        WriteTransaction transaction(db_);
        BatchOutcome outcome;
        for (const NewReception& reception : batch.receptions)
            add(batch, reception, outcome);
        if (batch.checkpoint)
            addCheckpoint(*batch.checkpoint);
        transaction.commit();
        return outcome;
    }

    std::vector<Checkpoint> checkpoints(std::uint64_t maxBytes) override
    {
        Statement& select = statement(selectCheckpoints_,
            "SELECT bytes, digest, frames, path, station FROM captures WHERE bytes <= ?1 ORDER BY bytes");
        // SQLite integers are signed: without the cap, a maxBytes of UINT64_MAX would be bound as
        // -1 and match no row.
        select.bind(1, static_cast<std::int64_t>(std::min<std::uint64_t>(maxBytes, INT64_MAX)));
        std::vector<Checkpoint> found;
        while (select.step()) {
            Checkpoint checkpoint;
            checkpoint.bytes = static_cast<std::uint64_t>(select.integer(0));
            const std::string_view digest = select.blob(1);
            // The copy below fills an array of fixed size, so a blob of another length is passed
            // over.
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

    // Visits frames with a time in order of time, then id, and after them the untimed ones, unless
    // a range was asked for. The range includes fromMs and excludes toMs: 1000 to 2000 takes 1000
    // and leaves 2000. The statements are shared, so visit must not start the same query on this
    // backend again.
    void forEachFrame(const FrameQuery& query, const std::function<bool(const ArchivedFrame&)>& visit) override
    {
        // One bound is enough to make a range; the other side then stays open through the defaults
        // below.
        const bool ranged = query.fromMs || query.toMs;
        const std::int64_t from = query.fromMs.value_or(INT64_MIN + 1);
        const std::int64_t to = query.toMs.value_or(INT64_MAX);
        Statement& timed = query.kind
            ? statement(selectTimedKind_,
                "SELECT id, time_ms, kind, stations, bytes FROM frames WHERE kind = ?3 AND time_ms >= ?1 AND "
                "time_ms < ?2 ORDER BY kind, time_ms, id")
            : statement(selectTimed_,
                "SELECT id, time_ms, kind, stations, bytes FROM frames WHERE time_ms >= ?1 AND time_ms < ?2 "
                "ORDER BY time_ms, id");
        timed.bind(1, from).bind(2, to);
        if (query.kind)
            timed.bind(3, static_cast<std::int64_t>(*query.kind));
        // Untimed frames lie in no range, and a visitor that returned false wants no more frames
        // of either sort.
        if (!visitRows(timed, visit) || ranged)
            return;
        Statement& untimed = query.kind
            ? statement(selectUntimedKind_,
                "SELECT id, time_ms, kind, stations, bytes FROM frames WHERE kind = ?1 AND time_ms IS NULL "
                "ORDER BY kind, time_ms, id")
            : statement(selectUntimed_,
                "SELECT id, time_ms, kind, stations, bytes FROM frames WHERE time_ms IS NULL ORDER BY time_ms, id");
        if (query.kind)
            untimed.bind(1, static_cast<std::int64_t>(*query.kind));
        visitRows(untimed, visit);
    }

    // Counts by the rules of forEachFrame(): untimed frames are in the count only when neither
    // bound is set.
    std::uint64_t frameCount(const FrameQuery& query) override
    {
        // Four fixed texts: a kind or not, a range or not.
        const bool ranged = query.fromMs || query.toMs;
        std::string sql = "SELECT count(*) FROM frames WHERE ";
        // Without a kind, ?3 is bound to NULL and its test is always true. It has to stay in the
        // text, because SQLite refuses to bind a parameter number above the highest one used.
        sql += query.kind ? "kind = ?3 AND " : "?3 IS NULL AND ";
        // Both parameters are bound to numbers below, so the second form holds for every row,
        // those with a NULL time included.
        sql += ranged ? "time_ms >= ?1 AND time_ms < ?2" : "?1 IS NOT NULL AND ?2 IS NOT NULL";
        Statement count(db_.get(), sql, db_.name());
        count.bind(1, query.fromMs.value_or(INT64_MIN + 1)).bind(2, query.toMs.value_or(INT64_MAX));
        if (query.kind)
            count.bind(3, static_cast<std::int64_t>(*query.kind));
        else
            count.bindNull(3);
        const std::uint64_t frames = count.step() ? static_cast<std::uint64_t>(count.integer(0)) : 0;
        count.reset();
        return frames;
    }

    // Returns false, without calling visit, when no frame has this id.
    bool frame(std::int64_t id, const std::function<void(const ArchivedFrame&)>& visit) override
    {
        Statement& select
            = statement(selectFrame_, "SELECT id, time_ms, kind, stations, bytes FROM frames WHERE id = ?1");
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
        // time_ms IS NULL is 0 for known times and 1 for unknown ones, which puts untimed
        // receptions last; SQLite alone would sort NULL first.
        Statement& select = statement(selectReceptions_,
            "SELECT id, station, time_ms, live, source_path, source_offset FROM receptions WHERE frame_id = ?1 "
            "ORDER BY time_ms IS NULL, time_ms, id");
        select.bind(1, frameId);
        std::vector<Reception> found;
        while (select.step()) {
            Reception reception;
            reception.id = select.integer(0);
            reception.station = select.text(1);
            reception.timeMs = select.isNull(2) ? kNoTime : select.integer(2);
            reception.live = select.integer(3) != 0;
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
        Statement& select = statement(selectCounts_,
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

private:
    // Prepares the statement on first use and hands out the same one from then on. The text is
    // read only that first time, so each slot must go with one text: a second text for a filled
    // slot would be ignored.
    Statement& statement(std::unique_ptr<Statement>& cached, std::string_view sql)
    {
        if (!cached)
            cached = std::make_unique<Statement>(db_.get(), sql, db_.name());
        return *cached;
    }

    void prepareSchema();
    void checkArchive(std::int64_t version);
    void add(const ReceptionBatch& batch, const NewReception& reception, BatchOutcome& outcome);
    std::optional<FrameRow> findFrame(std::unique_ptr<Statement>& cached, std::string_view sql, std::string_view key);
    std::optional<FrameRow> findNearFrame(const NewReception& reception);
    FrameRow mergeFrames(std::vector<std::int64_t> ids);
    void updateFrame(const FrameRow& row);
    FrameRow insertFrame(const ReceptionBatch& batch, const NewReception& reception);
    bool insertReception(const ReceptionBatch& batch, const NewReception& reception, std::int64_t frameId);
    void addCheckpoint(const Checkpoint& checkpoint);

    // Expects the columns id, time_ms, kind, stations, bytes in this order. Returns false if the
    // visitor stopped the walk, true if the rows ran out, which is how forEachFrame() knows
    // whether to go on to the untimed frames.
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
        // Needed after an early stop too: a statement left in mid-result keeps its read
        // transaction open, which holds back WAL checkpoints, and SQLite takes no new bindings for
        // it.
        select.reset();
        return more;
    }

    // Declared before the statements: members are destroyed in reverse order, so the statements go
    // while their connection still exists.
    Connection db_;
    std::unique_ptr<Statement> selectCheckpoints_, selectTimed_, selectTimedKind_, selectUntimed_,
        selectUntimedKind_, selectFrame_, selectReceptions_, selectCounts_, selectBeacon_, selectOrigin_,
        selectNear_, selectFrameRow_, insertFrame_, insertReception_, updateFrame_, moveReceptions_, deleteFrame_,
        insertCheckpoint_;
};

// Checks a file that has content, and fills an empty one with the schema.
void SqliteBackend::prepareSchema()
{
    // Read before anything is written: a file of something else is never changed.
    Statement version(db_.get(), "PRAGMA user_version", db_.name());
    const std::int64_t userVersion = version.step() ? version.integer(0) : 0;
    version.reset();
    Statement tables(db_.get(), "SELECT count(*) FROM sqlite_master", db_.name());
    const std::int64_t tableCount = tables.step() ? tables.integer(0) : 0;
    tables.reset();
    // A version without tables counts as content too: another program may have set it, so such a
    // file goes to the check and is not filled.
    if (tableCount != 0 || userVersion != 0) {
        checkArchive(userVersion);
        return;
    }
    // WAL: readers (the window) go on while live reception writes. Set outside a transaction.
    db_.execute("PRAGMA journal_mode = WAL");
    WriteTransaction transaction(db_);
    // Another program may have made it meanwhile.
    Statement again(db_.get(), "SELECT count(*) FROM sqlite_master", db_.name());
    const bool stillEmpty = again.step() && again.integer(0) == 0;
    again.reset();
    // Two programs can both find the file empty above, but only one at a time gets past the start
    // of the write transaction. The later one sees the tables of the first here and commits
    // without writing.
    if (stillEmpty) {
        db_.execute(sqlite::kSchema);
        Statement info(db_.get(), "INSERT INTO archive_info (key, value) VALUES (?1, ?2)", db_.name());
        info.bindText(1, "format").bindText(2, kArchiveFormat).run();
        const std::string schemaVersion = std::to_string(kSchemaVersion);
        info.bindText(1, "schema_version").bindText(2, schemaVersion).run();
        // user_version is part of the database and follows the transaction, so no other connection
        // sees the tables without their version.
        db_.execute("PRAGMA user_version = " + std::to_string(kSchemaVersion));
    }
    transaction.commit();
}

// Throws ArchiveError unless the file is an archive of a schema no newer than this one. The format
// is tested before the version, so a foreign file that happens to have a high user_version is
// reported as foreign, not as a newer archive.
void SqliteBackend::checkArchive(std::int64_t userVersion)
{
    const auto notArchive = [this] {
        return ArchiveError("archive '" + db_.name() + "': this SQLite file is not a station archive; it was left as it is");
    };
    // Asked first, because SQLite cannot prepare the query on archive_info below when there is no
    // such table.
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
    if (userVersion > kSchemaVersion) {
        throw ArchiveError("archive '" + db_.name() + "': made by a newer version of the decoder (schema version "
            + std::to_string(userVersion) + "; this one knows " + std::to_string(kSchemaVersion) + ")");
    }
}

// Returns the first row for a digest given as ?1. Each text passed in must select id, time_ms,
// stations, last_ms in this order, and must keep to its own slot.
std::optional<FrameRow> SqliteBackend::findFrame(
    std::unique_ptr<Statement>& cached, std::string_view sql, std::string_view key)
{
    Statement& select = statement(cached, sql);
    select.bindBlob(1, key);
    std::optional<FrameRow> row;
    if (select.step())
        row = FrameRow{select.integer(0), select.isNull(1) ? kNoTime : select.integer(1), std::string(select.text(2)),
            select.isNull(3) ? kNoTime : select.integer(3)};
    // The row has its own copy of the stations by now; the column memory that SQLite lends ends
    // with the reset.
    select.reset();
    return row;
}

// A frame that is not a beacon, with the same bytes and a reception at most 10 s from this one;
// when the reception joins two such frames they become one. The frames of the same bytes are
// spans of receptions (from time_ms to last_ms) more than 10 s apart from each other, so only the
// two that start last before the reception's time + 10 s can be that near.
std::optional<FrameRow> SqliteBackend::findNearFrame(const NewReception& reception)
{
    // Kinds 0 and 1 are left out because add() matches beacons by digest alone, at any distance in
    // time.
    Statement& select = statement(selectNear_,
        "SELECT id, last_ms FROM frames WHERE digest = ?1 AND kind NOT IN (0, 1) AND time_ms <= ?2 "
        "ORDER BY time_ms DESC LIMIT 2");
    // Upper half of the window; the loop tests the lower half. For a reception at 100,000 ms,
    // spans of 60,000 to 92,000 and 105,000 to 120,000 both pass: they start by 110,000 and end at
    // 90,000 or later. The reception closes the gap between them, so they are joined.
    select.bindBlob(1, DigestBytes(reception.digest)).bind(2, reception.timeMs + kSameFrameWindowMs);
    std::vector<std::int64_t> ids;
    while (select.step()) {
        if (!select.isNull(1) && select.integer(1) >= reception.timeMs - kSameFrameWindowMs)
            ids.push_back(select.integer(0));
    }
    select.reset();
    if (ids.empty())
        return std::nullopt;
    // The rows come latest first, but mergeFrames() keeps the first id: from 40 and 12, frame 12
    // must remain.
    std::sort(ids.begin(), ids.end());
    return mergeFrames(std::move(ids));
}

// Joins frames into the first (oldest) of them: its receptions, earliest time and stations.
FrameRow SqliteBackend::mergeFrames(std::vector<std::int64_t> ids)
{
    Statement& select = statement(selectFrameRow_, "SELECT id, time_ms, stations, last_ms FROM frames WHERE id = ?1");
    FrameRow kept;
    // With a single id this only loads the row: nothing is moved, deleted or updated.
    for (std::size_t i = 0; i < ids.size(); ++i) {
        select.bind(1, ids[i]);
        if (!select.step()) {
            select.reset();
            continue;
        }
        const FrameRow row{ids[i], select.isNull(1) ? kNoTime : select.integer(1), std::string(select.text(2)),
            select.isNull(3) ? kNoTime : select.integer(3)};
        select.reset();
        if (i == 0) {
            kept = row;
            continue;
        }
        if (Earlier(row.timeMs, kept.timeMs))
            kept.timeMs = row.timeMs;
        if (Later(row.lastMs, kept.lastMs))
            kept.lastMs = row.lastMs;
        // Splits at the blanks: in "AB CD" the first pass takes 0 to 2 and goes on at 3; the
        // second finds no blank, takes the rest up to the size 5 and ends the loop at 6.
        for (std::size_t start = 0; start < row.stations.size();) {
            const std::size_t blank = std::min(row.stations.find(' ', start), row.stations.size());
            AddStation(kept.stations, std::string_view(row.stations).substr(start, blank - start));
            start = blank + 1;
        }
        // Moved before the frame is deleted, so that no reception points to a frame that is gone.
        statement(moveReceptions_, "UPDATE receptions SET frame_id = ?1 WHERE frame_id = ?2").bind(1, kept.id).bind(2, ids[i]).run();
        statement(deleteFrame_, "DELETE FROM frames WHERE id = ?1").bind(1, ids[i]).run();
    }
    if (ids.size() > 1)
        updateFrame(kept);
    return kept;
}

// Writes the three columns that later receptions can change; digest, kind, origin and bytes stay
// as inserted.
void SqliteBackend::updateFrame(const FrameRow& row)
{
    statement(updateFrame_, "UPDATE frames SET time_ms = ?2, stations = ?3, last_ms = ?4 WHERE id = ?1")
        .bind(1, row.id)
        .bind(2, TimeOrNull(row.timeMs))
        .bindText(3, row.stations)
        .bind(4, TimeOrNull(row.lastMs))
        .run();
}

// Stores a frame for its first reception and returns the row with its new id, which the reception
// needs as frame_id.
FrameRow SqliteBackend::insertFrame(const ReceptionBatch& batch, const NewReception& reception)
{
    FrameRow row{0, reception.timeMs, {}, reception.timeMs};
    AddStation(row.stations, batch.station);
    // ?3 fills both time_ms and last_ms: the span of a new frame is a single moment.
    Statement& insert = statement(insertFrame_,
        "INSERT INTO frames (digest, kind, time_ms, stations, origin, bytes, last_ms) "
        "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?3)");
    insert.bindBlob(1, DigestBytes(reception.digest))
        .bind(2, static_cast<std::int64_t>(reception.kind))
        .bind(3, TimeOrNull(reception.timeMs))
        .bindText(4, row.stations);
    // The search by origin in add() does not look at the kind, so a beacon's origin is kept out of
    // this column; otherwise an untimed frame of another kind could join a beacon.
    if (reception.origin && !IsBeacon(reception.kind))
        insert.bindBlob(5, DigestBytes(*reception.origin));
    else
        insert.bindNull(5);
    insert.bindBlob(6, reception.bytes).run();
    row.id = db_.lastInsertId();
    return row;
}

// Returns false when the reception is there already: the conflict is passed over in silence, and
// add() tells by this result whether anything is new.
bool SqliteBackend::insertReception(const ReceptionBatch& batch, const NewReception& reception, std::int64_t frameId)
{
    Statement& insert = statement(insertReception_,
        "INSERT INTO receptions (frame_id, station, time_ms, live, source_path, source_offset, origin) "
        "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7) ON CONFLICT DO NOTHING");
    insert.bind(1, frameId)
        .bindText(2, batch.station)
        .bind(3, TimeOrNull(reception.timeMs))
        .bind(4, std::int64_t{batch.live})
        .bindText(5, batch.sourcePath);
    if (reception.sourceOffset)
        insert.bind(6, static_cast<std::int64_t>(*reception.sourceOffset));
    else
        insert.bindNull(6);
    // Beacons keep their origin here, unlike in frames, where it would take part in matching.
    if (reception.origin)
        insert.bindBlob(7, DigestBytes(*reception.origin));
    else
        insert.bindNull(7);
    return insert.run() == 1;
}

// Picks the frame by kind and time: beacons by digest, untimed receptions by origin, the others by
// digest within the time window. Then it stores the reception, and changes the frame only if the
// reception is new.
void SqliteBackend::add(const ReceptionBatch& batch, const NewReception& reception, BatchOutcome& outcome)
{
    std::optional<FrameRow> frame;
    if (IsBeacon(reception.kind)) {
        frame = findFrame(selectBeacon_, "SELECT id, time_ms, stations, last_ms FROM frames WHERE digest = ?1 AND kind IN (0, 1)",
            DigestBytes(reception.digest));
    } else if (reception.timeMs == kNoTime) {
        // Without a time or an origin there is nothing to match by, so such a reception gets a
        // frame of its own.
        if (reception.origin)
            frame = findFrame(
                selectOrigin_, "SELECT id, time_ms, stations, last_ms FROM frames WHERE origin = ?1", DigestBytes(*reception.origin));
    } else {
        frame = findNearFrame(reception);
    }
    if (!frame) {
        frame = insertFrame(batch, reception);
        ++outcome.newFrames;
        if (insertReception(batch, reception, frame->id))
            ++outcome.newReceptions;
        return;
    }
    // A known reception leaves the frame as it is, so writing it again counts nothing. If
    // findNearFrame() joined two frames on the way, mergeFrames() has stored that itself.
    if (!insertReception(batch, reception, frame->id))
        return;
    ++outcome.newReceptions;
    bool changed = AddStation(frame->stations, batch.station);
    // Both tests are needed, not one or the other: the first known time of an untimed beacon
    // becomes both its earliest and its latest.
    if (Earlier(reception.timeMs, frame->timeMs)) {
        frame->timeMs = reception.timeMs;
        changed = true;
    }
    if (Later(reception.timeMs, frame->lastMs)) {
        frame->lastMs = reception.timeMs;
        changed = true;
    }
    // Skips the write for a reception inside the known span from a station already listed.
    if (changed)
        updateFrame(*frame);
}

// On a conflict the row already stored stays, with its first imported_ms.
void SqliteBackend::addCheckpoint(const Checkpoint& checkpoint)
{
    statement(insertCheckpoint_,
        "INSERT INTO captures (bytes, digest, frames, path, station, imported_ms) VALUES (?1, ?2, ?3, ?4, ?5, ?6) "
        "ON CONFLICT DO NOTHING")
        .bind(1, static_cast<std::int64_t>(checkpoint.bytes))
        .bindBlob(2, DigestBytes(checkpoint.digest))
        .bind(3, static_cast<std::int64_t>(checkpoint.frames))
        .bindText(4, checkpoint.path)
        .bindText(5, checkpoint.station)
        .bind(6, NowMs())
        .run();
}

} // namespace

// The constructor opens the file and settles its schema, so a foreign file or a newer schema
// throws ArchiveError here and no backend is returned.
std::unique_ptr<ArchiveBackend> OpenSqliteArchive(const std::string& path)
{
    return std::make_unique<SqliteBackend>(path);
}

} // namespace orvex::archive
