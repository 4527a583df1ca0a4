#pragma once

#include "bench/bench_context.h"

namespace orvex::bench {

inline constexpr const char* kOpenTableBenchmark = "open+table/open+TelemetryTable";
inline constexpr const char* kTableBenchmark = "table/TelemetryTable_loaded_capture";

// Registers the telemetry table's benchmarks: opening a capture and building its whole table, as
// the Telemetry window does for a capture not yet opened, and building the table alone with the
// heap memory it holds.
void RegisterTelemetryBenchmarks(const BenchContext& context);

} // namespace orvex::bench
