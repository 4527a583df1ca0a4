/*
 * Table-driven checks of three functions that append text to a string the caller owns: a count of
 * hundredths as a decimal, milliseconds since 1970 as a UTC timestamp, and raw bytes as valid
 * UTF-8. Two small wrappers start from an empty string and return it, so a row compares one input
 * with one text. The comparisons are non-fatal and run under a trace of the input, so a failing
 * row is named and the rows after it still run.
 */
#include "decode/telemetry_text.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdint>
#include <string>

namespace orvex {
namespace {

std::string Hundredths(std::int64_t value)
{
    std::string text;
    AppendHundredths(value, text);
    return text;
}

std::string IsoTime(std::int64_t milliseconds)
{
    std::string text;
    AppendIsoTime(milliseconds, text);
    return text;
}

TEST(AppendHundredths, WritesTwoDecimalsWithTheSignInFront)
{
    // Values from -99 to -1 need the sign written separately: -5 / 100 is 0 in C++, yet the text
    // must be "-0.05". INT64_MIN has no positive counterpart in int64_t, so a plain negation
    // before splitting off the digits would overflow.
    const struct
    {
        std::int64_t value;
        const char* text;
    } cases[] = {
        {2350, "23.50"},
        {-512, "-5.12"},
        {5, "0.05"},
        {-5, "-0.05"},
        {-50, "-0.50"},
        {0, "0.00"},
        {100, "1.00"},
        {-100, "-1.00"},
        {2147483647, "21474836.47"},
        {-2147483648, "-21474836.48"},
        {INT64_MIN, "-92233720368547758.08"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(Hundredths(c.value), c.text);
    }
}

TEST(AppendHundredths, KeepsThePointInALocaleWithADecimalComma)
{
    // A later setlocale call may overwrite the returned name, so it is copied into a string first.
    const std::string saved = std::setlocale(LC_ALL, nullptr);
    if (std::setlocale(LC_ALL, "de_DE.UTF-8") == nullptr)
        GTEST_SKIP() << "no de_DE.UTF-8 locale on this machine";
    const std::string text = Hundredths(-1234);
    // The locale belongs to the whole process, so later tests depend on its being put back.
    std::setlocale(LC_ALL, saved.c_str());
    EXPECT_EQ(text, "-12.34");
}

TEST(AppendIsoTime, WritesUtcWithMilliseconds)
{
    // The row for -1 needs division that rounds down: truncation would give second 0 and
    // millisecond -1 instead of the last millisecond of the day before.
    const struct
    {
        std::int64_t milliseconds;
        const char* text;
    } cases[] = {
        {0, "1970-01-01T00:00:00.000Z"}, {1650717298258, "2022-04-23T12:34:58.258Z"},
        {1797154867999, "2026-12-13T09:41:07.999Z"}, {951782400000, "2000-02-29T00:00:00.000Z"},
        {4107542399001, "2100-02-28T23:59:59.001Z"}, // 2100 is no leap year
        {4107542400000, "2100-03-01T00:00:00.000Z"}, {-1, "1969-12-31T23:59:59.999Z"},
        {281474976710655, "10889-08-02T05:31:50.655Z"}, // the most six bytes hold
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.milliseconds);
        EXPECT_EQ(IsoTime(c.milliseconds), c.text);
    }
}

TEST(AppendAsValidUtf8, KeepsUtf8AndReplacesStrayBytes)
{
    // Each bad byte gives its own EF BF BD, not each bad sequence: the three bytes of the
    // surrogate become three replacements.
    const struct
    {
        std::string in;
        std::string out;
    } cases[] = {
        {"plain/path.kss", "plain/path.kss"},
        {"caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x9B\xB0", "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x9B\xB0"},
        {"caf\xE9.kss", "caf\xEF\xBF\xBD.kss"}, // a Windows-1252 name
        {"\xC0\xAF", "\xEF\xBF\xBD\xEF\xBF\xBD"}, // overlong '/'
        {"\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"}, // a surrogate
        {"end\xE2\x82", "end\xEF\xBF\xBD\xEF\xBF\xBD"}, // cut short
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in);
        std::string out;
        AppendAsValidUtf8(c.in, out);
        EXPECT_EQ(out, c.out);
    }
}

} // namespace
} // namespace orvex
