#include "decode/locale_time.h"

#include "decode/civil_date.h"
#include "decode/locale_charset.h"

#include <ctime>
#include <langinfo.h>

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
    std::int64_t days = seconds / kSecondsPerDay;
    std::int64_t rest = seconds % kSecondsPerDay;
    if (rest < 0) {
        rest += kSecondsPerDay;
        --days;
    }
    const CivilDate date = DateOfDays(days);
    return {date.year, date.month, date.day, static_cast<int>(rest / 3600), static_cast<int>(rest / 60 % 60),
        static_cast<int>(rest % 60)};
}

void AppendDigits(std::int64_t value, int digits, std::string& out)
{
    char text[4];
    for (int i = digits - 1; i >= 0; --i) {
        text[i] = static_cast<char>('0' + value % 10);
        value /= 10;
    }
    out.append(text, static_cast<std::size_t>(digits));
}

// Appends what strftime writes for a locale format made only of literal bytes and the numeric
// conversions below, and ORs the literal bytes into literalBits. Returns false on any other
// conversion (a name, a flag, a width, an alternative form), and the caller then asks strftime.
bool AppendNumericFormat(const char* format, const CivilTime& time, std::string& out, unsigned char& literalBits)
{
    for (const char* at = format; *at != '\0'; ++at) {
        if (*at != '%') {
            out.push_back(*at);
            literalBits |= static_cast<unsigned char>(*at);
            continue;
        }
        switch (*++at) {
        case 'd':
            AppendDigits(time.day, 2, out);
            break;
        case 'm':
            AppendDigits(time.month, 2, out);
            break;
        case 'y':
            AppendDigits(time.year % 100, 2, out);
            break;
        case 'Y':
            AppendDigits(time.year, 4, out);
            break;
        case 'H':
            AppendDigits(time.hour, 2, out);
            break;
        case 'M':
            AppendDigits(time.minute, 2, out);
            break;
        case 'S':
            AppendDigits(time.second, 2, out);
            break;
        case '%':
            out.push_back('%');
            break;
        default:
            return false;
        }
    }
    return true;
}

bool AppendDirectly(std::int64_t seconds, bool withTime, std::string& out, unsigned char& literalBits)
{
    const CivilTime time = ToCivil(seconds);
    if (time.year < kFirstPlainYear || time.year > kLastPlainYear)
        return false;
    const std::size_t start = out.size();
    bool done = AppendNumericFormat(::nl_langinfo(D_FMT), time, out, literalBits);
    if (done && withTime) {
        out.push_back(' ');
        done = AppendNumericFormat(::nl_langinfo(T_FMT), time, out, literalBits);
    }
    if (!done)
        out.resize(start);
    return done;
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
