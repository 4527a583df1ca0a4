#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace orvex::cli {

// Runs orvex-decode with the arguments that follow the program name, writing the decoded
// capture to out and messages to err. Returns the exit status: 0 done, 1 the capture could not
// be decoded or exported, 2 bad usage.
int RunCli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

} // namespace orvex::cli
