#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace orvex {

// Returns the 32-bit integer a telemetry field spells, or nothing when it spells none.
// Leading blanks (0x20 only) are skipped; then either an optional '+' or '-' and decimal
// digits from -2147483648 to 2147483647, or a hexadecimal prefix ("$", "x", "X", "0x", "0X",
// no sign before it) and hexadecimal digits up to FFFFFFFF, taken as two's complement
// (FFFFFFFF is -1). Nothing may follow the digits, not even a blank.
std::optional<std::int32_t> ParseInteger(std::string_view text);

// The value of c as a digit of base (at most 16; letters in either case), or -1 when it is none.
int DigitValue(char c, int base);

// Writes value (0 to 10^width - 1) as exactly width digits, zeros in front; returns the end.
// Inline: every reception time written goes through it several times.
inline char* WriteDigits(std::uint64_t value, int width, char* at)
{
    for (int i = width - 1; i >= 0; --i) {
        at[i] = static_cast<char>('0' + value % 10);
        value /= 10;
    }
    return at + width;
}

} // namespace orvex
