#include "decode/capture_source.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>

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
    if (offset >= bytes_.size())
        return 0;
    const auto start = static_cast<std::size_t>(offset);
    const std::size_t count
        = std::min({size, bytes_.size() - start, static_cast<std::size_t>(std::numeric_limits<ssize_t>::max())});
    std::memcpy(bytes, bytes_.data() + start, count);
    return static_cast<ssize_t>(count);
}

} // namespace orvex
