#include "decode/capture_file.h"

#include <atomic>

namespace orvex {

namespace {

std::atomic<std::uint64_t> openings{0};

} // namespace

CaptureFile::CaptureFile(FileDescriptor file, std::string path, CaptureIndex index)
    : file_(std::move(file))
    , path_(std::move(path))
    , index_(std::move(index))
    , id_(++openings)
{
}

} // namespace orvex
