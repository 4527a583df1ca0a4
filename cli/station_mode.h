#pragma once

#include "cli/checked_output.h"
#include "cli/options.h"

#include <ostream>
#include <string>
#include <vector>

namespace orvex::cli {

// Runs a mode of the station (Options::stationMode) and returns the exit status. Two builds of it exist: the library's runs the
// mode in this process; orvex-decode's starts the station program with the same arguments, so
// that decoding a capture never pays for loading the station's libraries.
int RunStationMode(const Options& options, const std::vector<std::string>& args, CheckedOutput& out,
    std::ostream& err);

} // namespace orvex::cli
