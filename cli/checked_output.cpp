/*
 * Turns a stream's failed state into an exception by testing it after each write and flush, so
 * callers need no checks of their own.
 */
#include "cli/checked_output.h"

#include "cli/fd_output_buffer.h"

#include <cerrno>
#include <cstring>

namespace orvex::cli {

OutputError::OutputError(int errorNumber)
    : std::runtime_error(std::strerror(errorNumber))
    , errorNumber_(errorNumber)
{
}

CheckedOutput::CheckedOutput(std::ostream& out)
    : out_(out)
{
}

void CheckedOutput::write(std::string_view text)
{
    out_.write(text.data(), static_cast<std::streamsize>(text.size()));
    throwIfFailed();
}

void CheckedOutput::flush()
{
    out_.flush();
    throwIfFailed();
}

void CheckedOutput::throwIfFailed() const
{
    if (out_)
        return;
    const auto* buffer = dynamic_cast<const FdOutputBuffer*>(out_.rdbuf());
    // A stream can fail without its buffer having recorded an error, so a zero from writeError()
    // also becomes EIO.
    const int reason = buffer != nullptr && buffer->writeError() != 0 ? buffer->writeError() : EIO;
    throw OutputError(reason);
}

} // namespace orvex::cli
