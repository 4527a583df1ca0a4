#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace orvex {

struct CaptureData;
class CaptureFile;

// One satellite frame as read back, with the reception-time record paired with it.
struct FrameBytes
{
    // The frame's data bytes as they stand in the capture, still escaped (a escapedFrames entry).
    std::string_view escaped;
    // The same with the escapes undone (a unescapedFrames entry).
    std::string_view decoded;
    // The reception-time record right before the frame, as the reader takes it (a timeRecords
    // entry), when it has one.
    bool hasTimeRecord = false;
    std::string_view timeRecord;
};

// Reads satellite frames back: from the lists of a capture held in memory, or from the file of
// an opened capture, through its index. A file is read ahead in blocks, so that frames taken in
// turn cost one read for many; what was read is checked against the index, and a frame whose
// records no longer read back as they did when the file was opened (the file was truncated or
// rewritten in place since) is refused with CaptureChanged rather than shown with other bytes.
// Not for two threads at once: each thread takes a reader of its own.
class FrameReader
{
public:
    FrameReader() = default;
    // A copy starts empty: what a reader returned points into its own buffers.
    FrameReader(const FrameReader&) { }
    FrameReader& operator=(const FrameReader&) { return *this = FrameReader(); }
    FrameReader(FrameReader&&) noexcept { }
    FrameReader& operator=(FrameReader&& other) noexcept;

    // Returns frame i (0-based) of data, valid until the next read: empty past the last frame.
    // Throws CaptureChanged when the file no longer holds it as it did, and CaptureError when it
    // cannot be read at all.
    const FrameBytes& read(const CaptureData& data, std::size_t i);

    // Makes the next read read the file as it is now, not from the block read ahead, and only
    // what that frame takes: a frame the user steps to costs one small read.
    void dropReadAhead()
    {
        blockFile_ = 0;
        readAhead_ = false;
    }

private:
    const FrameBytes& readFromMemory(const CaptureData& data, std::size_t i);
    const FrameBytes& readFromFile(const CaptureFile& file, std::size_t i);
    // Returns the file's bytes from start to end, from the block read ahead when it holds them.
    std::string_view bytesOf(const CaptureFile& file, std::size_t frame, std::uint64_t start, std::uint64_t end);

    FrameBytes frame_;
    // The block of the file read last, and where it starts.
    std::vector<char> block_;
    std::size_t blockBytes_ = 0;
    std::uint64_t blockStart_ = 0;
    // CaptureFile::id() of the file the block came from; 0 for none.
    std::uint64_t blockFile_ = 0;
    // Whether the next read of the file reads ahead.
    bool readAhead_ = true;
    // Lines of records that need the whole reader (any form but the usual ones), and the
    // frame unescaped.
    std::string frameLine_;
    std::string timeLine_;
    std::string decoded_;
};

} // namespace orvex
