#pragma once

#include "archive/content_hash.h"
#include "decode/capture_scan.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace orvex::archive {

// Everything the archive knows of how a capture file is read: the decoder's one pass over the
// file in blocks, visiting each satellite frame as the capture reader finds and pairs it.

// A reception time that is unknown.
inline constexpr std::int64_t kScanNoTime = kUnknownTime;

using orvex::ScannedFrame;

// What keys a frame's reception: the time it is filed under or, for one without a time, its origin,
// the digest of the capture's bytes up to the end of its record. An import and the taking out of
// the same capture must find the same keys.
struct ReceptionTime
{
    std::int64_t timeMs = kScanNoTime;
    std::optional<Digest> origin;
};

// hasher reads the capture being scanned.
ReceptionTime ReceptionTimeOf(const ScannedFrame& frame, PrefixHasher& hasher);

struct ScanResult
{
    // Where a later scan of the grown file starts (see orvex::ScanResult::resumeOffset).
    std::uint64_t resumeOffset = 0;
    // Bytes after the last complete record.
    std::uint64_t unfinishedBytes = 0;
    // Complete records read.
    std::uint64_t records = 0;
};

// Visits the satellite frames of the capture at path whose records start at from or later; from
// is 0 or a resumeOffset of an earlier scan of the same capture. visit may throw: the scan stops
// there. Throws orvex::CaptureError, with the decoder's texts, when the file cannot be read.
ScanResult ScanCapture(const std::string& path, std::uint64_t from,
    const std::function<void(const ScannedFrame& frame)>& visit);

} // namespace orvex::archive
