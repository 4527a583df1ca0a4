// The sharing state in an SQLite archive (the table shares, see schema.h).
#include "archive/backend.h"
#include "archive/sharing_sql.h"
#include "archive/sqlite/connection.h"

#include <climits>
#include <memory>
#include <string>

namespace orvex::archive::sqlite {

namespace {

// Imports commit without waiting for the disk (a kill loses nothing in WAL mode, a power cut at
// most the last batches, which the next import adds again). A sharing state must survive a power
// cut too: an attempt or an answer that is lost may send a frame twice. So these commits wait
// until the disk has them.
class DurableCommits
{
public:
    explicit DurableCommits(Connection& db)
        : db_(db)
    {
        Statement level(db_.get(), "PRAGMA synchronous", db_.name());
        level_ = level.step() ? level.integer(0) : 1;
        level.reset();
        db_.execute("PRAGMA synchronous = FULL");
    }
    ~DurableCommits()
    {
        try {
            db_.execute("PRAGMA synchronous = " + std::to_string(level_));
        } catch (const ArchiveError&) {
            // FULL stays: slower, never less safe.
        }
    }
    DurableCommits(const DurableCommits&) = delete;
    DurableCommits& operator=(const DurableCommits&) = delete;

private:
    Connection& db_;
    std::int64_t level_ = 1;
};

// The key's columns are parameters 1 (station), 2 (server) and 3 (NORAD ID) of every statement.
void BindKey(Statement& statement, const ShareKey& key)
{
    statement.bindText(1, key.station).bindText(2, key.server).bind(3, key.noradId);
}

class SqliteSharing : public SharingStore
{
public:
    explicit SqliteSharing(Connection& db)
        : db_(db)
    {
    }

    std::vector<PendingShare> pending(
        const ShareKey& key, const std::optional<SharePosition>& after, std::size_t limit) override
    {
        Statement& select = PreparedOnce(db_, selectPending_, kSelectPendingSql);
        BindKey(select, key);
        select.bind(4, after ? after->timeMs : INT64_MIN).bind(5, after ? after->receptionId : INT64_MIN);
        select.bind(6, static_cast<std::int64_t>(std::min<std::size_t>(limit, INT64_MAX)));
        std::vector<PendingShare> found;
        while (select.step()) {
            PendingShare share;
            share.receptionId = select.integer(0);
            share.timeMs = select.integer(1);
            share.bytes = select.blob(2);
            if (!select.isNull(3))
                share.attemptMs = select.integer(3);
            found.push_back(std::move(share));
        }
        select.reset();
        return found;
    }

    bool recordAttempt(
        const ShareKey& key, std::int64_t receptionId, std::int64_t nowMs, std::int64_t staleBeforeMs) override
    {
        // One statement: SQLite runs it under the write lock, so the check and the write are one step
        // for every process writing the file.
        Statement& upsert = PreparedOnce(db_, recordAttempt_, kRecordAttemptSql);
        BindKey(upsert, key);
        upsert.bind(4, receptionId).bind(5, nowMs).bind(6, staleBeforeMs);
        const DurableCommits durable(db_);
        return upsert.run() == 1;
    }

    void recordAnswer(const ShareKey& key, std::int64_t receptionId, const ShareRecord& answer) override
    {
        const DurableCommits durable(db_);
        if (answer.state == ShareState::Pending) {
            Statement& close = PreparedOnce(db_, closeAttempt_, kCloseAttemptSql);
            BindKey(close, key);
            close.bind(4, receptionId).run();
            return;
        }
        Statement& upsert = PreparedOnce(db_, recordFinal_, kRecordFinalSql);
        BindKey(upsert, key);
        upsert.bind(4, receptionId).bind(5, StoredShareState(answer.state)).bind(6, answer.answeredMs);
        if (answer.state == ShareState::Refused)
            upsert.bindText(7, answer.reply);
        else
            upsert.bindNull(7);
        upsert.run();
    }

    ShareCounts counts(const ShareKey& key) override
    {
        Statement& select = PreparedOnce(db_, selectCounts_, kSelectCountsSql);
        BindKey(select, key);
        ShareCounts counts;
        if (select.step()) {
            counts.pending = static_cast<std::uint64_t>(select.integer(0));
            counts.untimed = static_cast<std::uint64_t>(select.integer(1));
        }
        select.reset();
        return counts;
    }

    std::optional<ShareRecord> record(const ShareKey& key, std::int64_t receptionId) override
    {
        Statement& select = PreparedOnce(db_, selectRecord_, kSelectRecordSql);
        BindKey(select, key);
        select.bind(4, receptionId);
        std::optional<ShareRecord> found;
        if (select.step()) {
            ShareRecord record;
            record.state = select.isNull(0) ? ShareState::Pending : ShareStateOf(select.integer(0));
            if (!select.isNull(1))
                record.attemptMs = select.integer(1);
            if (!select.isNull(2))
                record.answeredMs = select.integer(2);
            record.reply = select.text(3);
            found = std::move(record);
        }
        select.reset();
        return found;
    }

private:
    Connection& db_;
    std::unique_ptr<Statement> selectPending_, recordAttempt_, recordFinal_, closeAttempt_, selectCounts_,
        selectRecord_;
};

} // namespace

std::unique_ptr<SharingStore> MakeSharingStore(Connection& db)
{
    return std::make_unique<SqliteSharing>(db);
}

} // namespace orvex::archive::sqlite
