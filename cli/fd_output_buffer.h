#pragma once

#include <cstddef>
#include <streambuf>
#include <vector>

namespace orvex::cli {

// A stream buffer that writes to a file descriptor and keeps the errno of the write that failed,
// which std::ostream forgets: orvex-decode names the reason when its output cannot be written.
// Pieces larger than its buffer go to the descriptor directly.
class FdOutputBuffer : public std::streambuf
{
public:
    explicit FdOutputBuffer(int fd);
    // Writes what is still buffered unless a write failed before; nobody hears of a failure here,
    // so whoever needs to know flushes first.
    ~FdOutputBuffer() override;
    FdOutputBuffer(const FdOutputBuffer&) = delete;
    FdOutputBuffer& operator=(const FdOutputBuffer&) = delete;

    // The errno of the first write that failed; 0 while every write succeeded.
    int writeError() const { return error_; }

protected:
    int_type overflow(int_type ch) override;
    std::streamsize xsputn(const char* text, std::streamsize size) override;
    int sync() override;

private:
    bool writeBuffered();
    bool writeAll(const char* data, std::size_t size);
    void append(const char* data, std::size_t size);

    int fd_;
    int error_ = 0;
    std::vector<char> buffer_;
};

} // namespace orvex::cli
