// Archive's methods for the sharing state; the backends keep it (SharingStore).
#include "archive/archive.h"

#include "archive/backend.h"

namespace orvex::archive {

// To page through the receptions, pass the position of the last one returned as after.
std::vector<PendingShare> Archive::pendingShares(
    const ShareKey& key, const std::optional<SharePosition>& after, std::size_t limit) const
{
    return backend_->sharing().pending(key, after, limit);
}

// Call this before sending, and send only on true. With staleBeforeMs at 40000, an open attempt
// made at 70000 still blocks, while one made at 30000 does not.
bool Archive::recordShareAttempt(
    const ShareKey& key, std::int64_t receptionId, std::int64_t nowMs, std::int64_t staleBeforeMs)
{
    return backend_->sharing().recordAttempt(key, receptionId, nowMs, staleBeforeMs);
}

// Follows a successful recordShareAttempt, whose open attempt it closes.
void Archive::recordShareAnswer(const ShareKey& key, std::int64_t receptionId, const ShareRecord& answer)
{
    backend_->sharing().recordAnswer(key, receptionId, answer);
}

ShareCounts Archive::shareCounts(const ShareKey& key) const
{
    return backend_->sharing().counts(key);
}

std::optional<ShareRecord> Archive::shareRecord(const ShareKey& key, std::int64_t receptionId) const
{
    return backend_->sharing().record(key, receptionId);
}

} // namespace orvex::archive
