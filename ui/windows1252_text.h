#pragma once

#include <QString>

#include <string>
#include <string_view>

namespace orvex::ui {

// Returns the text of Windows-1252 bytes from the decoder: 0xB0 becomes the degree sign and
// 0x92 the right single quote; every byte gives exactly one character.
QString FromWindows1252(std::string_view bytes);

// Returns the Windows-1252 bytes of a text; characters the code page lacks become '?'.
std::string ToWindows1252(const QString& text);

} // namespace orvex::ui
