#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvex::share {

// Why a run ended before every pending frame was sent.
enum class StopKind {
    None, // the queue was emptied
    Settings, // the server refused the settings (a 4xx other than 400) or redirected
    Unreachable, // the server failed or could not be reached, try after try, until the run gave up
    Outbox, // the queue's storage failed
    Cancelled, // the user stopped the run
};

// What a run that the server refused from its first frames on (see ShareSender) asks the user
// to check, in its stop reason.
inline constexpr std::string_view kCheckNoradId = "check the NORAD ID (--norad-id, or the window's Station settings)";

// What a run did, for the end of the command line's run and the window's "Share now".
struct ShareSummary
{
    // Frames the server stored, and frames refused for good, in this run.
    std::size_t shared = 0;
    std::size_t refused = 0;
    // Frames still pending for the target after the run.
    std::size_t leftForLater = 0;
    // Receptions of the station without a reception time, never sent.
    std::size_t untimed = 0;
    // The first refusal of the run: the frame's reception time and the server's reply (or the
    // reason it was not sent).
    std::optional<std::int64_t> firstRefusalAtMs;
    std::string firstRefusalReply;
    StopKind stop = StopKind::None;
    // Says why, when stop is not None.
    std::string stopReason;
};

// Returns the exit status of a run: 0 when every pending frame was sent, 1 when any was refused
// or left for later, or the run stopped.
int ExitStatus(const ShareSummary& summary);

// Returns the lines that end a run, without line ends:
//   the stop reason, when the run stopped;
//   "shared N frames, M refused, K left for later";
//   the first refusal: "first refused frame, received 2026-12-13T09:41:42.093Z: REPLY";
//   "N receptions without a reception time were left out", when there are any.
std::vector<std::string> SummaryLines(const ShareSummary& summary);

// Returns the status line's text during live reception: "shared 12, 3 waiting, 1 refused".
std::string LiveShareStatus(std::size_t shared, std::size_t waiting, std::size_t refused);

// Returns a server's reply fit for one line of a terminal or a window: invalid UTF-8 replaced,
// control characters (escape sequences' ESC among them) and runs of blanks turned into one blank,
// cut after 300 characters with "...". An empty reply gives "(the server gave no reason)".
std::string ReplyExcerpt(std::string_view reply);

} // namespace orvex::share
