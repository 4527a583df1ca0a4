#pragma once

#include "archive/archive.h"
#include "share/outbox.h"

namespace orvex::share {

// The outbox a station archive keeps (archive/sharing.h): the station's receptions with their own
// times, and per reception, server and NORAD ID whether each is pending, sent or refused. Every
// method is one transaction of the archive, committed before it returns; the archive's failures
// come as OutboxError with the archive's message (a server's password masked).
class ArchiveOutbox : public Outbox
{
public:
    // The archive must outlive the outbox and be used on the calling thread only.
    explicit ArchiveOutbox(archive::Archive& archive);

    std::vector<OutboxEntry> Pending(
        const ShareTarget& target, std::optional<OutboxPosition> after, std::size_t limit) override;
    bool RecordAttempt(
        const ShareTarget& target, ReceptionId id, std::int64_t nowMs, std::int64_t staleBeforeMs) override;
    void RecordAnswer(const ShareTarget& target, ReceptionId id, const ShareAnswer& answer) override;
    OutboxCounts Counts(const ShareTarget& target) override;

private:
    archive::Archive& archive_;
};

// The archive's key of a target: the server's address as given, without a password if it holds one.
archive::ShareKey ShareKeyOf(const ShareTarget& target);

} // namespace orvex::share
