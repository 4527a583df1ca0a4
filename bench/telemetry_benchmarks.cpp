#include "bench/telemetry_benchmarks.h"

#include "bench/summary_reporter.h"

#include "decode/capture_reader.h"
#include "decode/errors.h"
#include "decode/huge_page_allocator.h"
#include "decode/telemetry_table.h"
#include "decode/unescape.h"

#include <benchmark/benchmark.h>

#include <malloc.h>
#include <memory>

namespace orvex::bench {

namespace {

// Bytes the program holds on its heap, small blocks and mapped ones alike, and in the big
// arrays mapped of their own (reserved room counts whole, written or not).
std::uint64_t HeapBytes()
{
    // mallinfo2 has size_t fields; the int fields of the older mallinfo wrap on heaps of several
    // gigabytes.
    const struct mallinfo2 info = ::mallinfo2();
    return info.uordblks + info.hblkhd + LargeBytesMapped();
}

void OpenAndBuildTable(benchmark::State& state, const BenchContext& context)
{
    std::size_t frames = 0;
    for (auto _ : state) {
        auto data = std::make_unique<CaptureData>();
        data->startFolder = context.workDir;
        try {
            ReadCaptureFile(context.capturePath, *data);
        } catch (const CaptureError& error) {
            state.SkipWithError(error.what());
            return;
        }
        UnescapeFrames(*data);
        auto table = std::make_unique<TelemetryTable>(*data);
        frames = table->frameCount();
        benchmark::DoNotOptimize(table->obc().frames.data());
        // Giving the memory back is not part of opening.
        state.PauseTiming();
        table.reset();
        data.reset();
        state.ResumeTiming();
    }
    SetCaptureBytes(state, context);
    state.counters["frames"] = static_cast<double>(frames);
}

void BuildTable(benchmark::State& state, const BenchContext& context)
{
    const CaptureData& data = LoadedCapture(context);
    std::uint64_t tableBytes = 0;
    for (auto _ : state) {
        const std::uint64_t before = HeapBytes();
        auto table = std::make_unique<TelemetryTable>(data);
        tableBytes = HeapBytes() - before;
        benchmark::DoNotOptimize(table->obc().frames.data());
        state.PauseTiming();
        table.reset();
        state.ResumeTiming();
    }
    SetCaptureBytes(state, context);
    SetFrameCounters(state, data.frameCount);
    // Shown in the summary's memory column: what the table adds, not a process's peak.
    SetPeakCounters(state, context, tableBytes);
}

} // namespace

void RegisterTelemetryBenchmarks(const BenchContext& context)
{
    RegisterCaptureBenchmark(kOpenTableBenchmark, OpenAndBuildTable, context);
    RegisterCaptureBenchmark(kTableBenchmark, BuildTable, context);
}

} // namespace orvex::bench
