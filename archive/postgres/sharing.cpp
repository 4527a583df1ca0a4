// The sharing state in a PostgreSQL archive (the table shares, see schema.h).
#include "archive/backend.h"
#include "archive/postgres/connection.h"
#include "archive/sharing_sql.h"

#include <climits>
#include <memory>
#include <string>
#include <string_view>

namespace orvex::archive::postgres {

namespace {

// The statements of sharing_sql.h with PostgreSQL's placeholders: each ?N becomes $N. The
// statements hold no ? of their own.
std::string DollarPlaceholders(std::string_view sql)
{
    std::string text(sql);
    for (std::size_t at = text.find('?'); at != std::string::npos; at = text.find('?', at + 1))
        text[at] = '$';
    return text;
}

const std::string kSelectPending = DollarPlaceholders(kSelectPendingSql);
// RETURNING gives a row where the attempt may go ahead, where SQLite counts the changed rows.
const std::string kRecordAttempt = DollarPlaceholders(kRecordAttemptSql) + " RETURNING 1";
const std::string kCloseAttempt = DollarPlaceholders(kCloseAttemptSql);
const std::string kRecordFinal = DollarPlaceholders(kRecordFinalSql);
const std::string kSelectCounts = DollarPlaceholders(kSelectCountsSql);
const std::string kSelectRecord = DollarPlaceholders(kSelectRecordSql);

// The key's columns are parameters $1 (station), $2 (server) and $3 (NORAD ID) of every statement.
Params KeyParams(const ShareKey& key)
{
    Params params;
    params.text(key.station).text(key.server).add(key.noradId);
    return params;
}

class PostgresSharing : public SharingStore
{
public:
    explicit PostgresSharing(Connection& db)
        : db_(db)
    {
    }

    std::vector<PendingShare> pending(
        const ShareKey& key, const std::optional<SharePosition>& after, std::size_t limit) override
    {
        Params params = KeyParams(key);
        params.add(after ? after->timeMs : INT64_MIN).add(after ? after->receptionId : INT64_MIN);
        params.add(static_cast<std::int64_t>(std::min<std::size_t>(limit, INT64_MAX)));
        const Result rows = db_.execute(kSelectPending, params);
        std::vector<PendingShare> found;
        for (int row = 0; row < rows.rows(); ++row) {
            PendingShare share;
            share.receptionId = rows.integer(row, 0);
            share.timeMs = rows.integer(row, 1);
            share.bytes = rows.bytes(row, 2);
            if (!rows.isNull(row, 3))
                share.attemptMs = rows.integer(row, 3);
            found.push_back(std::move(share));
        }
        return found;
    }

    bool recordAttempt(
        const ShareKey& key, std::int64_t receptionId, std::int64_t nowMs, std::int64_t staleBeforeMs) override
    {
        // One statement: of two sessions that try at once, the second waits for the first's row and
        // then sees its attempt, so that only one gets a row back.
        Params params = KeyParams(key);
        params.add(receptionId).add(nowMs).add(staleBeforeMs);
        const Result done = db_.execute(kRecordAttempt, params);
        return done.rows() == 1;
    }

    void recordAnswer(const ShareKey& key, std::int64_t receptionId, const ShareRecord& answer) override
    {
        Params params = KeyParams(key);
        params.add(receptionId);
        if (answer.state == ShareState::Pending) {
            db_.execute(kCloseAttempt, params);
            return;
        }
        params.add(StoredShareState(answer.state)).add(answer.answeredMs);
        if (answer.state == ShareState::Refused)
            params.text(answer.reply);
        else
            params.null();
        db_.execute(kRecordFinal, params);
    }

    ShareCounts counts(const ShareKey& key) override
    {
        const Result row = db_.execute(kSelectCounts, KeyParams(key));
        return {static_cast<std::uint64_t>(row.integer(0, 0)), static_cast<std::uint64_t>(row.integer(0, 1))};
    }

    std::optional<ShareRecord> record(const ShareKey& key, std::int64_t receptionId) override
    {
        Params params = KeyParams(key);
        params.add(receptionId);
        const Result rows = db_.execute(kSelectRecord, params);
        if (rows.rows() == 0)
            return std::nullopt;
        ShareRecord record;
        record.state = rows.isNull(0, 0) ? ShareState::Pending : ShareStateOf(rows.integer(0, 0));
        if (!rows.isNull(0, 1))
            record.attemptMs = rows.integer(0, 1);
        if (!rows.isNull(0, 2))
            record.answeredMs = rows.integer(0, 2);
        if (!rows.isNull(0, 3))
            record.reply = rows.bytes(0, 3);
        return record;
    }

private:
    Connection& db_;
};

} // namespace

std::unique_ptr<SharingStore> MakeSharingStore(Connection& db)
{
    return std::make_unique<PostgresSharing>(db);
}

} // namespace orvex::archive::postgres
