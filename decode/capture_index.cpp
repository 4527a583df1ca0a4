/*
 * Packs each frame's offsets into a fixed-size entry and rebuilds them on lookup. An entry drops
 * the upper 32 bits of its start, which startOf recovers by counting segment boundaries, so frames
 * must be pushed in ascending order.
 */
#include "decode/capture_index.h"

#include <algorithm>
#include <limits>

namespace orvex {

namespace {

// Marks a length held in the side map; a length equal to the marker goes there too.
constexpr std::uint32_t kLongLength = std::numeric_limits<std::uint32_t>::max();
constexpr std::uint16_t kLongTimeLength = std::numeric_limits<std::uint16_t>::max();

} // namespace

IndexedFrame CaptureIndex::operator[](std::size_t i) const
{
    const Entry& entry = entries_[i];
    IndexedFrame frame;
    frame.recordStart = startOf(i);
    frame.recordEnd = frame.recordStart + (entry.length == kLongLength ? longLengths_.at(i) : entry.length);
    frame.timeStart
        = frame.recordStart - (entry.timeLength == kLongTimeLength ? longTimeLengths_.at(i) : entry.timeLength);
    frame.kind = entry.kind;
    frame.checksum = entry.checksum;
    return frame;
}

void CaptureIndex::push_back(const IndexedFrame& frame)
{
    const std::size_t i = entries_.size();
    // A start at 9 GiB following one at 1 GiB adds two equal boundaries, so a segment without
    // frames still counts.
    while (frame.recordStart >> 32 > segmentStarts_.size())
        segmentStarts_.push_back(i);
    const std::uint64_t length = frame.recordEnd - frame.recordStart;
    const std::uint64_t timeLength = frame.recordStart - frame.timeStart;
    if (length >= kLongLength)
        longLengths_[i] = length;
    if (timeLength >= kLongTimeLength)
        longTimeLengths_[i] = timeLength;
    entries_.push_back({static_cast<std::uint32_t>(frame.recordStart),
        length >= kLongLength ? kLongLength : static_cast<std::uint32_t>(length),
        timeLength >= kLongTimeLength ? kLongTimeLength : static_cast<std::uint16_t>(timeLength), frame.kind, 0,
        frame.checksum});
}

std::uint64_t CaptureIndex::startOf(std::size_t i) const
{
    // With boundaries {5, 5}, frame 4 gets segment 0 and frame 5 gets segment 2.
    const auto segment = static_cast<std::uint64_t>(
        std::upper_bound(segmentStarts_.begin(), segmentStarts_.end(), i) - segmentStarts_.begin());
    return segment << 32 | entries_[i].startLow;
}

} // namespace orvex
