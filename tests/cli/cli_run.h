#pragma once

#include "cli/cli.h"

#include <sstream>
#include <string>
#include <vector>

namespace orvex::test {

struct CliRun
{
    int status;
    std::string out;
    std::string err;
};

// The line that follows every usage error, written out here as users read it.
inline const std::string kTryHelpLine = "Try 'orvex-decode --help' for more information.\n";

// Runs orvex-decode in this process with the given arguments and collects what it printed.
inline CliRun RunWith(const std::vector<std::string>& args)
{
    std::ostringstream out;
    std::ostringstream err;
    const int status = cli::RunCli(args, out, err);
    return {status, out.str(), err.str()};
}

} // namespace orvex::test
