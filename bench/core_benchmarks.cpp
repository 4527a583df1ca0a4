// In-process benchmarks: the read limit, opening a capture, stepping through its frames and
// the HEX export, each over the whole capture per iteration.
#include "bench/core_benchmarks.h"

#include "bench/summary_reporter.h"

#include "decode/capture_reader.h"
#include "decode/errors.h"
#include "decode/file_descriptor.h"
#include "decode/hex_export.h"
#include "decode/telemetry.h"
#include "decode/unescape.h"

#include <benchmark/benchmark.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <unistd.h>

namespace orvex::bench {

namespace {

// The block size of the limit: the same as the capture reader's.
constexpr std::size_t kBlockSize = std::size_t{1} << 20;

// The fastest any reader can be: large reads from the page cache and a memchr for every 0xC0.
void ReadLimit(benchmark::State& state, const BenchContext& context)
{
    const auto block = std::make_unique<char[]>(kBlockSize);
    std::size_t fends = 0;
    for (auto _ : state) {
        const FileDescriptor file(::open(context.capturePath.c_str(), O_RDONLY | O_CLOEXEC));
        if (file.get() < 0) {
            state.SkipWithError(std::strerror(errno));
            return;
        }
        fends = 0;
        for (;;) {
            const ssize_t got = ::read(file.get(), block.get(), kBlockSize);
            if (got <= 0)
                break;
            const char* at = block.get();
            const char* const end = at + got;
            while ((at = static_cast<const char*>(std::memchr(at, kFend, static_cast<std::size_t>(end - at))))) {
                ++fends;
                ++at;
            }
        }
        benchmark::DoNotOptimize(fends);
    }
    SetCaptureBytes(state, context);
    state.counters["fends"] = static_cast<double>(fends);
}

// What opening a file costs the window until its first frame is shown: reading and indexing it,
// the header summary and decoding the first frame.
void OpenCapture(benchmark::State& state, const BenchContext& context)
{
    std::size_t frames = 0;
    DisplaySlots slots;
    for (auto _ : state) {
        auto data = std::make_unique<CaptureData>();
        data->startFolder = context.workDir;
        try {
            ReadCaptureFile(context.capturePath, *data);
            UnescapeFrames(*data);
            benchmark::DoNotOptimize(HeaderSummary(*data));
            data->selectedFrame = 1;
            DecodeSelectedFrame(*data, slots);
        } catch (const CaptureError& error) {
            state.SkipWithError(error.what());
            return;
        }
        frames = data->frameCount;
        benchmark::DoNotOptimize(slots);
        // Giving the memory back is not part of opening.
        state.PauseTiming();
        data.reset();
        state.ResumeTiming();
    }
    SetCaptureBytes(state, context);
    state.counters["frames"] = static_cast<double>(frames);
}

// Stepping through every frame in turn, as the frame selector does; with dropReadAhead each
// frame is read afresh from the file, with nothing read ahead, as the window steps so that a
// change on disk shows.
void StepEveryFrame(benchmark::State& state, const BenchContext& context, bool dropReadAhead)
{
    CaptureData& data = LoadedCapture(context);
    DisplaySlots slots;
    for (auto _ : state) {
        for (std::size_t frame = 1; frame <= data.frameCount; ++frame) {
            data.selectedFrame = frame;
            if (dropReadAhead)
                data.DropReadAhead();
            DecodeSelectedFrame(data, slots);
            benchmark::DoNotOptimize(slots);
        }
    }
    SetCaptureBytes(state, context);
    SetFrameCounters(state, data.frameCount);
}

void StepThroughFrames(benchmark::State& state, const BenchContext& context)
{
    StepEveryFrame(state, context, false);
}

void StepAsTheWindowDoes(benchmark::State& state, const BenchContext& context)
{
    StepEveryFrame(state, context, true);
}

void ExportAllFrames(benchmark::State& state, const BenchContext& context)
{
    const CaptureData& data = LoadedCapture(context);
    for (auto _ : state) {
        try {
            benchmark::DoNotOptimize(ExportHexFile(data));
        } catch (const CaptureError& error) {
            state.SkipWithError(error.what());
            return;
        }
    }
    SetCaptureBytes(state, context);
    ::unlink(data.hexFilePath.c_str());
}

} // namespace

void RegisterCoreBenchmarks(const BenchContext& context)
{
    RegisterCaptureBenchmark(kLimitBenchmark, ReadLimit, context);
    RegisterCaptureBenchmark(kOpenBenchmark, OpenCapture, context);
    RegisterCaptureBenchmark(kStepBenchmark, StepThroughFrames, context);
    RegisterCaptureBenchmark(kWindowStepBenchmark, StepAsTheWindowDoes, context);
    RegisterCaptureBenchmark(kExportBenchmark, ExportAllFrames, context);
}

} // namespace orvex::bench
