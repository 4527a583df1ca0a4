#pragma once

#include "decode/capture_data.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace orvex {

enum class ReadOutcome { EmptyFile, Read };

struct ReadResult
{
    ReadOutcome outcome = ReadOutcome::EmptyFile;
    // Bytes at the end of the file that form no complete record, as in a capture that its
    // logger is still writing; they are left out of the lists.
    std::uint64_t ignoredTailBytes = 0;
};

struct ReadCallbacks
{
    // The file is open and not empty; records are about to be read.
    std::function<void()> started;
    // After every record, with the number of satellite frames found so far.
    std::function<void(std::size_t frameCount)> progress;
};

// Opens the capture file at path into data: reads it once, in blocks, and keeps it open in
// data.file with the index of its satellite frames (where each frame's record and the
// reception-time record right before it lie, its kind and a checksum), not their bytes, so that
// a capture of any size opens in about the time it takes to read it; frames are read back from
// the file when they are shown or exported (CaptureData::Frame). The lists are left empty. The
// file is read to the end it has while it is read, so a capture that is still being written
// loads up to its last complete record. hexFilePath is set even for an empty file. Throws
// CaptureError naming the path when the file cannot be opened or is not a regular file (data is
// then left as it was), or fails while read (data then keeps the frames read before).
ReadResult ReadCaptureFile(const std::string& path, CaptureData& data, const ReadCallbacks& callbacks = {});

// Opens a capture held in memory into data as ReadCaptureFile opens a file: indexed, and its
// frames read back from the bytes, which data keeps. name stands for the path: in messages and
// for hexFilePath.
ReadResult ReadCaptureBytes(
    std::string bytes, const std::string& name, CaptureData& data, const ReadCallbacks& callbacks = {});

} // namespace orvex
