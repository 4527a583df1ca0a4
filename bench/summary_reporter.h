#pragma once

#include "bench/bench_context.h"

#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace orvex::bench {

// Names of the statistics over repetitions (--benchmark_repetitions) that the summary reads.
inline constexpr const char* kFastest = "min";
inline constexpr const char* kHighest = "max";

// Adds the two statistics to a benchmark.
void AddSummaryStatistics(benchmark::internal::Benchmark* benchmark);

// Registers an in-process benchmark of the capture, timed in milliseconds of real time, with the
// summary's statistics.
void RegisterCaptureBenchmark(
    const char* name, void (*function)(benchmark::State&, const BenchContext&), const BenchContext& context);

// Reports one pass over the whole capture per iteration, for the speed in MB/s.
void SetCaptureBytes(benchmark::State& state, const BenchContext& context);
// Reports the frames of a pass and, for the summary's per-frame column, the time each took.
void SetFrameCounters(benchmark::State& state, std::size_t frames);
// Reports the peak memory of peakBytes, in MB and as a multiple of the capture's size, for the
// summary's memory column.
void SetPeakCounters(benchmark::State& state, const BenchContext& context, std::uint64_t peakBytes);

// Prints Google Benchmark's usual table, then a summary of the run: for every benchmark its time
// per pass over the capture, its speed in MB/s, its time as a multiple of the read limit's, and
// the per-frame time and peak memory where the benchmark reports them.
class SummaryReporter : public benchmark::ConsoleReporter
{
public:
    explicit SummaryReporter(const BenchContext& context);

    void ReportRuns(const std::vector<Run>& runs) override;
    void Finalize() override;

private:
    struct Row
    {
        std::string name;
        double seconds = 0;
        double perFrameSeconds = 0;
        double peakMegabytes = 0;
        double peakTimesFile = 0;
        std::string error;
    };

    Row& rowFor(const std::string& name);
    const Row* findRow(const char* name) const;
    void printGoals(double limitSeconds) const;

    const BenchContext& context_;
    std::vector<Row> rows_;
};

} // namespace orvex::bench
