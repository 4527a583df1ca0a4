#pragma once

#include "decode/beacon_fields.h" // FrameKind

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace orvex::archive {

// Everything the archive knows of how a capture file is read: one pass over the file in blocks,
// visiting each satellite frame as the decoder's capture reader finds and pairs it.

// A reception time that is unknown, or only in the text form (as kUnknownTime in decode/).
inline constexpr std::int64_t kScanNoTime = INT64_MIN;

struct ScannedFrame
{
    // The frame's record in the file: from its opening byte to just past its closing 0xC0.
    std::uint64_t recordStart = 0;
    std::uint64_t recordEnd = 0;
    // The frame with its KISS escapes undone; valid during the call only.
    std::string_view bytes;
    // Its reception time as the CSV's time_utc gives it: ms since 1970-01-01 UTC, or kScanNoTime.
    std::int64_t timeMs = kScanNoTime;
    // A reception time in the text form (its first 27 bytes), empty otherwise; valid during the call.
    std::string_view timeText;
    FrameKind kind = FrameKind::NoPayload;
};

struct ScanResult
{
    bool emptyFile = false;
    // The file's size when the scan ended.
    std::uint64_t fileSize = 0;
    // Where a later scan of the grown file starts so that it finds the frames after the ones
    // visited, paired with their time records as a whole-file read pairs them: the start of a
    // trailing reception-time record (its frame is not written yet), else the end of the last
    // complete record; from itself when there was none.
    std::uint64_t resumeOffset = 0;
    // Bytes after the last complete record.
    std::uint64_t unfinishedBytes = 0;
};

// Visits the satellite frames of the capture at path whose records start at from or later; from
// is 0 or a resumeOffset of an earlier scan of the same capture. visit may throw: the scan stops
// there. Throws orvex::CaptureError, with the decoder's texts, when the file cannot be read.
ScanResult ScanCapture(const std::string& path, std::uint64_t from,
    const std::function<void(const ScannedFrame& frame)>& visit);

} // namespace orvex::archive
