/*
 * Builds the messages that capture errors carry, each naming the file concerned and what went
 * wrong.
 */
#include "decode/errors.h"

#include <cstring>

namespace orvex {

CaptureChanged::CaptureChanged(const std::string& path, std::size_t frame, std::uint64_t offset)
    : CaptureError("capture file '" + path + "', frame " + std::to_string(frame) + " at byte " + std::to_string(offset)
        + ": " + std::string(kCaptureChangedText))
{
}

// The error number comes in by value, so the string work here cannot change it before strerror
// reads it.
std::string SystemErrorText(const std::string& what, const std::string& path, int error)
{
    std::string text = what;
    text.append(" '").append(path).append("': ").append(std::strerror(error));
    return text;
}

std::string CaptureReadErrorText(const std::string& path, const std::string& reason)
{
    return "cannot read capture file '" + path + "': " + reason;
}

} // namespace orvex
