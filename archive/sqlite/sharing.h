/*
 * Declares the SQLite form of SharingStore: every operation takes the ShareKey it works for, and
 * the object holds a connection that it does not own, along with slots for the prepared statements
 * of its queries.
 */
#pragma once

// The sharing state in an SQLite archive (the table shares, see schema.h).
#include "archive/backend.h"
#include "archive/sqlite/connection.h"

#include <memory>
#include <string_view>

namespace orvex::archive::sqlite {

class SqliteSharing : public SharingStore
{
public:
    explicit SqliteSharing(Connection& db)
        : db_(db)
    {
    }

    std::vector<PendingShare> pending(
        const ShareKey& key, const std::optional<SharePosition>& after, std::size_t limit) override;
    bool recordAttempt(
        const ShareKey& key, std::int64_t receptionId, std::int64_t nowMs, std::int64_t staleBeforeMs) override;
    void recordAnswer(const ShareKey& key, std::int64_t receptionId, const ShareRecord& answer) override;
    ShareCounts counts(const ShareKey& key) override;
    std::optional<ShareRecord> record(const ShareKey& key, std::int64_t receptionId) override;

private:
    Statement& statement(std::unique_ptr<Statement>& cached, std::string_view sql);

    // Only a reference, so the Connection must outlive this object and the statements it holds.
    Connection& db_;
    std::unique_ptr<Statement> selectPending_, recordAttempt_, recordFinal_, closeAttempt_, selectCounts_,
        selectRecord_;
};

} // namespace orvex::archive::sqlite
