#pragma once

#include "bench/bench_context.h"

#include <string_view>

namespace orvex::bench {

// The name of the benchmark that every other one is compared with.
inline constexpr const char* kLimitBenchmark = "limit/read+memchr";

// Registers the in-process benchmarks: the read limit, opening, stepping through every frame
// with calcula, and the HEX export of every frame.
void RegisterCoreBenchmarks(const BenchContext& context);

} // namespace orvex::bench
