/*
 * Gathers the figures of a Google Benchmark run and prints a summary and a list of goals after the
 * usual table. The helpers attach statistics and counters to the benchmarks; ReportRuns finds them
 * again by name and folds them into one row per benchmark, and Finalize prints the rows. A counter
 * or statistic renamed on one side must be renamed on the other. The times are compared with the
 * read-limit benchmark, which has to be in the same run. The reporter keeps a reference to the
 * context, so the context must outlive it.
 */
#include "bench/summary_reporter.h"

#include "bench/core_benchmarks.h"
#include "bench/process_benchmarks.h"
#include "bench/telemetry_benchmarks.h"

#include <algorithm>
#include <cstdio>
#include <unistd.h>

namespace orvex::bench {

namespace {

// Benchmarks set only the counters that apply to them, so a missing one yields the fallback
// instead of an error.
double CounterOr(const benchmark::BenchmarkReporter::Run& run, const char* name, double otherwise)
{
    const auto counter = run.counters.find(name);
    return counter == run.counters.end() ? otherwise : counter->second.value;
}

} // namespace

void AddSummaryStatistics(benchmark::internal::Benchmark* benchmark)
{
    // Google Benchmark applies each function to the times and to every counter over the
    // repetitions, so the "max" result also carries the highest peak_MB. The functions need at
    // least one value, as they dereference the element found.
    benchmark->ComputeStatistics(
        kFastest, [](const std::vector<double>& values) { return *std::min_element(values.begin(), values.end()); });
    benchmark->ComputeStatistics(
        kHighest, [](const std::vector<double>& values) { return *std::max_element(values.begin(), values.end()); });
}

void RegisterCaptureBenchmark(
    const char* name, void (*function)(benchmark::State&, const BenchContext&), const BenchContext& context)
{
    auto* registered = benchmark::RegisterBenchmark(name, function, context);
    registered->Unit(benchmark::kMillisecond)->UseRealTime();
    AddSummaryStatistics(registered);
}

void SetCaptureBytes(benchmark::State& state, const BenchContext& context)
{
    // The library divides this total by the time: 5 iterations over a 100 MB capture count as 500
    // MB.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * context.captureBytes));
}

void SetFrameCounters(benchmark::State& state, std::size_t frames)
{
    state.counters["frames"] = static_cast<double>(frames);
    // The rate flag multiplies by the iterations and divides by the time, and kInvert turns the
    // result over: 1,000 frames in each of 10 iterations taking 2 s are 5,000 frames/s, stored as
    // 0.0002 s per frame.
    state.counters["per_frame"] = benchmark::Counter(static_cast<double>(frames),
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void SetPeakCounters(benchmark::State& state, const BenchContext& context, std::uint64_t peakBytes)
{
    state.counters["peak_MB"] = MegabytesOf(peakBytes);
    // A peak of 50 MB on a 100 MB capture gives 0.5, the scale that the peak goals use for their
    // bounds.
    state.counters["peak_x_file"] = static_cast<double>(peakBytes) / static_cast<double>(context.captureBytes);
}

// Colours only on a terminal, so that a saved run reads cleanly.
SummaryReporter::SummaryReporter(const BenchContext& context)
    : ConsoleReporter(::isatty(STDOUT_FILENO) ? OO_ColorTabular : OO_Tabular)
    , context_(context)
{
}

void SummaryReporter::ReportRuns(const std::vector<Run>& runs)
{
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
        // With repetitions the summary shows the fastest one (other programs on the machine only
        // ever slow a run down) and the highest peak memory.
        const bool fastest = run.run_type == Run::RT_Aggregate && run.aggregate_name == kFastest;
        const bool highest = run.run_type == Run::RT_Aggregate && run.aggregate_name == kHighest;
        // Other aggregates, such as the mean and the deviation, would overwrite the row with
        // figures the summary does not show.
        if (run.run_type == Run::RT_Aggregate && !fastest && !highest)
            continue;
        // The function name comes without suffixes such as the one for real time, so it equals the
        // name given at registration, and all repetitions and aggregates share one row.
        Row& row = rowFor(run.run_name.function_name);
        // Only the memory figures are taken from the maximum; its times are those of the slowest
        // repetition.
        if (highest) {
            row.peakMegabytes = CounterOr(run, "peak_MB", 0);
            row.peakTimesFile = CounterOr(run, "peak_x_file", 0);
            continue;
        }
        row.error = run.error_occurred ? run.error_message : std::string();
        // The accumulated time covers all iterations: 3 s over 6 iterations is 0.5 s a pass. With
        // no iterations the division is skipped and the row keeps its earlier value.
        if (run.iterations > 0)
            row.seconds = run.real_accumulated_time / static_cast<double>(run.iterations);
        row.perFrameSeconds = CounterOr(run, "per_frame", 0);
        // The minimum would bring the lowest peak, so only a plain run sets the memory here.
        // Without repetitions that run is the sole source of the row.
        if (!fastest) {
            row.peakMegabytes = CounterOr(run, "peak_MB", 0);
            row.peakTimesFile = CounterOr(run, "peak_x_file", 0);
        }
    }
}

// Finds the row or appends one, so the summary lists benchmarks in the order they first report.
// The reference holds only until the next new row, since growing the vector can move them all.
SummaryReporter::Row& SummaryReporter::rowFor(const std::string& name)
{
    for (Row& row : rows_) {
        if (row.name == name)
            return row;
    }
    Row row;
    row.name = name;
    rows_.push_back(row);
    return rows_.back();
}

void SummaryReporter::Finalize()
{
    ConsoleReporter::Finalize();
    // The limit is looked up in a pass of its own because every printed row needs it, wherever its
    // benchmark stands in the order. It stays 0 if that benchmark did not run.
    double limitSeconds = 0;
    for (const Row& row : rows_) {
        if (row.name.starts_with(kLimitBenchmark))
            limitSeconds = row.seconds;
    }
    const double megabytes = MegabytesOf(context_.captureBytes);
    std::printf("\nSummary: %s, %.1f MB, page cache warm\n", context_.capturePath.c_str(), megabytes);
    std::printf("%-40s %11s %9s %9s %12s %s\n", "benchmark", "ms/pass", "MB/s", "x limit", "us/frame", "peak memory");
    for (const Row& row : rows_) {
        if (!row.error.empty()) {
            std::printf("%-40s failed: %s\n", row.name.c_str(), row.error.c_str());
            continue;
        }
        // For a 100 MB capture, 0.5 s a pass prints as 500.0 ms and 200.0 MB/s; with a limit of
        // 0.05 s the next column shows 10.00.
        std::printf("%-40s %11.1f %9.1f", row.name.c_str(), row.seconds * 1e3, megabytes / row.seconds);
        if (limitSeconds > 0)
            std::printf(" %9.2f", row.seconds / limitSeconds);
        else
            std::printf(" %9s", "-");
        if (row.perFrameSeconds > 0)
            std::printf(" %12.3f", row.perFrameSeconds * 1e6);
        else
            std::printf(" %12s", "");
        if (row.peakMegabytes > 0)
            std::printf(" %.1f MB (%.2f x file)", row.peakMegabytes, row.peakTimesFile);
        std::printf("\n");
    }
    printGoals(limitSeconds);
    std::fflush(stdout);
}

// Failed rows are passed over, so a goal whose benchmark failed is reported as not measured rather
// than judged on a time of 0.
const SummaryReporter::Row* SummaryReporter::findRow(const char* name) const
{
    for (const Row& row : rows_) {
        if (row.name == name && row.error.empty())
            return &row;
    }
    return nullptr;
}

void SummaryReporter::printGoals(double limitSeconds) const
{
    enum class Measure { TimesLimit, PeakTimesFile };
    struct Goal
    {
        // The text is what gets printed, while the benchmark name must equal a row's name exactly
        // for the goal to find its figures.
        const char* text;
        const char* benchmark;
        Measure measure;
        double bound; // at most
        const char* unit;
    };
    // Every goal is a ratio to a yardstick of the same run (the read limit, or the file's size):
    // figures in MB/s or microseconds hold only for the machine that made them.
    static constexpr Goal kGoals[] = {
        {"--frame 1 within 2 x the limit", kDecodeFirstBenchmark, Measure::TimesLimit, 2, "x limit"},
        {"--frame 1 peak at most 0.5 x the file", kDecodeFirstBenchmark, Measure::PeakTimesFile, 0.5, "x file"},
        {"opening to the first frame within 3 x", kOpenBenchmark, Measure::TimesLimit, 3, "x limit"},
        {"full decode within 10 x the limit", kDecodeAllBenchmark, Measure::TimesLimit, 10, "x limit"},
        {"full decode peak at most 0.5 x the file", kDecodeAllBenchmark, Measure::PeakTimesFile, 0.5, "x file"},
        {"--csv obc within 8 x the limit", kCsvObcBenchmark, Measure::TimesLimit, 8, "x limit"},
        {"--csv obc peak at most 0.5 x the file", kCsvObcBenchmark, Measure::PeakTimesFile, 0.5, "x file"},
        {"--json within 10 x the limit", kJsonBenchmark, Measure::TimesLimit, 10, "x limit"},
        {"--json peak at most 0.5 x the file", kJsonBenchmark, Measure::PeakTimesFile, 0.5, "x file"},
        {"opening + table within 3 x the limit", kOpenTableBenchmark, Measure::TimesLimit, 3, "x limit"},
        {"decoding every frame within 9 x", kStepBenchmark, Measure::TimesLimit, 9, "x limit"},
        {"telemetry table at most 1 x the file", kTableBenchmark, Measure::PeakTimesFile, 1, "x file"},
    };
    std::printf("\nGoals\n");
    for (const Goal& goal : kGoals) {
        const Row* row = findRow(goal.benchmark);
        // Without a limit time every goal prints as not measured, the memory goals included.
        if (row == nullptr || limitSeconds <= 0) {
            std::printf("%-40s not measured\n", goal.text);
            continue;
        }
        double value = 0;
        switch (goal.measure) {
        case Measure::TimesLimit:
            value = row->seconds / limitSeconds;
            break;
        case Measure::PeakTimesFile:
            value = row->peakTimesFile;
            break;
        }
        // The bound itself still passes: 0.5 s against a limit of 0.05 s is 10, which meets a goal
        // of 10, while 0.51 s gives 10.2 and misses it.
        const bool met = value <= goal.bound;
        std::printf("%-40s %9.2f %-9s %s\n", goal.text, value, goal.unit, met ? "met" : "MISSED");
    }
}

} // namespace orvex::bench
