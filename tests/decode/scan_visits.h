#pragma once

#include "decode/capture_scan.h"

#include <cstdint>
#include <ostream>
#include <string>

namespace orvex::test {

// One frame a scan visited, with copies of its bytes: what the scan tests compare.
struct Visit
{
    std::uint64_t start;
    std::uint64_t end;
    std::string bytes;
    std::int64_t timeMs;
    std::string timeText;
    std::int64_t textTimeMs;
    FrameKind kind;

    bool operator==(const Visit&) const = default;
};

inline Visit VisitOf(const ScannedFrame& frame)
{
    return {frame.recordStart, frame.recordEnd, std::string(frame.bytes), frame.timeMs, std::string(frame.timeText),
        frame.textTimeMs, frame.kind};
}

inline void PrintTo(const Visit& v, std::ostream* os)
{
    *os << "[" << v.start << ", " << v.end << ") " << FrameKindName(v.kind) << " at " << v.timeMs << " '" << v.timeText
        << "' (" << v.textTimeMs << ")";
}

} // namespace orvex::test
