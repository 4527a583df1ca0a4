// Reception times are written without strftime when the locale's formats are plain numbers; the
// text must be strftime's to the byte.
#include "decode/locale_time.h"

#include <gtest/gtest.h>

#include <clocale>
#include <ctime>

namespace orvex {
namespace {

std::string WithStrftime(std::int64_t seconds)
{
    const auto time = static_cast<std::time_t>(seconds);
    std::tm utc{};
    gmtime_r(&time, &utc);
    char text[128];
    const std::size_t length = std::strftime(text, sizeof text, seconds % 86400 == 0 ? "%x" : "%x %X", &utc);
    return std::string(text, length);
}

std::string Appended(std::int64_t seconds)
{
    std::string text = "kept ";
    AppendLocaleDateTime(seconds, text);
    return text;
}

TEST(AppendLocaleDateTime, WritesTheCLocalesDateAndTime)
{
    struct Case
    {
        std::int64_t seconds;
        const char* text;
    };
    const Case cases[] = {
        {0, "kept 01/01/70"},
        {1797154867, "kept 12/13/26 09:41:07"},
        {951782400, "kept 02/29/00"},
        {951868799, "kept 02/29/00 23:59:59"},
        {4107542400, "kept 03/01/00"},
        {253402300799, "kept 12/31/99 23:59:59"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seconds);
        EXPECT_EQ(Appended(c.seconds), c.text);
    }
}

TEST(AppendLocaleDateTime, MatchesStrftimeInEveryLocaleAvailable)
{
    // Days over four centuries (leap years, the century rules), every hour of some of them, and
    // years past 9999, which strftime writes on its own.
    std::vector<std::int64_t> times;
    for (std::int64_t day = 0; day < 146097 * 2; day += 7)
        times.push_back(day * 86400 + (day % 3 == 0 ? 0 : day % 86400));
    for (std::int64_t second = 1797120000; second < 1797120000 + 3 * 86400; second += 3599)
        times.push_back(second);
    times.push_back(253402300800);
    times.push_back(281474976710);

    const std::string saved = std::setlocale(LC_TIME, nullptr);
    for (const char* locale : {"C", "C.UTF-8", "POSIX"}) {
        if (std::setlocale(LC_TIME, locale) == nullptr)
            continue;
        SCOPED_TRACE(locale);
        for (const std::int64_t seconds : times)
            ASSERT_EQ(Appended(seconds), "kept " + WithStrftime(seconds)) << seconds;
    }
    std::setlocale(LC_TIME, saved.c_str());
}

} // namespace
} // namespace orvex
