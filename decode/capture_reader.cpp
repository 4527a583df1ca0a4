#include "decode/capture_reader.h"

#include "decode/capture_parser.h"
#include "decode/errors.h"
#include "decode/file_descriptor.h"
#include "decode/paths.h"

#include <cerrno>
#include <fcntl.h>
#include <memory>
#include <new>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace orvex {

namespace {

constexpr std::size_t kBlockSize = std::size_t{1} << 20;

// The shortest record a satellite frame can stand in: opening 0xC0, command byte, the 12 data
// bytes up to the end of the call-sign prefix, closing 0xC0.
constexpr std::size_t kShortestSatelliteRecord = 15;
// A reception-time record of eight raw bytes, as loggers write one before every frame.
constexpr std::size_t kRawTimeRecordSize = 11;
constexpr std::size_t kTimeBytes = 8;

// Reserves the lists' room up front from the file's size, so that they never grow by copying:
// a list that doubles touches twice the memory it keeps. Room that stays unused is address
// space only; it takes no memory until written.
void ReserveForCapture(std::size_t fileSize, TCaptureData& data)
{
    data.FrameLines.reserve(fileSize / kShortestSatelliteRecord, fileSize);
    data.FrameTimeRecord.reserve(fileSize / kShortestSatelliteRecord);
    data.TimeLines.reserve(fileSize / kRawTimeRecordSize, fileSize / kRawTimeRecordSize * kTimeBytes);
}

std::string ReadErrorText(const std::string& path, const std::string& reason)
{
    return "cannot read capture file '" + path + "': " + reason;
}

// Feeds the file's blocks to the parser until read() finds the end the file has by then.
void ReadBlocks(int fd, const std::string& path, CaptureParser& parser)
{
    const auto block = std::make_unique<char[]>(kBlockSize);
    std::uint64_t offset = 0;
    for (;;) {
        const ssize_t got = ::read(fd, block.get(), kBlockSize);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            const int error = errno;
            parser.finish();
            throw CaptureError(SystemErrorText("read error at byte " + std::to_string(offset) + " of", path, error));
        }
        if (got == 0)
            return;
        parser.feed(std::string_view(block.get(), static_cast<std::size_t>(got)));
        offset += static_cast<std::uint64_t>(got);
    }
}

} // namespace

ReadResult ReadCaptureFile(const std::string& path, TCaptureData& data, const ReadCallbacks& callbacks)
{
    // Non-blocking, so that opening a FIFO cannot hang before it is refused; the logger may
    // go on writing the file while it is read.
    const FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    if (file.get() < 0)
        throw CaptureError(SystemErrorText("cannot open capture file", path, errno));
    struct stat status {};
    if (::fstat(file.get(), &status) != 0)
        throw CaptureError(SystemErrorText("cannot read capture file", path, errno));
    if (!S_ISREG(status.st_mode))
        throw CaptureError(ReadErrorText(path, "not a regular file"));
    const auto size = static_cast<std::uint64_t>(status.st_size);
    if (size > ByteList::kMaxTotalBytes) {
        throw CaptureError(ReadErrorText(path,
            std::to_string(size) + " bytes, more than the " + std::to_string(ByteList::kMaxTotalBytes)
                + " bytes a capture may hold"));
    }

    CaptureParser parser(data);
    data.HexFileName = HexFileNameFor(data.StartDir, path);
    ReadResult result;
    if (size == 0)
        return result;

    result.outcome = ReadOutcome::Read;
    parser.progress = callbacks.progress;
    try {
        ReserveForCapture(static_cast<std::size_t>(size), data);
        if (callbacks.started)
            callbacks.started();
        ReadBlocks(file.get(), path, parser);
    } catch (const std::bad_alloc&) {
        parser.finish();
        throw CaptureError(ReadErrorText(path, "not enough memory to load it"));
    } catch (const std::length_error&) {
        // The file grew past what the lists can hold while it was read.
        parser.finish();
        throw CaptureError(
            ReadErrorText(path, "more than " + std::to_string(ByteList::kMaxTotalBytes) + " bytes of records"));
    }
    result.ignoredTailBytes = parser.finish();
    return result;
}

} // namespace orvex
