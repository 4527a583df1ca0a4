/*
 * Fits the decoder's capture scan to the archive's own result type, and works out what keys each
 * frame's reception.
 */
#include "archive/capture_scan.h"

namespace orvex::archive {

ReceptionTime ReceptionTimeOf(const ScannedFrame& frame, PrefixHasher& hasher)
{
    ReceptionTime time;
    time.timeMs = frame.filingTimeMs();
    // Only a frame without a time needs the digest, which spares reading the file for the others.
    if (time.timeMs == kScanNoTime)
        time.origin = hasher.digestAt(frame.recordEnd);
    return time;
}

ScanResult ScanCapture(
    const std::string& path, std::uint64_t from, const std::function<void(const ScannedFrame& frame)>& visit)
{
    const orvex::ScanResult scan = ScanCaptureFile(path, from, visit);
    ScanResult result;
    result.resumeOffset = scan.resumeOffset;
    result.unfinishedBytes = scan.unfinishedTailBytes;
    result.records = scan.records;
    return result;
}

} // namespace orvex::archive
