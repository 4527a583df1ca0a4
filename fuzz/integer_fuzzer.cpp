// Takes any bytes as a telemetry field and checks the integer conversion against a reference
// written another way: from std::from_chars on the digits, with the prefixes and the range
// handled apart.
#include "decode/integer_text.h"
#include "fuzz/fuzz_check.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace {

// Compares against plain ranges, so a byte above 0x7F, which is negative where char is signed, is
// simply not a digit.
bool IsDecimalDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool IsHexDigit(char c)
{
    return IsDecimalDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Gives a value only when the whole text is one number in range. std::from_chars stops quietly at
// the first foreign character, so the end pointer is checked as well as the error.
template <typename Number>
std::optional<Number> FromChars(std::string_view digits, int base)
{
    Number value {};
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value, base);
    if (error != std::errc() || end != digits.data() + digits.size())
        return std::nullopt;
    return value;
}

std::optional<std::int32_t> ReferenceParse(std::string_view text)
{
    // Text that is empty or all blanks makes find_first_not_of return npos; std::min turns that
    // into the text's length, so nothing is left and the digit checks below reject it.
    text.remove_prefix(std::min(text.find_first_not_of(' '), text.size()));

    std::optional<std::string_view> hexDigits;
    if (text.starts_with("0x") || text.starts_with("0X"))
        hexDigits = text.substr(2);
    else if (text.starts_with('$') || text.starts_with('x') || text.starts_with('X'))
        hexDigits = text.substr(1);
    if (hexDigits) {
        if (hexDigits->empty() || !std::all_of(hexDigits->begin(), hexDigits->end(), IsHexDigit))
            return std::nullopt;
        // Read in 64 bits so that the 32-bit limit is a check of its own: $FFFFFFFF passes and
        // becomes -1 by its bit pattern, while $100000000 is refused.
        const auto value = FromChars<std::uint64_t>(*hexDigits, 16);
        if (!value || *value > UINT32_MAX)
            return std::nullopt;
        return static_cast<std::int32_t>(static_cast<std::uint32_t>(*value));
    }

    // The sign is looked for only after the hex prefixes, so -$1 loses its minus here and then
    // fails on the dollar sign.
    const bool negative = text.starts_with('-');
    if (negative || text.starts_with('+'))
        text.remove_prefix(1);
    if (text.empty() || !std::all_of(text.begin(), text.end(), IsDecimalDigit))
        return std::nullopt;
    // The magnitude is wider than the result because the negative side reaches one further:
    // 2147483648 is accepted with a minus and refused without one.
    const auto magnitude = FromChars<std::int64_t>(text, 10);
    if (!magnitude)
        return std::nullopt;
    const std::int64_t value = negative ? -*magnitude : *magnitude;
    if (value < INT32_MIN || value > INT32_MAX)
        return std::nullopt;
    return static_cast<std::int32_t>(value);
}

std::string HexText(std::int32_t value)
{
    // Eight digits hold any 32-bit value, so to_chars cannot run out of room; -3 comes out as
    // $fffffffd.
    char digits[9] = {};
    const auto result = std::to_chars(digits, digits + 8, static_cast<std::uint32_t>(value), 16);
    return "$" + std::string(digits, result.ptr);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(bytes), size);
    const std::optional<std::int32_t> value = orvex::ParseInteger(text);
    // Compares the optionals themselves, so text refused by one side and accepted by the other
    // fails too.
    ORVEX_FUZZ_CHECK(value == ReferenceParse(text));
    if (value) {
        // Every value the conversion gives, it reads back from its decimal and its hex writing.
        ORVEX_FUZZ_CHECK(orvex::ParseInteger(std::to_string(*value)) == value);
        ORVEX_FUZZ_CHECK(orvex::ParseInteger(HexText(*value)) == value);
    }
    return 0;
}
