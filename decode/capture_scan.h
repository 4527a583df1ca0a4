#pragma once

#include "decode/beacon_fields.h"
#include "decode/capture_source.h"
#include "decode/reception_time.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace orvex {

// One satellite frame as a scan hands it over.
struct ScannedFrame
{
    // The frame's record in the file: from its opening byte to just past its closing 0xC0.
    std::uint64_t recordStart = 0;
    std::uint64_t recordEnd = 0;
    // The frame's bytes with their KISS escapes undone (the AX.25 frame); valid during the call.
    std::string_view bytes;
    // Its reception time as the CSV's time_utc gives it: milliseconds since 1970-01-01 UTC from
    // the reception-time record right before the frame, or kUnknownTime when it has none or one
    // that is not in the eight-byte form.
    std::int64_t timeMs = kUnknownTime;
    // A reception time in the text form: its first 27 bytes, Windows-1252 ("2026-12-14
    // 05:10:34.123 UTC"); empty otherwise. Valid during the call.
    std::string_view timeText;
    // The milliseconds of a reception-time record right before the frame that starts with a text
    // time (TextReceptionMilliseconds), or kUnknownTime. The archive files the frame under it.
    std::int64_t textTimeMs = kUnknownTime;
    FrameKind kind = FrameKind::NoPayload;

    // The time the archive files the frame under: a text time counts as much as an eight-byte one.
    std::int64_t filingTimeMs() const { return timeMs != kUnknownTime ? timeMs : textTimeMs; }
};

struct ScanResult
{
    // Where a later scan of the same file, grown since, must start so that the frames after
    // the ones visited are found, and paired with their reception-time records, exactly as a
    // scan of the whole file would: the start of a reception-time record at the end whose frame
    // is not written yet, otherwise the end of the last complete record (the starting offset
    // when there was none). Never past a record that only the file's end completed. One
    // exception, for a capture no logger writes: a reception-time record at the end that is a
    // satellite frame itself is visited once and not read again, so the frame written after it
    // gets no text-form time from it (nor would it get milliseconds: such a record is too long).
    std::uint64_t resumeOffset = 0;
    // Bytes at the end that form no complete record, as in a capture still being written: the
    // count ReadCaptureFile reports as ignored.
    std::uint64_t unfinishedTailBytes = 0;
    // How far the file was read: its end as the scan found it (fromOffset when it ends before).
    std::uint64_t endOffset = 0;
    // Satellite frames visited.
    std::size_t frames = 0;
    // Complete records read, of any kind: none in a file that is not a KISS capture.
    std::size_t records = 0;
};

using FrameVisitor = std::function<void(const ScannedFrame& frame)>;

// Reads the capture file at path from byte fromOffset on, in blocks into one reused buffer, and
// hands each satellite frame to visit in file order; the file's records are split as
// ReadCaptureFile splits them, and a frame takes the reception-time record right before it.
// Nothing of the capture is kept, so a capture of any size costs the same memory. The file is
// read to the end it has while it is read. fromOffset must be 0 or a resumeOffset a scan gave;
// past the file's end nothing is visited. A scan from a resumeOffset visits no frame the scan
// before visited. Throws CaptureError naming
// the path when the file cannot be opened, is not a regular file or fails while read; what
// visit throws ends the scan and goes to the caller.
ScanResult ScanCaptureFile(const std::string& path, std::uint64_t fromOffset, const FrameVisitor& visit);

// Scans a capture as ScanCaptureFile does, from a source already open: a capture file opened
// before (CaptureFile::source()) or bytes held in memory.
ScanResult ScanCapture(const CaptureSource& source, std::uint64_t fromOffset, const FrameVisitor& visit);

} // namespace orvex
