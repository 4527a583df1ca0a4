#pragma once

#include "bench/bench_context.h"
#include "bench/process_launcher.h"

namespace orvex::bench {

inline constexpr const char* kDecodeAllBenchmark = "process/orvex-decode_FILE";
inline constexpr const char* kDecodeFirstBenchmark = "process/orvex-decode_--frame_1_FILE";
inline constexpr const char* kCsvObcBenchmark = "process/orvex-decode_--csv_obc_FILE";
inline constexpr const char* kJsonBenchmark = "process/orvex-decode_--json_FILE";

// Registers the whole-process runs of orvex-decode on the capture: every frame to /dev/null,
// --frame 1 (load only), and the telemetry exports --csv obc and --json to /dev/null. Each reports the peak resident memory of the process.
void RegisterProcessBenchmarks(const BenchContext& context, ProcessLauncher& launcher);

} // namespace orvex::bench
