#pragma once

#include "share/outbox.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace orvex::test {

// An outbox kept in memory, with the archive's rules: a station's own timed receptions, oldest
// first, sharing state per target. A copy is what a crashed process leaves on disk: the copy
// keeps every write made before it, and the original's later writes do not reach it.
class MemoryOutbox : public share::Outbox
{
public:
    enum class Shared { Pending, Sent, Refused };

    struct Answer
    {
        Shared state = Shared::Pending;
        std::optional<std::int64_t> openAttemptAtMs;
        std::int64_t sentAtMs = 0;
        std::string reply;
        // Attempts recorded in all.
        int attempts = 0;
    };

    // Adds a reception of the station and returns its id; without a time it is never sent.
    share::ReceptionId add(
        const std::string& station, std::vector<std::uint8_t> frame, std::optional<std::int64_t> receivedAtMs);

    // The sharing state of a reception for a target.
    Answer answer(const share::ShareTarget& target, share::ReceptionId id) const;
    // The reception whose frame is these bytes, or 0.
    share::ReceptionId idOfFrame(const std::vector<std::uint8_t>& frame) const;

    // Makes every later call of the named method ("RecordAttempt", "RecordAnswer", "Pending",
    // "Counts") throw OutboxError with the message, as a full disk would; empty names none.
    void failFrom(std::string method, std::string message = "cannot write the archive: No space left on device");

    std::vector<share::OutboxEntry> Pending(
        const share::ShareTarget& target, std::optional<share::OutboxPosition> after, std::size_t limit) override;
    bool RecordAttempt(const share::ShareTarget& target, share::ReceptionId id, std::int64_t nowMs,
        std::int64_t staleBeforeMs) override;
    void RecordAnswer(
        const share::ShareTarget& target, share::ReceptionId id, const share::ShareAnswer& answer) override;
    share::OutboxCounts Counts(const share::ShareTarget& target) override;

private:
    struct Reception
    {
        std::string station;
        std::vector<std::uint8_t> frame;
        std::optional<std::int64_t> receivedAtMs;
    };
    using Key = std::pair<std::string, share::ReceptionId>;

    static std::string TargetKey(const share::ShareTarget& target);
    void failIf(const char* method) const;
    const Reception* find(const share::ShareTarget& target, share::ReceptionId id) const;

    std::map<share::ReceptionId, Reception> receptions_;
    std::map<Key, Answer> answers_;
    std::string failingMethod_;
    std::string failure_;
};

} // namespace orvex::test
