/*
 * Checks the mapping of single Windows-1252 bytes to code points, then of whole strings to UTF-8.
 */
#include "decode/windows1252.h"

#include <gtest/gtest.h>

namespace orvex {
namespace {

TEST(Windows1252, MapsTheBeaconCharactersToTheirUnicodeForms)
{
    EXPECT_EQ(Windows1252CodePoint(0x41), U'A');
    EXPECT_EQ(Windows1252CodePoint(0xB0), U'\u00B0');
    EXPECT_EQ(Windows1252CodePoint(0x92), U'\u2019');
    EXPECT_EQ(Windows1252CodePoint(0x80), U'\u20AC');
    EXPECT_EQ(Windows1252CodePoint(0x81), U'\u0081') << "undefined bytes keep their value";
    EXPECT_EQ(Windows1252CodePoint(0xC0), U'\u00C0');
    EXPECT_EQ(Windows1252CodePoint(0xFF), U'\u00FF');
}

TEST(Windows1252, ConvertsTextToUtf8)
{
    // The literal is split because a hex escape takes every hex digit that follows, and C is one.
    EXPECT_EQ(Windows1252ToUtf8(" 23.50 \xB0" "C"), " 23.50 \xC2\xB0" "C");
    EXPECT_EQ(Windows1252ToUtf8("sender\x92s"), "sender\xE2\x80\x99s");
    // The explicit length keeps the text from ending at its zero byte.
    EXPECT_EQ(Windows1252ToUtf8(std::string_view("a\0\r\n", 4)), std::string_view("a\0\r\n", 4));
}

} // namespace
} // namespace orvex
