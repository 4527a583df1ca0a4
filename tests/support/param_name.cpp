/*
 * Turns any text into letters, digits and underscores in one pass, spelling out the other
 * characters as a word from a table or, without one, as "x" and two hex digits. For example, "1,5"
 * gives "1_comma_5".
 */
#include "tests/support/param_name.h"

namespace orvex::test {

namespace {

const char* WordFor(char c)
{
    switch (c) {
    case ' ':
        return "blank";
    case '\t':
        return "tab";
    case '-':
        return "minus";
    case '+':
        return "plus";
    case '$':
        return "dollar";
    case ',':
        return "comma";
    case '.':
        return "point";
    case '_':
        return "underscore";
    default:
        return nullptr;
    }
}

bool IsLetterOrDigit(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

} // namespace

std::string ParamName(std::string_view text)
{
    if (text.empty())
        return "empty";
    std::string name;
    for (const char c : text) {
        if (IsLetterOrDigit(c)) {
            name.push_back(c);
            continue;
        }
        // The separator is left out at the start and after another word, so "- 5" gives
        // "minus_blank_5" with single underscores.
        if (!name.empty() && name.back() != '_')
            name.push_back('_');
        if (const char* word = WordFor(c)) {
            name.append(word);
        } else {
            constexpr char kDigits[] = "0123456789ABCDEF";
            // Made unsigned so that a byte from 0x80 up gives table indexes from 0 to 15: 0xE9
            // becomes "xE9_".
            const auto byte = static_cast<unsigned char>(c);
            name.append("x").push_back(kDigits[byte >> 4]);
            name.push_back(kDigits[byte & 0x0F]);
        }
        name.push_back('_');
    }
    return name;
}

} // namespace orvex::test
