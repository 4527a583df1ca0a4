#pragma once

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace orvex {

// A whole capture or export failed; the message names the file and the reason.
class CaptureError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// What the user is told of a capture file that no longer holds what it held when it was opened.
inline constexpr std::string_view kCaptureChangedText
    = "the capture changed on disk since it was opened; open it again";

// A frame of an opened capture no longer reads back as it was indexed: the file was truncated or
// rewritten since it was opened. Its message names the file, the frame and where its record was.
class CaptureChanged : public CaptureError
{
public:
    // frame is 1-based; offset is where its records start in the file.
    CaptureChanged(const std::string& path, std::size_t frame, std::uint64_t offset);
};

// Returns "<what> '<path>': <reason of errno>".
std::string SystemErrorText(const std::string& what, const std::string& path, int error);

// Returns "cannot read capture file '<path>': <reason>".
std::string CaptureReadErrorText(const std::string& path, const std::string& reason);

} // namespace orvex
