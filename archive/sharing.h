#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace orvex::archive {

// The state of sharing a station's receptions with a telemetry server. It is kept for each
// reception, server and NORAD ID apart: a frame sent to a test server is still pending for the
// real one. Only the station's own receptions with a reception time take part.

// Whose receptions go where.
struct ShareKey
{
    std::string server; // the telemetry address as the user gave it
    std::int64_t noradId = 0;
    std::string station; // the call sign the receptions are filed under
};

// As stored: 0, 1 and 2.
enum class ShareState {
    Pending = 0, // not sent yet, or sent without an answer that was recorded
    Sent = 1, // the server stored it (final)
    Refused = 2, // the server, or the checks before sending, refused it for good (final)
};

// A reception waiting to be shared.
struct PendingShare
{
    std::int64_t receptionId = 0;
    std::string bytes; // the unescaped frame
    std::int64_t timeMs = 0; // the station's own reception time
    // When an attempt to send it was recorded that has no answer recorded since.
    std::optional<std::int64_t> attemptMs;
};

// The place of a reception in the order of sharing: its time, then its id.
struct SharePosition
{
    std::int64_t timeMs = 0;
    std::int64_t receptionId = 0;
};

// What is recorded for one reception and key.
struct ShareRecord
{
    ShareState state = ShareState::Pending;
    std::optional<std::int64_t> attemptMs; // an open attempt (Pending only)
    std::optional<std::int64_t> answeredMs; // when it was sent or refused
    std::string reply; // why it was refused
};

struct ShareCounts
{
    std::uint64_t pending = 0; // timed receptions of the station neither sent nor refused
    std::uint64_t untimed = 0; // receptions of the station without a time: never shared
};

} // namespace orvex::archive
