#pragma once

#include "bench/bench_context.h"

#include <string_view>

namespace orvex::bench {

// The benchmark that every other one is compared with.
inline constexpr const char* kLimitBenchmark = "limit/read+memchr";
inline constexpr const char* kOpenBenchmark = "open/ReadCaptureFile_to_first_frame";
inline constexpr const char* kStepBenchmark = "step/decode_every_frame";
inline constexpr const char* kWindowStepBenchmark = "step/window_step_every_frame";
inline constexpr const char* kExportBenchmark = "export/ExportHexFile_all_frames";

// Registers the in-process benchmarks: the read limit, opening to the first frame shown,
// stepping through every frame with DecodeSelectedFrame, and the HEX export of every frame.
void RegisterCoreBenchmarks(const BenchContext& context);

} // namespace orvex::bench
