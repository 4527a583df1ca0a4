#pragma once

#include <stdexcept>
#include <string>

namespace orvex {

// A whole capture or export failed; the message names the file and the reason.
class CaptureError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// Returns "<what> '<path>': <reason of errno>".
std::string SystemErrorText(const std::string& what, const std::string& path, int error);

} // namespace orvex
