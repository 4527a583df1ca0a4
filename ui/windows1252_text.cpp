/*
 * Converts both ways through one mapping, Windows1252CodePoint: reading looks each byte up,
 * writing searches for the byte that gives the character.
 */
#include "ui/windows1252_text.h"

#include "decode/windows1252.h"

#include <QList>

namespace orvex::ui {

namespace {

constexpr char kUnrepresentable = '?';

char ByteOf(char32_t codePoint)
{
    // The counter is wider than a byte, as an unsigned char could never pass 0xFF to end the loop.
    for (unsigned byte = 0; byte <= 0xFF; ++byte) {
        if (Windows1252CodePoint(static_cast<unsigned char>(byte)) == codePoint)
            return static_cast<char>(byte);
    }
    return kUnrepresentable;
}

} // namespace

QString FromWindows1252(std::string_view bytes)
{
    QString text;
    text.reserve(static_cast<qsizetype>(bytes.size()));
    // Every Windows-1252 character lies in the Basic Multilingual Plane: one UTF-16 unit each.
    for (const char byte : bytes)
        text.append(QChar(static_cast<char16_t>(Windows1252CodePoint(static_cast<unsigned char>(byte)))));
    return text;
}

std::string ToWindows1252(const QString& text)
{
    std::string bytes;
    bytes.reserve(static_cast<std::size_t>(text.size()));
    // Going through UCS-4 joins surrogate pairs, so an emoji becomes one '?' rather than two.
    for (const uint codePoint : text.toUcs4())
        bytes.push_back(ByteOf(codePoint));
    return bytes;
}

} // namespace orvex::ui
