#pragma once

#include "decode/capture_parser.h"
#include "decode/capture_source.h"

#include <cstdint>

namespace orvex {

// Reads a capture from offset on, in blocks into one reused buffer, and feeds the blocks to
// parser until a read finds the end the capture has by then: a file still being written is read
// as far as it is written. A capture held in memory is fed where it lies, in one piece. size is the capture's size when
// it was opened: a small capture takes a small buffer. end, when given, gets the offset of the end found. Throws
// CaptureError naming the source and the offset when a read fails.
void FeedCapture(const CaptureSource& source, std::uint64_t size, std::uint64_t offset, CaptureParser& parser,
    std::uint64_t* end = nullptr);

} // namespace orvex
