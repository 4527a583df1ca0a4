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

constexpr std::size_t kWord = sizeof(std::uint64_t);

// Returns the index of the first byte from 0x80 among the eight at word, not counting the first
// skip of them, or 8 when there is none.
std::size_t FirstHighByte(const char* word, std::size_t skip)
{
    constexpr std::uint64_t kHighBits = 0x8080808080808080u;
    std::uint64_t bits;
    std::memcpy(&bits, word, sizeof bits);
    bits &= kHighBits;
    // The first byte in memory is the lowest of the word on a little-endian machine.
    if constexpr (std::endian::native == std::endian::little) {
        bits &= ~std::uint64_t {0} << (8 * skip);
        return bits == 0 ? kWord : static_cast<std::size_t>(std::countr_zero(bits)) / 8;
    } else {
        bits &= ~std::uint64_t {0} >> (8 * skip);
        return bits == 0 ? kWord : static_cast<std::size_t>(std::countl_zero(bits)) / 8;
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
    const std::size_t n = text.size();
    std::size_t run = 0;
    std::size_t i = 0;
    while (i < n) {
        std::size_t high = n;
        if (n - i >= kWord) {
            high = i + FirstHighByte(text.data() + i, 0);
            if (high == i + kWord) {
                i = high;
                continue;
            }
        } else if (n >= kWord) {
            // The last bytes: read the text's last word again, skipping what was already read.
            high = n - kWord + FirstHighByte(text.data() + n - kWord, kWord - (n - i));
            if (high == n)
                break;
        } else {
            while (high == n && i < n) {
                if (static_cast<unsigned char>(text[i]) >= 0x80)
                    high = i;
                ++i;
            }
            if (high == n)
                break;
        }
        out.append(text.substr(run, high - run));
        AppendUtf8(Windows1252CodePoint(static_cast<unsigned char>(text[high])), out);
        run = i = high + 1;
    }
    out.append(text.substr(run));
}

} // namespace orvex
