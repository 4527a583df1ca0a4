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

// Runs orvex-decode in this process with the given arguments and collects what it printed.
inline CliRun RunWith(const std::vector<std::string>& args)
{
    std::ostringstream out;
    std::ostringstream err;
    const int status = cli::RunCli(args, out, err);
    return {status, out.str(), err.str()};
}

} // namespace orvex::test
