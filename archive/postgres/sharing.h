/*
 * Declares a SharingStore over a borrowed connection: pending lists waiting receptions from a
 * position on, recordAttempt claims one before it is sent, and recordAnswer closes the attempt or
 * stores the final answer.
 */
#pragma once

// The sharing state in a PostgreSQL archive (the table shares, see schema.h).
#include "archive/backend.h"
#include "archive/postgres/connection.h"

namespace orvex::archive::postgres {

class PostgresSharing : public SharingStore
{
public:
    explicit PostgresSharing(Connection& db)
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
    // Held by reference, so the connection must outlive this object.
    Connection& db_;
};

} // namespace orvex::archive::postgres
