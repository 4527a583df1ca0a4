/*
 * Turns numbers, times and text into the characters of an export, each Append function adding to
 * the end of a string the caller owns and keeping what it already holds. Numbers and times are put
 * together in a small stack buffer and appended in one go. AppendNumberValue picks the number
 * format by field type, while AppendAsValidUtf8 walks its text with Utf8SequenceLength. Nothing is
 * remembered between calls.
 */
#include "decode/telemetry_text.h"

#include "decode/civil_date.h"
#include "decode/integer_text.h"

#include <charconv>
#include <iterator>

namespace orvex {

namespace {

constexpr std::int64_t kMillisecondsPerDay = 86'400'000;

// Returns the length of the valid UTF-8 sequence at the start of text, or 0 when there is none.
std::size_t Utf8SequenceLength(std::string_view text)
{
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    // Read without a size check, so text must not be empty.
    const unsigned first = byte(0);
    if (first < 0x80)
        return 1;
    std::size_t length = 0;
    // These bounds apply to the second byte alone, where some first bytes allow less than 0x80 to
    // 0xBF; later bytes have the full range.
    unsigned low = 0x80;
    unsigned high = 0xBF;
    if (first >= 0xC2 && first <= 0xDF) {
        length = 2;
    } else if (first >= 0xE0 && first <= 0xEF) {
        length = 3;
        low = first == 0xE0 ? 0xA0 : 0x80; // no overlong forms
        high = first == 0xED ? 0x9F : 0xBF; // no surrogates
    } else if (first >= 0xF0 && first <= 0xF4) {
        length = 4;
        low = first == 0xF0 ? 0x90 : 0x80;
        high = first == 0xF4 ? 0x8F : 0xBF; // nothing past U+10FFFF
    } else {
        // A stray continuation byte, 0xC0 or 0xC1 (overlong forms only), or a byte from 0xF5.
        return 0;
    }
    // The size test comes first: it keeps byte(1) and the loop below inside text when a sequence
    // is cut short.
    if (text.size() < length || byte(1) < low || byte(1) > high)
        return 0;
    for (std::size_t i = 2; i < length; ++i) {
        if (byte(i) < 0x80 || byte(i) > 0xBF)
            return 0;
    }
    return length;
}

} // namespace

void AppendDecimal(std::int64_t value, std::string& out)
{
    // The longest value, -9223372036854775808, takes 20 characters, so the conversion cannot run
    // out of room.
    char digits[24];
    const auto result = std::to_chars(std::begin(digits), std::end(digits), value);
    out.append(digits, result.ptr);
}

void AppendHundredths(std::int64_t hundredths, std::string& out)
{
    // The sign is written apart: -5 is "-0.05", whose whole part alone would lose it.
    char text[32];
    char* at = text;
    std::uint64_t magnitude = static_cast<std::uint64_t>(hundredths);
    if (hundredths < 0) {
        *at++ = '-';
        // Negated as unsigned, since the smallest int64 has no positive counterpart. For -5 this
        // gives 5, then 0 and 05 around the point.
        magnitude = 0 - magnitude;
    }
    at = std::to_chars(at, std::end(text), magnitude / 100).ptr;
    *at++ = '.';
    at = WriteDigits(magnitude % 100, 2, at);
    out.append(text, at);
}

bool AppendNumberValue(FieldValueType type, std::int64_t number, std::string& out)
{
    switch (type) {
    case FieldValueType::Integer:
    case FieldValueType::Rssi:
        AppendDecimal(number, out);
        return true;
    case FieldValueType::Hundredths:
        AppendHundredths(number, out);
        return true;
    case FieldValueType::Text:
        break;
    }
    return false;
}

void AppendIsoTime(std::int64_t milliseconds, std::string& out)
{
    // The rest must come back as 0 to 86'399'999 even for a negative time, because the cast below
    // would make a negative rest huge.
    const DayAndRest split = SplitDay(milliseconds, kMillisecondsPerDay);
    const CivilDate date = DateOfDays(split.day);
    const auto ms = static_cast<std::uint64_t>(split.rest);
    // Written into one buffer and appended at once: an export writes a time on every row.
    char text[48];
    char* at = text;
    if (date.year >= 0 && date.year <= 9999)
        at = WriteDigits(static_cast<std::uint64_t>(date.year), 4, at);
    else
        at = std::to_chars(at, std::end(text), date.year).ptr;
    *at++ = '-';
    at = WriteDigits(static_cast<std::uint64_t>(date.month), 2, at);
    *at++ = '-';
    at = WriteDigits(static_cast<std::uint64_t>(date.day), 2, at);
    *at++ = 'T';
    // For example 45'298'258 ms gives 12 hours, 754 % 60 = 34 minutes, 45'298 % 60 = 58 seconds
    // and 258 ms.
    at = WriteDigits(ms / 3'600'000, 2, at);
    *at++ = ':';
    at = WriteDigits(ms / 60'000 % 60, 2, at);
    *at++ = ':';
    at = WriteDigits(ms / 1000 % 60, 2, at);
    *at++ = '.';
    at = WriteDigits(ms % 1000, 3, at);
    *at++ = 'Z';
    out.append(text, at);
}

void AppendAsValidUtf8(std::string_view text, std::string& out)
{
    while (!text.empty()) {
        const std::size_t length = Utf8SequenceLength(text);
        if (length == 0) {
            out.append("\xEF\xBF\xBD");
            // Just one byte is skipped, so the next may start a sequence: E2 82 41 becomes two
            // U+FFFD and "A".
            text.remove_prefix(1);
        } else {
            out.append(text.substr(0, length));
            text.remove_prefix(length);
        }
    }
}

} // namespace orvex
