#pragma once

#include <cstddef>
#include <string>

namespace orvex {

// Converts text from byte from on, written by the C library for the current time locale
// (LC_TIME) in that locale's character set (UTF-8, EUC-JP, ISO-8859-1...), to UTF-8 in place.
// Bytes that are not a character of that set, and a character cut short at the end, become '?'.
// ASCII text is left as it is without looking the character set up: every locale's set holds
// ASCII as itself.
void TimeLocaleTextToUtf8(std::string& text, std::size_t from);

} // namespace orvex
