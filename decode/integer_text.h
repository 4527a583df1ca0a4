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

} // namespace orvex
