#pragma once

#include "decode/file_descriptor.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <utility>

namespace orvex {

// Where the bytes of a capture are read from: the capture file, kept open, or bytes the program
// holds in memory. Opening, scanning and reading frames back take their bytes through it, at
// offsets, so each reads a capture the same way wherever its bytes lie. Safe for two threads at
// once: the reader reads ahead on a thread of its own.
class CaptureSource
{
public:
    explicit CaptureSource(std::string name)
        : name_(std::move(name))
    {
    }
    virtual ~CaptureSource() = default;
    CaptureSource(const CaptureSource&) = delete;
    CaptureSource& operator=(const CaptureSource&) = delete;

    // The capture's name in messages: the path it was opened by.
    const std::string& name() const { return name_; }

    // The capture's size when it was opened: how much there is to read. A file may have grown or
    // shrunk since; reads find the end it has.
    virtual std::uint64_t openedSize() const = 0;

    // Reads up to size bytes at offset into bytes, as pread does (an interrupted read is tried
    // again): returns how many, 0 at the end the capture has by now, or -1 with errno set.
    virtual ssize_t readAt(char* bytes, std::size_t size, std::uint64_t offset) const = 0;

    // The whole capture when the program holds it in memory, to be parsed where it lies rather
    // than copied block by block; nothing for a file.
    virtual std::optional<std::string_view> bytesInMemory() const { return std::nullopt; }

private:
    std::string name_;
};

// An open capture file. The file is read as it is at each read: it may grow, shrink or be
// rewritten in place while it is open, and one replaced by rename is still read as it was.
class FileSource : public CaptureSource
{
public:
    // openedSize: the file's size as fstat gave it when it was opened.
    FileSource(FileDescriptor file, std::string path, std::uint64_t openedSize)
        : CaptureSource(std::move(path))
        , file_(std::move(file))
        , openedSize_(openedSize)
    {
    }

    std::uint64_t openedSize() const override { return openedSize_; }
    ssize_t readAt(char* bytes, std::size_t size, std::uint64_t offset) const override;

private:
    FileDescriptor file_;
    std::uint64_t openedSize_;
};

// Opens the capture file at path for reading. Non-blocking, so that opening a FIFO cannot hang
// before it is refused; the logger may go on writing the file while it is read. Throws
// CaptureError, naming the file and the reason, when it cannot be opened or is not a regular file.
std::unique_ptr<FileSource> OpenCaptureFile(const std::string& path);

// A capture held in memory, under a name of the caller's choosing.
class MemorySource : public CaptureSource
{
public:
    MemorySource(std::string bytes, std::string name)
        : CaptureSource(std::move(name))
        , bytes_(std::move(bytes))
    {
    }

    std::uint64_t openedSize() const override { return bytes_.size(); }
    ssize_t readAt(char* bytes, std::size_t size, std::uint64_t offset) const override;
    std::optional<std::string_view> bytesInMemory() const override { return bytes_; }

private:
    std::string bytes_;
};

} // namespace orvex
