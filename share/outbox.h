#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

namespace orvex::share {

// Where the receptions go and whose they are. The sharing state of a reception is kept for each
// target apart: a frame shared with a test server is still pending for the real one.
struct ShareTarget
{
    // The telemetry address as the user gave it ("https://db.satnogs.org/api/telemetry/").
    std::string server;
    // The satellite's NORAD catalogue number, as the user gave it.
    std::uint32_t noradId = 0;
    // The station's call sign: only its own receptions are shared.
    std::string station;

    bool operator==(const ShareTarget&) const = default;
};

using ReceptionId = std::int64_t;

// One reception of the station waiting to be shared with a target.
struct OutboxEntry
{
    ReceptionId id = 0;
    // The unescaped frame bytes.
    std::vector<std::uint8_t> frame;
    // The station's own reception time, milliseconds since 1970-01-01 00:00:00 UTC.
    std::int64_t receivedAtMs = 0;
    // When an attempt was recorded (RecordAttempt) that has had no answer recorded since: a
    // sender is waiting for the server, or one stopped without an answer (a crash, a kill -9,
    // a power cut), and the server may or may not have stored the frame.
    std::optional<std::int64_t> openAttemptAtMs;

    bool operator==(const OutboxEntry&) const = default;
};

// The place of an entry in the order of sending: reception time, then id.
struct OutboxPosition
{
    std::int64_t receivedAtMs = 0;
    ReceptionId id = 0;
};

// The server stored the frame (201) at this time.
struct SentAnswer
{
    std::int64_t atMs = 0;
};

// The frame is refused for good: the server answered 400 (reply is its answer), or the frame
// failed the checks made before sending (reply says why). It is never sent again.
struct RefusedAnswer
{
    std::string reply;
};

// The frame is still to be sent: the server failed (5xx), did not answer in time or could not
// be reached, the settings were refused, or the run was cancelled.
struct PendingAnswer
{
};

using ShareAnswer = std::variant<SentAnswer, RefusedAnswer, PendingAnswer>;

struct OutboxCounts
{
    // Receptions of the station with a reception time that are neither sent nor refused for the
    // target, those with an open attempt included.
    std::size_t pending = 0;
    // Receptions of the station without a reception time: they are never sent.
    std::size_t untimed = 0;
};

// A failure of the storage behind an outbox (a full disk, a database server gone). The message
// says what failed and where, without secrets (a password in a database address is masked).
class OutboxError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// The queue of receptions a station has to share with a target, kept with the receptions so that
// a run that stops at any point (a kill -9 included) leaves no doubt but about the one frame
// whose answer had not come back.
//
// The server keeps every POST it gets and has no key to drop a repeat. So a sender
//  1. takes the oldest pending entry (Pending);
//  2. records the attempt, durably, before the POST (RecordAttempt); when that fails, it does
//     not send;
//  3. POSTs the frame;
//  4. records the answer, durably, right after it (RecordAnswer).
// An answered frame is then never sent again, and only a frame between 2 and 4 when the sender
// stops can be sent once more by the next run. While an attempt is open, other senders leave
// the entry alone (see RecordAttempt), so that two senders of one station (the window and a
// command line run) never send the same frame each.
//
// Every method is one transaction: it either happens whole and durably (committed to disk,
// or to the database server) before it returns, or throws OutboxError and changes nothing.
// Receptions without a reception time, and those of other stations, are never entries.
class Outbox
{
public:
    virtual ~Outbox() = default;

    // Returns up to limit entries of the target's station that are neither sent nor refused for
    // the target, in the order of sending (reception time, then id), starting after the given
    // position or from the oldest. Entries with an open attempt are included, with its time.
    virtual std::vector<OutboxEntry> Pending(
        const ShareTarget& target, std::optional<OutboxPosition> after, std::size_t limit)
        = 0;

    // Records an attempt to send the entry at nowMs and returns true, when the entry is still
    // pending for the target and has no open attempt recorded after staleBeforeMs (one recorded
    // then or before is taken to be a sender's that stopped without an answer). Returns false, and
    // records nothing, otherwise (also for an id that is no entry of the target's station): the
    // entry is not to be sent now. The check and the write are one atomic step, also between
    // processes (in SQL, one UPDATE ... WHERE).
    virtual bool RecordAttempt(
        const ShareTarget& target, ReceptionId id, std::int64_t nowMs, std::int64_t staleBeforeMs)
        = 0;

    // Records the answer for the entry and closes its open attempt, if it has one. SentAnswer and
    // RefusedAnswer are final: the entry leaves the queue, and an entry that has a final answer
    // already keeps it. PendingAnswer keeps the entry in the queue with no open attempt. An id
    // that is no entry of the target's station is left alone.
    virtual void RecordAnswer(const ShareTarget& target, ReceptionId id, const ShareAnswer& answer) = 0;

    // Counts the target's pending entries and the station's receptions without a time.
    virtual OutboxCounts Counts(const ShareTarget& target) = 0;
};

} // namespace orvex::share
