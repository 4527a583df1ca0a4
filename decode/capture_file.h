#pragma once

#include "decode/capture_index.h"
#include "decode/capture_source.h"

#include <cstdint>
#include <memory>
#include <string>

namespace orvex {

// An opened capture file with the index of its satellite frames. The file stays open as long
// as the capture is on display: a file replaced by another under its name (by rename) is still
// read as it was, and one truncated or rewritten in place is told apart by the index. A capture
// opened from memory is held the same way, its bytes in place of the file.
class CaptureFile
{
public:
    CaptureFile(std::unique_ptr<const CaptureSource> source, CaptureIndex index);

    const CaptureSource& source() const { return *source_; }
    // The path the file was opened by, for messages.
    const std::string& path() const { return source_->name(); }
    const CaptureIndex& index() const { return index_; }
    // Tells this opening of a file from every other one in the process, never 0.
    std::uint64_t id() const { return id_; }

private:
    std::unique_ptr<const CaptureSource> source_;
    CaptureIndex index_;
    std::uint64_t id_;
};

} // namespace orvex
