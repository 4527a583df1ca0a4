/*
 * Cuts the text at its last colon, checks the host's brackets and colons, then parses the rest as
 * the port; a failure in either part gives nothing.
 */
#include "cli/host_port.h"

#include <charconv>

namespace orvex::cli {

namespace {

std::optional<std::uint16_t> ParsePort(const std::string& text)
{
    unsigned value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars stops at the first non-digit, so the end check is what refuses "80x".
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || value == 0 || value > 65535)
        return std::nullopt;
    return static_cast<std::uint16_t>(value);
}

} // namespace

std::optional<HostPort> ParseHostPort(const std::string& text)
{
    const std::size_t colon = text.rfind(':');
    if (colon == std::string::npos)
        return std::nullopt;
    std::string host = text.substr(0, colon);
    // The brackets are dropped: "[::1]:8001" gives host "::1" and port 8001, while
    // "[localhost]:80" is refused for having no colon inside.
    if (host.size() >= 2 && host.front() == '[' && host.back() == ']') {
        host = host.substr(1, host.size() - 2);
        if (host.find(':') == std::string::npos)
            return std::nullopt;
    } else if (host.find_first_of(":[]") != std::string::npos) {
        // An IPv6 address without brackets: where it ends and the port begins is a guess.
        return std::nullopt;
    }
    const auto port = ParsePort(text.substr(colon + 1));
    if (host.empty() || !port)
        return std::nullopt;
    return HostPort{host, *port};
}

} // namespace orvex::cli
