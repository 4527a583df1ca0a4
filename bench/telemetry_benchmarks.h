#pragma once

#include "bench/bench_context.h"

namespace orvex::bench {

inline constexpr const char* kOpenTableBenchmark = "open+table/open+TelemetryTable";
inline constexpr const char* kTableBenchmark = "table/TelemetryTable_loaded_capture";

// Registers the telemetry table's benchmarks: opening a capture and building its whole table from
// the same read, as the main window does while the Telemetry window is open, and building the
// table of a capture already open, with the memory it holds.
void RegisterTelemetryBenchmarks(const BenchContext& context);

} // namespace orvex::bench
