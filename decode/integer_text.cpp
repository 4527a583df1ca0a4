/*
 * Turns the text of a field into a 32-bit integer, cheapest reading first. ParseInteger hands the
 * untouched text to ParseShortDecimal, and only when that declines does it skip blanks and look
 * for a hexadecimal prefix, then a sign. Both slower branches end in ParseDigits, each with its
 * own base and limit. No state is kept between calls.
 */
#include "decode/integer_text.h"

namespace orvex {

int DigitValue(char c, int base)
{
    // 99 lies above every allowed base, so a character that is no digit fails the same test as a
    // digit too large for the base, such as 'a' in base 10.
    int value = 99;
    if (c >= '0' && c <= '9')
        value = c - '0';
    else if (c >= 'a' && c <= 'f')
        value = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F')
        value = c - 'A' + 10;
    return value < base ? value : -1;
}

namespace {

// Reads digits up to the end of the text into a value no greater than limit.
std::optional<std::uint64_t> ParseDigits(std::string_view digits, int base, std::uint64_t limit)
{
    if (digits.empty())
        return std::nullopt;
    std::uint64_t value = 0;
    for (const char c : digits) {
        const int digit = DigitValue(c, base);
        if (digit < 0)
            return std::nullopt;
        value = value * static_cast<std::uint64_t>(base) + static_cast<std::uint64_t>(digit);
        // Checked after each digit: value is at most 0xFFFFFFFF before the multiplication, so even
        // times 16 it cannot wrap 64 bits, however long the text.
        if (value > limit)
            return std::nullopt;
    }
    return value;
}

std::size_t HexPrefixLength(std::string_view text)
{
    if (text.starts_with("0x") || text.starts_with("0X"))
        return 2;
    if (text.starts_with('$') || text.starts_with('x') || text.starts_with('X'))
        return 1;
    return 0;
}

// Reads the usual field at once: one to nine decimal digits, perhaps after a minus sign, which
// cannot pass 32 bits. Returns false for anything else, left to the rules below.
bool ParseShortDecimal(std::string_view text, std::int32_t& value)
{
    const bool negative = !text.empty() && text[0] == '-';
    const std::size_t first = negative ? 1 : 0;
    if (text.size() <= first || text.size() - first > 9)
        return false;
    std::int32_t magnitude = 0;
    for (std::size_t i = first; i < text.size(); ++i) {
        // A character below '0' wraps to a huge unsigned number, so one comparison refuses both
        // sides of the digit range.
        const unsigned digit = static_cast<unsigned char>(text[i]) - unsigned{'0'};
        if (digit > 9)
            return false;
        magnitude = magnitude * 10 + static_cast<std::int32_t>(digit);
    }
    value = negative ? -magnitude : magnitude;
    return true;
}

} // namespace

std::optional<std::int32_t> ParseInteger(std::string_view text)
{
    if (std::int32_t value = 0; ParseShortDecimal(text, value))
        return value;
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string_view::npos)
        return std::nullopt;
    text.remove_prefix(first);

    if (const std::size_t prefix = HexPrefixLength(text); prefix > 0) {
        const auto value = ParseDigits(text.substr(prefix), 16, 0xFFFFFFFFu);
        if (!value)
            return std::nullopt;
        return static_cast<std::int32_t>(static_cast<std::uint32_t>(*value));
    }

    const bool negative = text.starts_with('-');
    if (negative || text.starts_with('+'))
        text.remove_prefix(1);
    // The negative side reaches one further. The magnitude 2147483648 does not fit a signed 32-bit
    // integer, so the sign is applied in 64 bits before narrowing.
    const std::uint64_t limit = negative ? 2147483648u : 2147483647u;
    const auto value = ParseDigits(text, 10, limit);
    if (!value)
        return std::nullopt;
    const auto magnitude = static_cast<std::int64_t>(*value);
    return static_cast<std::int32_t>(negative ? -magnitude : magnitude);
}

} // namespace orvex
