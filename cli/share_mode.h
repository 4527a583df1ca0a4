#pragma once

#include "cli/checked_output.h"
#include "cli/options.h"
#include "share/share_settings.h"

#include <optional>
#include <ostream>

namespace orvex::cli {

// The settings --share uses: its options over the station settings, which it never writes.
// Nothing when one is missing or cannot be used: each reason is then on err, one line each
// ("orvex-decode: no NORAD ID: give --norad-id or set it in the window's Station settings"), as
// a usage error says it.
std::optional<share::ShareSettings> SharingSettingsOf(const Options& options, std::ostream& err);

// --share without --connect or --follow: imports the FILEs as --import does, then sends every
// pending reception of the station, oldest first, and ends with the summary on err ("shared N
// frames, M refused, K left for later"). --dry-run writes to out the form of each frame it would
// send, one line each, and sends and marks nothing. Returns 2 when a setting is missing (nothing
// imported or sent), 1 when a frame was refused or left for later, the run stopped, a FILE could
// not be read or the archive failed, 0 otherwise. SIGINT and SIGTERM end a run as a Cancel does.
int RunShare(const Options& options, CheckedOutput& out, std::ostream& err);

} // namespace orvex::cli
