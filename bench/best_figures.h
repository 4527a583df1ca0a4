#pragma once

// For the benchmark programs that time their runs themselves and print goals from the best
// figures: the figures kept, and their benchmarks registered with manual times in milliseconds.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <string>

namespace orvex::bench {

using Clock = std::chrono::steady_clock;

// The best figure of each benchmark over its repetitions, by the name it is printed under.
inline std::map<std::string, double> best;

// Keeps value under name unless a greater one is kept there.
inline void Keep(const std::string& name, double value)
{
    double& kept = best[name];
    kept = std::max(kept, value);
}

// The seconds from start until now.
inline double Seconds(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Registers a benchmark that sets its own iteration times; they are reported in milliseconds.
template <typename Function> benchmark::internal::Benchmark* RegisterTimed(const char* name, Function function)
{
    return benchmark::RegisterBenchmark(name, function)->UseManualTime()->Unit(benchmark::kMillisecond);
}

// The same for a benchmark that runs once: one that writes a whole archive.
template <typename Function> benchmark::internal::Benchmark* RegisterTimedOnce(const char* name, Function function)
{
    return RegisterTimed(name, function)->Iterations(1);
}

} // namespace orvex::bench
