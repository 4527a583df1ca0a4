#pragma once

#include "cli/options.h"

#include <ostream>

namespace orvex::cli {

// Runs --connect or --follow on a Qt event loop until SIGINT or SIGTERM: prints the header and
// count lines when the first satellite frame has come, then each satellite frame as it arrives,
// in the blocks the file decoding prints; states and notices go to err, once per change.
// Returns 0 when stopped by a signal, 1 when the log, the followed file or the output failed.
int RunLive(const Options& options, std::ostream& out, std::ostream& err);

} // namespace orvex::cli
