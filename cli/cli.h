#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace orvex::cli {

// Runs orvex-decode with the arguments that follow the program name, writing the decoded
// capture to out and messages to err. Returns the exit status: 0 done, 1 the capture could not
// be decoded or exported or out could not be written, 2 bad usage. Every write to out is
// checked: at the first that fails RunCli stops and says why on err, except for a closed pipe
// (EPIPE), which ends it quietly. Give out an FdOutputBuffer for the reason to be known.
int RunCli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

} // namespace orvex::cli
