/*
 * Opens captures and serves their bytes by offset, from an open descriptor or from a string in
 * memory. Neither read keeps a position between calls, so the order of calls does not matter. The
 * file type is checked on the descriptor already opened, not on the path, so the file tested is
 * the file read later.
 */
#include "decode/capture_source.h"

#include "decode/errors.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <sys/stat.h>

namespace orvex {

ssize_t FileSource::readAt(char* bytes, std::size_t size, std::uint64_t offset) const
{
    for (;;) {
        const ssize_t got = ::pread(file_.get(), bytes, size, static_cast<off_t>(offset));
        if (got >= 0 || errno != EINTR)
            return got;
    }
}

ssize_t MemorySource::readAt(char* bytes, std::size_t size, std::uint64_t offset) const
{
    // Must come before the subtraction below, which would wrap for an offset past the end.
    if (offset >= bytes_.size())
        return 0;
    const auto start = static_cast<std::size_t>(offset);
    // With 10 bytes held, offset 8 and size 4 give 2. The last bound keeps the count within the
    // signed return type.
    const std::size_t count
        = std::min({size, bytes_.size() - start, static_cast<std::size_t>(std::numeric_limits<ssize_t>::max())});
    std::memcpy(bytes, bytes_.data() + start, count);
    return static_cast<ssize_t>(count);
}

std::unique_ptr<FileSource> OpenCaptureFile(const std::string& path)
{
    FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    if (file.get() < 0)
        throw CaptureError(SystemErrorText("cannot open capture file", path, errno));
    struct stat status
    {
    };
    if (::fstat(file.get(), &status) != 0)
        throw CaptureError(SystemErrorText("cannot read capture file", path, errno));
    if (!S_ISREG(status.st_mode))
        throw CaptureError(CaptureReadErrorText(path, "not a regular file"));
    return std::make_unique<FileSource>(std::move(file), path, static_cast<std::uint64_t>(status.st_size));
}

} // namespace orvex
