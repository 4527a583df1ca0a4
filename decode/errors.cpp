#include "decode/errors.h"

#include <cstring>

namespace orvex {

std::string SystemErrorText(const std::string& what, const std::string& path, int error)
{
    std::string text = what;
    text.append(" '").append(path).append("': ").append(std::strerror(error));
    return text;
}

} // namespace orvex
