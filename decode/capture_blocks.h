#pragma once

#include "decode/capture_parser.h"

#include <cstdint>
#include <string>

namespace orvex {

// Reads the capture file open as fd from offset on, in blocks into one reused buffer, and feeds
// the blocks to parser until a read finds the end the file has by then: a capture still being
// written is read as far as it is written. size is the file's size when it was opened: a small
// file takes a small buffer. end, when given, gets the offset of the end found. Throws
// CaptureError naming path and the offset when a read fails.
void FeedCaptureFile(int fd, const std::string& path, std::uint64_t size, std::uint64_t offset, CaptureParser& parser,
    std::uint64_t* end = nullptr);

} // namespace orvex
