/*
 * Gathers output in a 64 KiB block and passes it to write(2), remembering the errno of the first
 * failure. The block is emptied when the next piece does not fit, on sync and on destruction; a
 * piece at least as large as the block goes straight to the descriptor.
 */
#include "cli/fd_output_buffer.h"

#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace orvex::cli {

namespace {

constexpr std::size_t kBufferSize = std::size_t{64} << 10;

} // namespace

FdOutputBuffer::FdOutputBuffer(int fd)
    : fd_(fd)
    , buffer_(kBufferSize)
{
    setp(buffer_.data(), buffer_.data() + buffer_.size());
}

FdOutputBuffer::~FdOutputBuffer()
{
    // After an error nothing more is sent, since it would land behind the gap.
    if (error_ == 0)
        writeBuffered();
}

FdOutputBuffer::int_type FdOutputBuffer::overflow(int_type ch)
{
    if (!writeBuffered())
        return traits_type::eof();
    if (!traits_type::eq_int_type(ch, traits_type::eof())) {
        const char byte = traits_type::to_char_type(ch);
        append(&byte, 1);
    }
    // Called with eof, this only empties the block; not_eof keeps that success from looking like
    // failure.
    return traits_type::not_eof(ch);
}

std::streamsize FdOutputBuffer::xsputn(const char* text, std::streamsize size)
{
    const auto length = static_cast<std::size_t>(size);
    if (length <= static_cast<std::size_t>(epptr() - pptr())) {
        append(text, length);
        return size;
    }
    // Buffered text must go first to keep the order: with 65,000 of 65,536 bytes used, a piece of
    // 536 still fits, but 537 causes this write.
    if (!writeBuffered())
        return 0;
    if (length < buffer_.size()) {
        append(text, length);
        return size;
    }
    return writeAll(text, length) ? size : 0;
}

int FdOutputBuffer::sync()
{
    return writeBuffered() ? 0 : -1;
}

bool FdOutputBuffer::writeBuffered()
{
    const bool written = writeAll(pbase(), static_cast<std::size_t>(pptr() - pbase()));
    // What a failed write left is dropped: the output has a gap from there on anyway.
    setp(buffer_.data(), buffer_.data() + buffer_.size());
    return written;
}

bool FdOutputBuffer::writeAll(const char* data, std::size_t size)
{
    while (size > 0) {
        const ssize_t written = ::write(fd_, data, size);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0) {
            // write(2) gives 0 for a nonzero size only on odd devices; that is still no progress.
            if (error_ == 0)
                error_ = written < 0 ? errno : EIO;
            return false;
        }
        // write(2) may take only part: if 100 of 300 bytes went out, the loop continues with the
        // other 200.
        data += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

// The caller must have made sure that size bytes fit; this also keeps the count within pbump's
// int.
void FdOutputBuffer::append(const char* data, std::size_t size)
{
    std::memcpy(pptr(), data, size);
    pbump(static_cast<int>(size));
}

} // namespace orvex::cli
