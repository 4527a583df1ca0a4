/*
 * Builds a capture by taking over its source and index.
 */
#include "decode/capture_file.h"

#include <atomic>
#include <utility>

namespace orvex {

namespace {

// Incremented before use, so ids start at 1.
std::atomic<std::uint64_t> openings{0};

} // namespace

CaptureFile::CaptureFile(std::unique_ptr<const CaptureSource> source, CaptureIndex index)
    : source_(std::move(source))
    , index_(std::move(index))
    , id_(++openings)
{
}

} // namespace orvex
