#pragma once

#include "decode/byte_list.h"
#include "decode/frame_reader.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace orvex {

// The KISS frame delimiter and its escapes: inside a record's data a 0xC0 stands as
// 0xDB 0xDC and a 0xDB as 0xDB 0xDD.
inline constexpr char kFend = '\xC0';
inline constexpr char kFesc = '\xDB';
inline constexpr char kTfend = '\xDC';
inline constexpr char kTfesc = '\xDD';

// KISS command byte that the capture logger uses for its reception-time records.
inline constexpr char kTimeRecordCommand = '\x09';

// Index of the first payload byte in an AX.25 UI frame: 7 bytes destination, 7 bytes source,
// control and protocol identifier.
inline constexpr std::size_t kPayloadStart = 16;

inline constexpr std::size_t kNoTimeRecord = static_cast<std::size_t>(-1);

class CaptureFile;

// Everything known about the capture that is loaded. Texts are Windows-1252 byte strings.
//
// A capture is held one of two ways. A capture file that was opened is indexed, not copied: file
// keeps it open with where each satellite frame lies, and frames are read from it when they are
// shown or exported (Frame). A capture received live, or built in memory, is held in the lists,
// whose entries are the records' bytes (their hex line is HexLine(entry)); file is then empty.
struct CaptureData
{
    // One entry per satellite frame in file order: the data bytes as they stand in the file,
    // still KISS-escaped. Held in memory only; empty for an opened file.
    ByteList escapedFrames;
    // One entry per reception-time record in file order; not parallel to the frames. Held in
    // memory only.
    ByteList timeRecords;
    // One entry per satellite frame, parallel to escapedFrames: the frame with its escapes undone.
    // Held in memory only: the frames of an opened file are unescaped as they are read.
    ByteList unescapedFrames;
    // One entry per satellite frame, parallel to escapedFrames: the index in timeRecords of the
    // reception-time record that stands right before the frame in the file, or kNoTimeRecord.
    std::vector<std::size_t> timeRecordOfFrame;
    // The opened capture file and the index of its satellite frames, or nothing for a capture
    // held in the lists.
    std::shared_ptr<const CaptureFile> file;
    std::size_t frameCount = 0;
    // 1-based number of the satellite frame on display.
    std::size_t selectedFrame = 0;
    // The folder the export goes to; the front end sets it once.
    std::string startFolder;
    // Full path of the export file for the capture last opened.
    std::string hexFilePath;

    // Returns satellite frame i (0-based) with its reception-time record, from the lists or read
    // from the file, valid until the next Frame or PayloadText call on this capture; empty past
    // the last frame. Throws CaptureChanged when the file no longer holds the frame as it did
    // when it was opened. Not for two threads at once: a thread of its own uses a FrameReader.
    const FrameBytes& Frame(std::size_t i) const { return reader_.read(*this, i); }

    // Makes the next Frame call read the file as it is now rather than from what was read ahead
    // with an earlier frame: before a frame the user steps to, so that a change on disk shows.
    void DropReadAhead() const { reader_.dropReadAhead(); }

    // Returns the payload of frame i (0-based): its unescaped bytes from index 16 on, empty
    // for a frame of 16 bytes or fewer and for an index past the end. Valid as Frame's result.
    std::string_view PayloadText(std::size_t i) const;

private:
    mutable FrameReader reader_;
};

// Returns the two upper-case hexadecimal digits of a byte. Inline: the HEX export calls it for
// every byte of a capture.
inline std::array<char, 2> ByteToHex(unsigned char byte)
{
    constexpr char kDigits[] = "0123456789ABCDEF";
    return {kDigits[byte >> 4], kDigits[byte & 0x0F]};
}

// Returns the hex line of a byte string: two upper-case digits and one blank per byte, so
// 3 * size characters ending in a blank; the empty string for no bytes.
std::string HexLine(std::string_view bytes);

// Returns the first n characters of an AX.25 address field (at most as many as there are
// bytes), each byte shifted right by one bit to undo the address encoding.
std::string HexToCallsign(std::string_view address, std::size_t n);

} // namespace orvex
