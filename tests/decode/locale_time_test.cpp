// Reception times are written without strftime when the locale's formats are plain numbers; the
// text must be strftime's to the byte.
#include "decode/locale_time.h"
#include "tests/support/locale_texts.h"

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

class LocaleDateTime : public testing::TestWithParam<const char*>
{
};

// 2026-12-13 09:41:07, that day's midnight (date only), and the last second of 29 February 2000.
constexpr std::int64_t kKnownTimes[] = {1797154867, 1797120000, 951868799};

TEST_P(LocaleDateTime, IsStrftimesTextInUtf8)
{
    const test::ScopedLocale locale(GetParam());
    ASSERT_TRUE(locale.ok()) << locale.message();
    for (const std::int64_t seconds : kKnownTimes) {
        SCOPED_TRACE(seconds);
        std::string text = "kept ";
        AppendLocaleDateTimeAsUtf8(seconds, text);
        EXPECT_EQ(text, "kept " + test::StrftimeAsUtf8(seconds));
    }
}

// The direct build of numeric formats is taken in many of these locales (their literal bytes in
// the locale's own character set, as in "%Y年%m月%d日"); wherever it is, it must write strftime's
// bytes.
TEST_P(LocaleDateTime, InTheLocalesOwnBytesIsStrftimes)
{
    const test::ScopedLocale locale(GetParam());
    ASSERT_TRUE(locale.ok()) << locale.message();
    std::vector<std::int64_t> times;
    for (std::int64_t day = 0; day < 146097; day += 5)
        times.push_back(day * 86400 + (day % 4 == 0 ? 0 : day * 7919 % 86400));
    times.push_back(253402300799);
    times.push_back(253402300800);
    for (const std::int64_t seconds : times) {
        std::string text;
        AppendLocaleDateTime(seconds, text);
        ASSERT_EQ(text, test::StrftimeBytes(seconds)) << seconds;
    }
}

INSTANTIATE_TEST_SUITE_P(Locales, LocaleDateTime, testing::ValuesIn(test::kReceptionTimeLocales),
    [](const testing::TestParamInfo<const char*>& info) { return test::LocaleTestName(info.param); });

TEST(AppendLocaleDateTimeAsUtf8, FollowsTheTimeLocaleWhenCharacterTypesDiffer)
{
    constexpr std::int64_t kSeconds = 1797154867;
    std::string expected;
    {
        const test::ScopedLocale japanese("ja_JP.EUC-JP");
        ASSERT_TRUE(japanese.ok()) << japanese.message();
        expected = test::StrftimeAsUtf8(kSeconds);
    }
    // LC_TIME set on its own, as a user may do: strftime writes that locale's character set.
    for (const char* ctype : {"C", "ja_JP.UTF-8"}) {
        SCOPED_TRACE(ctype);
        const test::ScopedLocale locale(ctype);
        ASSERT_TRUE(locale.ok()) << locale.message();
        ASSERT_NE(std::setlocale(LC_TIME, "ja_JP.EUC-JP"), nullptr);
        std::string text;
        AppendLocaleDateTimeAsUtf8(kSeconds, text);
        EXPECT_EQ(text, expected);
    }
}

} // namespace
} // namespace orvex
