#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace orvex::cli {

// What follows every usage error, as git and coreutils say it: the whole help would bury the
// message.
inline constexpr const char* kTryHelp = "Try 'orvex-decode --help' for more information.";

// Says on err what is wrong with the command line, one problem a line, then kTryHelp; returns
// kExitUsage.
int UsageError(std::ostream& err, const std::string& problem);
int UsageError(std::ostream& err, const std::vector<std::string>& problems);

} // namespace orvex::cli
