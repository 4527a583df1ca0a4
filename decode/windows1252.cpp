#include "decode/windows1252.h"

#include <bit>
#include <cstdint>
#include <cstring>

namespace orvex {

namespace {

// Code points of the bytes 0x80 to 0x9F; every other byte is its own code point (Latin-1).
constexpr char32_t kHighControls[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

void AppendUtf8(char32_t c, std::string& out)
{
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

} // namespace

char32_t Windows1252CodePoint(unsigned char byte)
{
    return byte >= 0x80 && byte <= 0x9F ? kHighControls[byte - 0x80] : char32_t {byte};
}

std::string Windows1252ToUtf8(std::string_view text)
{
    std::string out;
    out.reserve(text.size() + text.size() / 4);
    AppendWindows1252AsUtf8(text, out);
    return out;
}

void AppendWindows1252AsUtf8(std::string_view text, std::string& out)
{
    // ASCII stands as itself in UTF-8: copy runs of it whole and convert only the bytes from 0x80,
    // finding them eight bytes at a time.
    constexpr std::uint64_t kHighBits = 0x8080808080808080u;
    std::size_t run = 0;
    std::size_t i = 0;
    while (i < text.size()) {
        std::size_t high = i;
        if (text.size() - i >= sizeof(std::uint64_t)) {
            std::uint64_t word;
            std::memcpy(&word, text.data() + i, sizeof word);
            const std::uint64_t highBits = word & kHighBits;
            if (highBits == 0) {
                i += sizeof word;
                continue;
            }
            // The first byte in memory is the lowest of the word on a little-endian machine.
            const int bit = std::endian::native == std::endian::little ? std::countr_zero(highBits)
                                                                        : std::countl_zero(highBits);
            high = i + static_cast<std::size_t>(bit) / 8;
        } else if (static_cast<unsigned char>(text[i]) < 0x80) {
            ++i;
            continue;
        }
        out.append(text.substr(run, high - run));
        AppendUtf8(Windows1252CodePoint(static_cast<unsigned char>(text[high])), out);
        run = i = high + 1;
    }
    out.append(text.substr(run));
}

} // namespace orvex
