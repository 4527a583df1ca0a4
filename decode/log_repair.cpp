#include "decode/log_repair.h"

#include "decode/capture_parser.h"
#include "decode/file_descriptor.h"

#include <cerrno>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace orvex {

namespace {

constexpr std::size_t kBlockSize = std::size_t{1} << 20;
// A raw time block and the byte after it are the longest a record goes on without ending at a
// 0xC0.
constexpr int kMostClosingBytes = 16;

// Feeds the whole file to the parser, keeping nothing of what it files. Returns false when the
// file cannot be read.
bool FeedFile(int fd, CaptureParser& parser, CaptureData& scratch, std::uint64_t& size)
{
    const auto block = std::make_unique<char[]>(kBlockSize);
    for (;;) {
        const ssize_t got = ::read(fd, block.get(), kBlockSize);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return false;
        if (got == 0)
            return true;
        parser.feed(std::string_view(block.get(), static_cast<std::size_t>(got)));
        size += static_cast<std::uint64_t>(got);
        // Only where records end matters here.
        scratch.escapedFrames.clear();
        scratch.timeRecords.clear();
        scratch.timeRecordOfFrame.clear();
    }
}

std::string ReadFrom(int fd, std::uint64_t offset, std::uint64_t count)
{
    std::string bytes(static_cast<std::size_t>(count), '\0');
    const ssize_t got = ::pread(fd, bytes.data(), bytes.size(), static_cast<off_t>(offset));
    bytes.resize(got < 0 ? 0 : static_cast<std::size_t>(got));
    return bytes;
}

} // namespace

std::string CloserForUnfinishedRecord(const std::string& path)
{
    const FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    struct stat status
    {
    };
    // Only a file has an end to look at: a device may give bytes without end.
    if (file.get() < 0 || ::fstat(file.get(), &status) != 0 || !S_ISREG(status.st_mode))
        return {};
    CaptureData scratch;
    CaptureParser parser(scratch);
    std::uint64_t size = 0;
    if (!FeedFile(file.get(), parser, scratch, size))
        return {};
    const std::uint64_t unfinished = parser.finish();
    if (unfinished == 0)
        return {};

    // The unfinished record alone, from its opening byte, then 0xC0 bytes until it ends.
    CaptureParser closing(scratch);
    bool ended = false;
    closing.recordEnded = [&](const CaptureParser::RecordSpan&) { ended = true; };
    closing.feed(ReadFrom(file.get(), size - unfinished, unfinished));
    std::string closer;
    while (!ended && closer.size() < kMostClosingBytes) {
        closer.push_back(kFend);
        closing.feed(std::string_view(&kFend, 1));
    }
    return closer;
}

} // namespace orvex
