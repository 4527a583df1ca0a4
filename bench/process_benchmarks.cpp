/*
 * Times whole runs of the decoder program on the capture, one child process per iteration.
 * Registration stores the argument list, the context and a pointer to the launcher; Google
 * Benchmark hands them to RunDecoder later, so the launcher must outlive the benchmark run. The
 * figures go out as the shared byte and peak counters, which the summary reads by name.
 */
#include "bench/process_benchmarks.h"

#include "bench/summary_reporter.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>
#include <vector>

namespace orvex::bench {

namespace {

void RunDecoder(benchmark::State& state, const BenchContext& context, ProcessLauncher* launcher,
    const std::vector<std::string>& argv)
{
    std::uint64_t peak = 0;
    for (auto _ : state) {
        const ProcessRun run = launcher->run(argv);
        if (!run.ok) {
            // A failed run ends the benchmark here, before the counters are set, so it reports its
            // error and no figures.
            state.SkipWithError(run.error.c_str());
            return;
        }
        // Keeps the highest peak of the iterations: runs of 40, 42 and 41 MB report 42.
        peak = std::max(peak, run.peakBytes);
    }
    SetCaptureBytes(state, context);
    SetPeakCounters(state, context, peak);
}

void RegisterDecoderRun(
    const char* name, const BenchContext& context, ProcessLauncher& launcher, std::vector<std::string> argv)
{
    auto* registered = benchmark::RegisterBenchmark(name, RunDecoder, context, &launcher, std::move(argv));
    // A whole decode takes about a second: run it a few times to even out the noise.
    registered->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
    AddSummaryStatistics(registered);
}

} // namespace

void RegisterProcessBenchmarks(const BenchContext& context, ProcessLauncher& launcher)
{
    // orvex-decode is built next to this program.
    const std::string decoder = ORVEX_DECODE_PATH;
    RegisterDecoderRun(kDecodeAllBenchmark, context, launcher, {decoder, context.capturePath});
    RegisterDecoderRun(kDecodeFirstBenchmark, context, launcher, {decoder, "--frame", "1", context.capturePath});
    RegisterDecoderRun(kCsvObcBenchmark, context, launcher, {decoder, "--csv", "obc", context.capturePath});
    RegisterDecoderRun(kJsonBenchmark, context, launcher, {decoder, "--json", context.capturePath});
}

} // namespace orvex::bench
