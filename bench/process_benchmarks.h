#pragma once

#include "bench/bench_context.h"
#include "bench/process_launcher.h"

namespace orvex::bench {

// Registers the whole-process runs of orvex-decode on the capture: every frame to /dev/null, and
// --frame 1 (load only). Each reports the peak resident memory of the process.
void RegisterProcessBenchmarks(const BenchContext& context, ProcessLauncher& launcher);

} // namespace orvex::bench
