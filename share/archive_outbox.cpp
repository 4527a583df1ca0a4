/*
 * Adapts the station archive to the Outbox interface. Each call turns its ShareTarget into the
 * archive's key with ShareKeyOf, runs one archive call inside Guarded and converts the result
 * back. The class holds only a reference to the archive, so the queue's state lives there and not
 * here.
 */
#include "share/archive_outbox.h"

#include <QString>
#include <QUrl>

#include <chrono>

namespace orvex::share {

namespace {

std::int64_t NowMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// Runs one call of the archive, its failure turned into the outbox's.
template <typename Call> auto Guarded(Call call)
{
    // Only ArchiveError is translated; another exception, such as std::bad_alloc, passes through
    // unchanged.
    try {
        return call();
    } catch (const archive::ArchiveError& error) {
        throw OutboxError(error.what());
    }
}

// A PendingAnswer matches neither branch and leaves the record as it was constructed, with no
// answer time or reply set here.
archive::ShareRecord RecordOf(const ShareAnswer& answer)
{
    archive::ShareRecord record;
    if (const auto* sent = std::get_if<SentAnswer>(&answer)) {
        record.state = archive::ShareState::Sent;
        record.answeredMs = sent->atMs;
    } else if (const auto* refused = std::get_if<RefusedAnswer>(&answer)) {
        record.state = archive::ShareState::Refused;
        // A RefusedAnswer carries no time, so the refusal is dated when it is recorded; a
        // SentAnswer brings its own.
        record.answeredMs = NowMs();
        record.reply = refused->reply;
    }
    return record;
}

} // namespace

// Each method must build its key here: an address with a password and the same one without it then
// share one sending state.
archive::ShareKey ShareKeyOf(const ShareTarget& target)
{
    // The server names whose frames these are; a password in its address is no part of that,
    // and is never written into the archive.
    std::string server = target.server;
    const QUrl url(QString::fromStdString(server));
    if (!url.password().isEmpty())
        server = url.toString(QUrl::RemovePassword).toStdString();
    return {server, static_cast<std::int64_t>(target.noradId), target.station};
}

ArchiveOutbox::ArchiveOutbox(archive::Archive& archive)
    : archive_(archive)
{
}

std::vector<OutboxEntry> ArchiveOutbox::Pending(
    const ShareTarget& target, std::optional<OutboxPosition> after, std::size_t limit)
{
    // An empty position stays empty, which asks for the oldest entries.
    std::optional<archive::SharePosition> from;
    if (after)
        from = archive::SharePosition{after->receivedAtMs, after->id};
    const std::vector<archive::PendingShare> shares
        = Guarded([&] { return archive_.pendingShares(ShareKeyOf(target), from, limit); });
    std::vector<OutboxEntry> entries;
    entries.reserve(shares.size());
    for (const archive::PendingShare& share : shares) {
        OutboxEntry entry;
        entry.id = share.receptionId;
        entry.frame.assign(share.bytes.begin(), share.bytes.end());
        entry.receivedAtMs = share.timeMs;
        entry.openAttemptAtMs = share.attemptMs;
        entries.push_back(std::move(entry));
    }
    return entries;
}

bool ArchiveOutbox::RecordAttempt(
    const ShareTarget& target, ReceptionId id, std::int64_t nowMs, std::int64_t staleBeforeMs)
{
    return Guarded([&] { return archive_.recordShareAttempt(ShareKeyOf(target), id, nowMs, staleBeforeMs); });
}

void ArchiveOutbox::RecordAnswer(const ShareTarget& target, ReceptionId id, const ShareAnswer& answer)
{
    // RecordOf runs inside the guarded call, just before the archive writes.
    Guarded([&] { archive_.recordShareAnswer(ShareKeyOf(target), id, RecordOf(answer)); });
}

OutboxCounts ArchiveOutbox::Counts(const ShareTarget& target)
{
    const archive::ShareCounts counts = Guarded([&] { return archive_.shareCounts(ShareKeyOf(target)); });
    return {static_cast<std::size_t>(counts.pending), static_cast<std::size_t>(counts.untimed)};
}

} // namespace orvex::share
