#pragma once

namespace orvex::cli {

// What every mode of orvex-decode exits with, and how its messages begin.
inline constexpr int kExitOk = 0;
inline constexpr int kExitFailure = 1; // a file, an output, the archive or the server failed
inline constexpr int kExitUsage = 2; // the command line itself is wrong
inline constexpr const char* kProgram = "orvex-decode: ";

} // namespace orvex::cli
