#include "decode/capture_data.h"

#include <algorithm>

namespace orvex {

std::string_view CaptureData::PayloadText(std::size_t i) const
{
    const std::string_view frame = Frame(i).decoded;
    return frame.size() > kPayloadStart ? frame.substr(kPayloadStart) : std::string_view();
}

std::string HexLine(std::string_view bytes)
{
    std::string line;
    line.reserve(bytes.size() * 3);
    for (const char c : bytes) {
        const auto hex = ByteToHex(static_cast<unsigned char>(c));
        line.push_back(hex[0]);
        line.push_back(hex[1]);
        line.push_back(' ');
    }
    return line;
}

std::string HexToCallsign(std::string_view address, std::size_t n)
{
    std::string callsign(address.substr(0, std::min(n, address.size())));
    // Shifting as unsigned brings in a zero top bit: 0x82 becomes 0x41, 'A'.
    for (char& c : callsign)
        c = static_cast<char>(static_cast<unsigned char>(c) >> 1);
    return callsign;
}

} // namespace orvex
