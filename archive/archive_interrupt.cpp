/*
 * Wraps an eventfd whose counter starts at zero and is raised but never read back, so a trigger
 * lasts for the life of the object.
 */
#include "archive/archive.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace orvex::archive {

ArchiveInterrupt::ArchiveInterrupt()
    : descriptor_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK))
{
    if (descriptor_ < 0)
        throw ArchiveError(std::string("cannot make the archive's interrupt: ") + std::strerror(errno));
}

ArchiveInterrupt::~ArchiveInterrupt()
{
    ::close(descriptor_);
}

void ArchiveInterrupt::trigger()
{
    // Never read: the descriptor stays readable.
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = ::write(descriptor_, &one, sizeof one);
}

bool ArchiveInterrupt::triggered() const
{
    // The zero timeout makes this a mere look at the descriptor: it neither waits nor uses up the
    // trigger.
    pollfd ready{descriptor_, POLLIN, 0};
    return ::poll(&ready, 1, 0) > 0;
}

} // namespace orvex::archive
