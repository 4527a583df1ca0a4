#pragma once

#include "decode/capture_data.h"

#include <cstdint>
#include <string>

namespace orvex::bench {

// What every benchmark of a run shares: the capture they all measure and a folder to write in.
struct BenchContext
{
    std::string capturePath;
    std::uint64_t captureBytes = 0;
    // Where the HEX export is written; a fresh folder removed at the end of the run.
    std::string workDir;
};

// Returns the capture read and unescaped once, for the benchmarks that start from a loaded file.
CaptureData& LoadedCapture(const BenchContext& context);

// Returns a byte count in megabytes of 10^6 bytes, the unit of every figure of a run.
double MegabytesOf(std::uint64_t bytes);

} // namespace orvex::bench
