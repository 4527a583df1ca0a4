#pragma once

#include "decode/beacon_fields.h"
#include "decode/huge_page_allocator.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <vector>

namespace orvex {

// Where one satellite frame of a capture file stands, and what it held when the file was read.
struct IndexedFrame
{
    // The frame's record: from its opening byte to just past its closing 0xC0.
    std::uint64_t recordStart = 0;
    std::uint64_t recordEnd = 0;
    // The reception-time record paired with the frame runs from timeStart to recordStart, right
    // before it; timeStart equals recordStart when the frame has none.
    std::uint64_t timeStart = 0;
    FrameKind kind = FrameKind::NoPayload;
    // FrameChecksum of the frame and its reception-time record as they were read.
    std::uint32_t checksum = 0;

    bool hasTimeRecord() const { return timeStart != recordStart; }
    bool operator==(const IndexedFrame&) const = default;
};

// The satellite frames of a capture file in file order, 16 bytes each instead of their bytes:
// a capture is read back from its file a frame at a time, when a frame is shown or exported.
// Offsets and lengths take 32 bits each; offsets past 4 GiB keep their upper bits once per 4 GiB
// of file, and the rare record of 4 GiB or more (a reception-time record of 64 KiB or more) has
// its length kept aside, so that a capture of any size can be indexed.
class CaptureIndex
{
public:
    std::size_t size() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }
    IndexedFrame operator[](std::size_t i) const;
    FrameKind kind(std::size_t i) const { return entries_[i].kind; }

    // Appends a frame; frames come in file order.
    void push_back(const IndexedFrame& frame);
    // Reserves room for frames without taking memory until they come.
    void reserve(std::size_t frames) { entries_.reserve(frames); }

private:
    struct Entry
    {
        std::uint32_t startLow;
        std::uint32_t length;
        std::uint16_t timeLength;
        FrameKind kind;
        std::uint8_t unused;
        std::uint32_t checksum;
    };
    static_assert(sizeof(Entry) == 16);

    std::uint64_t startOf(std::size_t i) const;

    LargeVector<Entry> entries_;
    // Entry k: the first frame whose record starts at or past (k + 1) * 4 GiB.
    std::vector<std::size_t> segmentStarts_;
    // Lengths that do not fit their entry, by frame.
    std::map<std::size_t, std::uint64_t> longLengths_;
    std::map<std::size_t, std::uint64_t> longTimeLengths_;
};

} // namespace orvex
