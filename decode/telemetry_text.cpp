#include "decode/telemetry_text.h"

#include <charconv>
#include <iterator>

namespace orvex {

namespace {

constexpr std::int64_t kMillisecondsPerDay = 86'400'000;

// Appends value with at least width digits, zeros in front.
void AppendPadded(std::int64_t value, int width, std::string& out)
{
    char digits[24];
    const auto result = std::to_chars(std::begin(digits), std::end(digits), value);
    for (auto length = result.ptr - digits; length < width; ++length)
        out.push_back('0');
    out.append(digits, result.ptr);
}

struct CivilDate
{
    std::int64_t year;
    int month;
    int day;
};

// Returns the proleptic Gregorian date of a count of days since 1970-01-01 (H. Hinnant's
// days-to-civil algorithm: exact for every day an int64 of milliseconds can reach).
CivilDate DateOfDays(std::int64_t days)
{
    days += 719468;
    const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const std::int64_t dayOfEra = days - era * 146097;
    const std::int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const std::int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const std::int64_t shiftedMonth = (5 * dayOfYear + 2) / 153;
    const int day = static_cast<int>(dayOfYear - (153 * shiftedMonth + 2) / 5 + 1);
    const int month = static_cast<int>(shiftedMonth < 10 ? shiftedMonth + 3 : shiftedMonth - 9);
    return {yearOfEra + era * 400 + (month <= 2 ? 1 : 0), month, day};
}

// Returns the length of the valid UTF-8 sequence at the start of text, or 0 when there is none.
std::size_t Utf8SequenceLength(std::string_view text)
{
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned first = byte(0);
    if (first < 0x80)
        return 1;
    std::size_t length = 0;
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
        return 0;
    }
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
    AppendPadded(value, 1, out);
}

void AppendHundredths(std::int64_t hundredths, std::string& out)
{
    // The sign is written apart: -5 is "-0.05", whose whole part alone would lose it.
    std::uint64_t magnitude = static_cast<std::uint64_t>(hundredths);
    if (hundredths < 0) {
        out.push_back('-');
        magnitude = 0 - magnitude;
    }
    char digits[24];
    const auto whole = std::to_chars(std::begin(digits), std::end(digits), magnitude / 100);
    out.append(digits, whole.ptr).push_back('.');
    const auto cents = static_cast<char>(magnitude % 100);
    out.push_back(static_cast<char>('0' + cents / 10));
    out.push_back(static_cast<char>('0' + cents % 10));
}

void AppendIsoTime(std::int64_t milliseconds, std::string& out)
{
    std::int64_t days = milliseconds / kMillisecondsPerDay;
    std::int64_t rest = milliseconds % kMillisecondsPerDay;
    if (rest < 0) {
        rest += kMillisecondsPerDay;
        --days;
    }
    const CivilDate date = DateOfDays(days);
    AppendPadded(date.year, 4, out);
    out.push_back('-');
    AppendPadded(date.month, 2, out);
    out.push_back('-');
    AppendPadded(date.day, 2, out);
    out.push_back('T');
    AppendPadded(rest / 3'600'000, 2, out);
    out.push_back(':');
    AppendPadded(rest / 60'000 % 60, 2, out);
    out.push_back(':');
    AppendPadded(rest / 1000 % 60, 2, out);
    out.push_back('.');
    AppendPadded(rest % 1000, 3, out);
    out.push_back('Z');
}

void AppendAsValidUtf8(std::string_view text, std::string& out)
{
    while (!text.empty()) {
        const std::size_t length = Utf8SequenceLength(text);
        if (length == 0) {
            out.append("\xEF\xBF\xBD");
            text.remove_prefix(1);
        } else {
            out.append(text.substr(0, length));
            text.remove_prefix(length);
        }
    }
}

} // namespace orvex
