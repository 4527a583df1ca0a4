// The time locale's text reaches the display as UTF-8 whatever the locale's character set, and
// bytes that are not characters of that set become '?' instead of passing on.
#include "decode/locale_charset.h"
#include "tests/support/locale_texts.h"

#include <gtest/gtest.h>

namespace orvex {
namespace {

struct ConversionCase
{
    const char* locale;
    const char* what;
    std::string text;
    std::size_t from;
    std::string utf8;
};

TEST(TimeLocaleTextToUtf8, ConvertsFromTheLocalesCharacterSet)
{
    // In this order on purpose: each change of character set must take the new one, not the last.
    const ConversionCase cases[] = {
        {"ja_JP.EUC-JP", "EUC-JP character", "2026\xC7\xAF", 0, "2026\xE5\xB9\xB4"},
        {"ja_JP.EUC-JP", "invalid byte between characters",
            "ab\xC6\xFC\xFF"
            "cd",
            0, "ab\xE6\x97\xA5?cd"},
        {"ja_JP.EUC-JP", "character cut short at the end", "12\xC6", 0, "12?"},
        {"de_DE.ISO-8859-1", "Latin-1 letter", "M\xE4rz", 0, "M\xC3\xA4rz"},
        {"de_DE.ISO-8859-1", "bytes before from stay as they are", "\xB0 \xE4", 2, "\xB0 \xC3\xA4"},
        {"ja_JP.EUC-JP", "back to EUC-JP", "\xC6\xFC", 0, "\xE6\x97\xA5"},
        {"ja_JP.UTF-8", "UTF-8 kept", "2026\xE5\xB9\xB4 \xF0\x9F\x93\xA1", 0, "2026\xE5\xB9\xB4 \xF0\x9F\x93\xA1"},
        {"ja_JP.UTF-8", "character cut short", "\xE5\xB9", 0, "??"},
        {"ja_JP.UTF-8", "overlong slash", "\xC0\xAF", 0, "??"},
        {"ja_JP.UTF-8", "surrogate", "\xED\xA0\x80x", 0, "???x"},
        {"ja_JP.UTF-8", "past U+10FFFF", "\xF4\x90\x80\x80", 0, "????"},
        {"ja_JP.UTF-8", "stray continuation byte",
            "a\x80"
            "b",
            0, "a?b"},
        {"C", "high byte in ASCII", "x\xE4y", 0, "x?y"},
        {"C", "ASCII as it is", "12/13/26 09:41:07", 0, "12/13/26 09:41:07"},
    };
    for (const ConversionCase& c : cases) {
        SCOPED_TRACE(std::string(c.locale) + ": " + c.what);
        const test::ScopedLocale locale(c.locale);
        ASSERT_TRUE(locale.ok()) << locale.message();
        std::string text = c.text;
        TimeLocaleTextToUtf8(text, c.from);
        EXPECT_EQ(text, c.utf8);
    }
}

TEST(TimeLocaleTextToUtf8, ConvertsTextLongerThanOnePieceOfOutput)
{
    const test::ScopedLocale locale("ja_JP.EUC-JP");
    ASSERT_TRUE(locale.ok()) << locale.message();
    std::string text;
    std::string expected;
    for (int i = 0; i < 500; ++i) {
        text += "\xC6\xFC\xFF";
        expected += "\xE6\x97\xA5?";
    }
    TimeLocaleTextToUtf8(text, 0);
    EXPECT_EQ(text, expected);
}

} // namespace
} // namespace orvex
