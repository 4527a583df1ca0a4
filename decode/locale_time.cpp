#include "decode/locale_time.h"

#include "decode/civil_date.h"
#include "decode/integer_text.h"
#include "decode/locale_charset.h"

#include <ctime>
#include <langinfo.h>
#include <limits>
#include <string_view>

namespace orvex {

namespace {

constexpr std::int64_t kSecondsPerDay = 86400;
// Years that every numeric field writes the same way strftime does: four-digit, not negative.
constexpr std::int64_t kFirstPlainYear = 1000;
constexpr std::int64_t kLastPlainYear = 9999;

struct CivilTime
{
    std::int64_t year;
    int month;
    int day;
    int hour;
    int minute;
    int second;
};

// Splits seconds since 1970 into the proleptic Gregorian calendar.
CivilTime ToCivil(std::int64_t seconds)
{
    const DayAndRest split = SplitDay(seconds, kSecondsPerDay);
    const CivilDate date = DateOfDays(split.day);
    return {date.year, date.month, date.day, static_cast<int>(split.rest / 3600),
        static_cast<int>(split.rest / 60 % 60), static_cast<int>(split.rest % 60)};
}

// The numeric conversions written directly, with their widths: the day, the month, the year in
// the century, the year, the hour, the minute and the second.
constexpr std::string_view kNumericConversions = "dmyYHMS";
constexpr int kNumericWidths[] = {2, 2, 2, 4, 2, 2, 2};

// Appends what strftime writes for a locale format made only of literal bytes and the numeric
// conversions above, and ORs the literal bytes into literalBits. Returns false on any other
// conversion (a name, a flag, a width, an alternative form), and the caller then asks strftime.
bool AppendNumericFormat(const char* format, const CivilTime& time, std::string& out, unsigned char& literalBits)
{
    for (const char* at = format; *at != '\0'; ++at) {
        if (*at != '%') {
            out.push_back(*at);
            literalBits |= static_cast<unsigned char>(*at);
            continue;
        }
        ++at;
        if (*at == '%') {
            out.push_back('%');
            continue;
        }
        const std::size_t conversion = kNumericConversions.find(*at);
        if (conversion == std::string_view::npos)
            return false;
        const std::int64_t values[] = {time.day, time.month, time.year % 100, time.year, time.hour, time.minute,
            time.second};
        char digits[4]; // the widest conversion, the year, has four
        out.append(
            digits, WriteDigits(static_cast<std::uint64_t>(values[conversion]), kNumericWidths[conversion], digits));
    }
    return true;
}

// The date part last written directly, with the day and the date format it was written for:
// the frames of a capture mostly share their day, and the date costs as much as the time.
struct DateText
{
    std::int64_t day = std::numeric_limits<std::int64_t>::min();
    std::string format;
    CivilTime date{};
    bool direct = false;
    std::string text;
    unsigned char literalBits = 0;
};

// Returns the date part of seconds in dateFormat, as AppendNumericFormat writes it.
const DateText& DateOf(std::int64_t seconds, const char* dateFormat)
{
    thread_local DateText date;
    const std::int64_t day = SplitDay(seconds, kSecondsPerDay).day;
    if (day == date.day && date.format == dateFormat)
        return date;
    date.day = day;
    date.format = dateFormat;
    date.text.clear();
    date.literalBits = 0;
    date.date = ToCivil(seconds);
    date.direct = date.date.year >= kFirstPlainYear && date.date.year <= kLastPlainYear
        && AppendNumericFormat(dateFormat, date.date, date.text, date.literalBits);
    return date;
}

bool AppendDirectly(std::int64_t seconds, bool withTime, std::string& out, unsigned char& literalBits)
{
    const DateText& date = DateOf(seconds, ::nl_langinfo(D_FMT));
    if (!date.direct)
        return false;
    const std::size_t start = out.size();
    out.append(date.text);
    literalBits |= date.literalBits;
    if (!withTime)
        return true;
    const std::int64_t rest = seconds - date.day * kSecondsPerDay;
    const CivilTime time{date.date.year, date.date.month, date.date.day, static_cast<int>(rest / 3600),
        static_cast<int>(rest / 60 % 60), static_cast<int>(rest % 60)};
    out.push_back(' ');
    if (!AppendNumericFormat(::nl_langinfo(T_FMT), time, out, literalBits)) {
        out.resize(start);
        return false;
    }
    return true;
}

void AppendWithStrftime(std::int64_t seconds, bool withTime, std::string& out)
{
    const auto time = static_cast<std::time_t>(seconds);
    std::tm utc{};
    if (::gmtime_r(&time, &utc) == nullptr) {
        out.append("?");
        return;
    }
    char text[128];
    const std::size_t length = std::strftime(text, sizeof text, withTime ? "%x %X" : "%x", &utc);
    out.append(text, length);
}

// Does what AppendLocaleDateTime does and returns whether the text may hold bytes from 0x80, in
// the locale's own character set: false when it was built directly from ASCII literals only.
bool AppendInLocaleCharset(std::int64_t seconds, std::string& out)
{
    const bool withTime = seconds % kSecondsPerDay != 0;
    unsigned char literalBits = 0;
    if (AppendDirectly(seconds, withTime, out, literalBits))
        return literalBits >= 0x80;
    AppendWithStrftime(seconds, withTime, out);
    return true;
}

} // namespace

void AppendLocaleDateTime(std::int64_t seconds, std::string& out)
{
    AppendInLocaleCharset(seconds, out);
}

void AppendLocaleDateTimeAsUtf8(std::int64_t seconds, std::string& out)
{
    const std::size_t start = out.size();
    // Numbers and ASCII literals, as in the C locale, need no conversion.
    if (AppendInLocaleCharset(seconds, out))
        TimeLocaleTextToUtf8(out, start);
}

} // namespace orvex
