#pragma once

#include "decode/capture_index.h"
#include "decode/file_descriptor.h"

#include <cstdint>
#include <string>
#include <utility>

namespace orvex {

// An opened capture file with the index of its satellite frames. The file stays open as long
// as the capture is on display: a file replaced by another under its name (by rename) is still
// read as it was, and one truncated or rewritten in place is told apart by the index.
class CaptureFile
{
public:
    CaptureFile(FileDescriptor file, std::string path, CaptureIndex index);

    int descriptor() const { return file_.get(); }
    // The path the file was opened by, for messages.
    const std::string& path() const { return path_; }
    const CaptureIndex& index() const { return index_; }
    // Tells this opening of a file from every other one in the process, never 0.
    std::uint64_t id() const { return id_; }

private:
    FileDescriptor file_;
    std::string path_;
    CaptureIndex index_;
    std::uint64_t id_;
};

} // namespace orvex
