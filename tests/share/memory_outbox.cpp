/*
 * Holds receptions by id and, in a second map, the sharing answers by target and id, so one
 * reception can be sent to one target and still pend for another. Receptions enter through add. A
 * sender then pages with Pending, claims an entry with RecordAttempt and closes it with
 * RecordAnswer. An answer row is created on the first write; until then reads yield a default,
 * pending Answer. The overridden methods call failIf before touching either map, so a simulated
 * failure leaves the state as it was.
 */
#include "tests/share/memory_outbox.h"

#include <algorithm>
#include <tuple>

namespace orvex::test {

using share::OutboxEntry;
using share::ReceptionId;
using share::ShareTarget;

ReceptionId MemoryOutbox::add(
    const std::string& station, std::vector<std::uint8_t> frame, std::optional<std::int64_t> receivedAtMs)
{
    // Ids start at 1 and go one above the highest, which leaves 0 free as idOfFrame's "not found".
    const ReceptionId id = receptions_.empty() ? 1 : receptions_.rbegin()->first + 1;
    receptions_[id] = {station, std::move(frame), receivedAtMs};
    return id;
}

MemoryOutbox::Answer MemoryOutbox::answer(const ShareTarget& target, ReceptionId id) const
{
    const auto found = answers_.find({TargetKey(target), id});
    return found == answers_.end() ? Answer{} : found->second;
}

ReceptionId MemoryOutbox::idOfFrame(const std::vector<std::uint8_t>& frame) const
{
    for (const auto& [id, reception] : receptions_) {
        if (reception.frame == frame)
            return id;
    }
    return 0;
}

void MemoryOutbox::failFrom(std::string method, std::string message)
{
    failingMethod_ = std::move(method);
    failure_ = std::move(message);
}

std::string MemoryOutbox::TargetKey(const ShareTarget& target)
{
    // The newlines keep the fields apart: without them server "a1" with number 2 and server "a"
    // with 12 would give the same key.
    return target.server + '\n' + std::to_string(target.noradId) + '\n' + target.station;
}

void MemoryOutbox::failIf(const char* method) const
{
    if (failingMethod_ == method)
        throw share::OutboxError(failure_);
}

const MemoryOutbox::Reception* MemoryOutbox::find(const ShareTarget& target, ReceptionId id) const
{
    const auto found = receptions_.find(id);
    if (found == receptions_.end() || found->second.station != target.station || !found->second.receivedAtMs)
        return nullptr;
    return &found->second;
}

std::vector<OutboxEntry> MemoryOutbox::Pending(
    const ShareTarget& target, std::optional<share::OutboxPosition> after, std::size_t limit)
{
    failIf("Pending");
    std::vector<OutboxEntry> entries;
    for (const auto& [id, reception] : receptions_) {
        if (!find(target, id))
            continue;
        const Answer state = answer(target, id);
        if (state.state != Shared::Pending)
            continue;
        // Strictly after the position by time, then id: after {1000, 1}, the entry {1000, 2} still
        // comes.
        if (after && std::tie(*reception.receivedAtMs, id) <= std::tie(after->receivedAtMs, after->id))
            continue;
        entries.push_back({id, reception.frame, *reception.receivedAtMs, state.openAttemptAtMs});
    }
    // The map runs in id order, not time order, so sort before cutting to the limit; otherwise a
    // page could miss older entries.
    std::sort(entries.begin(), entries.end(), [](const OutboxEntry& a, const OutboxEntry& b) {
        return std::tie(a.receivedAtMs, a.id) < std::tie(b.receivedAtMs, b.id);
    });
    if (entries.size() > limit)
        entries.resize(limit);
    return entries;
}

bool MemoryOutbox::RecordAttempt(
    const ShareTarget& target, ReceptionId id, std::int64_t nowMs, std::int64_t staleBeforeMs)
{
    failIf("RecordAttempt");
    if (!find(target, id))
        return false;
    Answer& state = answers_[{TargetKey(target), id}];
    // An open attempt at 5000 blocks while staleBeforeMs is 4999 and gives way at 5000.
    if (state.state != Shared::Pending || (state.openAttemptAtMs && *state.openAttemptAtMs > staleBeforeMs))
        return false;
    state.openAttemptAtMs = nowMs;
    ++state.attempts;
    return true;
}

void MemoryOutbox::RecordAnswer(const ShareTarget& target, ReceptionId id, const share::ShareAnswer& answer)
{
    failIf("RecordAnswer");
    if (!find(target, id))
        return;
    Answer& state = answers_[{TargetKey(target), id}];
    // Done before the type of answer is looked at: a PendingAnswer matches neither branch below,
    // so closing the attempt is its whole effect.
    state.openAttemptAtMs.reset();
    if (state.state != Shared::Pending)
        return;
    if (const auto* sent = std::get_if<share::SentAnswer>(&answer)) {
        state.state = Shared::Sent;
        state.sentAtMs = sent->atMs;
    } else if (const auto* refused = std::get_if<share::RefusedAnswer>(&answer)) {
        state.state = Shared::Refused;
        state.reply = refused->reply;
    }
}

share::OutboxCounts MemoryOutbox::Counts(const ShareTarget& target)
{
    failIf("Counts");
    share::OutboxCounts counts;
    for (const auto& [id, reception] : receptions_) {
        if (reception.station != target.station)
            continue;
        if (!reception.receivedAtMs)
            ++counts.untimed;
        else if (answer(target, id).state == Shared::Pending)
            ++counts.pending;
    }
    return counts;
}

} // namespace orvex::test
