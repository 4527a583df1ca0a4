#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace orvex::cli {

struct HostPort
{
    std::string host;
    std::uint16_t port = 0;
};

// Reads "HOST:PORT" as --connect takes it: a host name or IPv4 address, or an IPv6 address in
// brackets ("[::1]:8001"), then a colon and a port from 1 to 65535. Nothing when the text is not
// of that form.
std::optional<HostPort> ParseHostPort(const std::string& text);

} // namespace orvex::cli
