#pragma once

#include "cli/checked_output.h"
#include "cli/options.h"

#include <ostream>

namespace orvex::cli {

// Runs --connect or --follow on a Qt event loop until SIGINT or SIGTERM: prints the header and
// count lines when the first satellite frame has come, then each satellite frame as it arrives,
// in the blocks the file decoding prints; states and notices go to err, once per change.
// Returns 0 when stopped by SIGINT or SIGTERM, 1 when the log or the followed file cannot be
// opened or the output cannot be written ("cannot write the output: <reason>" on err, nothing
// for a closed pipe); the log is flushed and closed on every way out.
// Without a call sign (neither --station nor the station settings give one) the frames are not
// archived, and err says so once. Returns 2, before anything starts, when the sharing settings or
// the stored call sign cannot be used.
int RunLive(const Options& options, CheckedOutput& out, std::ostream& err);

inline constexpr const char* kNotArchivedWithoutCallSign
    = "no call sign: the frames are not archived; give --station or set it in the window's Station settings";

} // namespace orvex::cli
