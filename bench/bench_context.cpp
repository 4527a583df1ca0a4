/*
 * Loads the capture on first request and shares that one mutable object between callers.
 */
#include "bench/bench_context.h"

#include "decode/capture_reader.h"
#include "decode/unescape.h"

#include <memory>

namespace orvex::bench {

CaptureData& LoadedCapture(const BenchContext& context)
{
    // Only the first call's context counts; later calls return the same object, including any
    // selectedFrame left by a stepping benchmark.
    static std::unique_ptr<CaptureData> loaded;
    if (!loaded) {
        loaded = std::make_unique<CaptureData>();
        loaded->startFolder = context.workDir;
        ReadCaptureFile(context.capturePath, *loaded);
        UnescapeFrames(*loaded);
    }
    return *loaded;
}

double MegabytesOf(std::uint64_t bytes)
{
    return static_cast<double>(bytes) / 1e6;
}

} // namespace orvex::bench
