#pragma once

#include "decode/capture_data.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace orvex::fuzz {

// A capture parsed from bytes in memory, with what the parser reported on the way.
struct ParsedCapture
{
    CaptureData data;
    std::uint64_t ignoredTailBytes = 0;
    // The frame count handed over after every record.
    std::vector<std::size_t> progress;
};

// The most records that bytes can hold, each at least two bytes long: room for the progress
// reports, taken at once rather than grown.
inline std::size_t MostRecords(std::string_view bytes)
{
    return bytes.size() / 2 + 1;
}

// Feeds bytes to a CaptureParser in chunks of the given sizes, taken in turn and over again
// (every size at least 1); with no sizes, in one piece.
void ParseInChunks(std::string_view bytes, std::span<const std::size_t> chunkSizes, ParsedCapture& parsed);

// Checks that two parses of the same bytes gave the same lists, counts and reports.
void CheckSameCapture(const ParsedCapture& a, const ParsedCapture& b);

// Checks what holds for any capture: the frame lists stay parallel, every frame passes the
// satellite test, every frame's time record index points into the time list and grows with the
// frames, and no list holds more bytes than the capture.
void CheckCaptureInvariants(const ParsedCapture& parsed, std::size_t captureBytes);

// Checks that a capture file read through its index (ReadCaptureFile) gives, frame by frame, the
// frames and reception-time records of the same bytes parsed into the lists, with the same
// ignored tail and progress reports.
void CheckSameFrames(const ParsedCapture& lists, const ParsedCapture& indexed);

} // namespace orvex::fuzz
