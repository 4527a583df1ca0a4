#pragma once

#include "decode/capture_data.h"

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

namespace orvex {

// Appends bytes KISS-escaped, as a capture holds a record's data: 0xC0 as 0xDB 0xDC, 0xDB as
// 0xDB 0xDD, every other byte as it is.
void AppendKissEscaped(std::string_view bytes, std::string& out);

// Returns the bytes with their KISS escapes undone: 0xDB 0xDC gives 0xC0, 0xDB 0xDD gives 0xDB.
// A 0xDB followed by any other byte drops both bytes, and a 0xDB at the very end is dropped,
// so the result is never longer than the input.
std::string UnescapeKiss(std::string_view escaped);

// Replaces out with the bytes with their KISS escapes undone, as UnescapeKiss does, reusing its
// storage.
void UnescapeKissInto(std::string_view escaped, std::string& out);

// Undoes the KISS escapes of bytes where they stand, as UnescapeKiss does, and returns how many
// of the first bytes now hold the result.
std::size_t UnescapeKissInPlace(std::span<char> bytes);

// Appends to unescapedFrames, which is empty on entry, the unescaped form of every escapedFrames entry,
// for a capture held in memory. Does nothing for an opened file: its frames are unescaped as they
// are read (CaptureData::Frame).
void UnescapeFrames(CaptureData& data);

// Appends to unescapedFrames the unescaped form of the escapedFrames entries it does not hold yet, as a
// capture grows while it is received; returns how many it appended.
std::size_t UnescapeNewFrames(CaptureData& data);

// Texts that sum up a loaded capture above its telemetry.
struct HeaderTexts
{
    // " AX.25 header: from ORVEX to " and the destination call sign of the first frame, or the
    // not-from-satellite text when the capture holds no satellite frame.
    std::string header;
    // " This file contains  N  frame(s)"; empty when there is no satellite frame.
    std::string count;
};

// Returns the header summary of a capture whose frames have been unescaped. Throws CaptureChanged
// when an opened file no longer holds its first frame as it did.
HeaderTexts HeaderSummary(const CaptureData& data);

// Returns the count text of a capture: " This file contains  N  frame(s)".
std::string FrameCountText(std::size_t frameCount);

inline constexpr std::string_view kNotFromSatelliteText = "  This KSS file is not from ORVEX !  ";

} // namespace orvex
