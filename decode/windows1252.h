#pragma once

#include <string>
#include <string_view>

namespace orvex {

// Returns the Unicode code point of a Windows-1252 byte. The five bytes the code page leaves
// undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) keep their own value, as the C1 controls.
char32_t Windows1252CodePoint(unsigned char byte);

// Returns the UTF-8 form of a Windows-1252 text.
std::string Windows1252ToUtf8(std::string_view text);

// Appends the UTF-8 form of a Windows-1252 text to out.
void AppendWindows1252AsUtf8(std::string_view text, std::string& out);

} // namespace orvex
