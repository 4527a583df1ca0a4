#include "decode/unescape.h"

#include <gtest/gtest.h>

namespace orvex {
namespace {

TEST(UnescapeKiss, UndoesPairsAndDropsWhatIsNoPair)
{
    using namespace std::string_literals;
    const struct
    {
        const char* name;
        std::string escaped;
        std::string plain;
    } cases[] = {
        {"no escape", "ABC"s, "ABC"s},
        {"escaped fend", "A\xDB\xDC\x42"s, "A\xC0\x42"s},
        {"escaped fesc", "\xDB\xDD"s, "\xDB"s},
        {"bad pair drops both bytes", "A\xDB\x41\x42"s, "AB"s},
        {"lone escape at the end", "AB\xDB"s, "AB"s},
        {"escape escaping an escape", "\xDB\xDB\xDC"s, "\xDC"s},
        {"pairs back to back", "\xDB\xDC\xDB\xDD\xDB\xDC"s, "\xC0\xDB\xC0"s},
        {"zero bytes kept", "\0\xDB\xDC\0"s, "\0\xC0\0"s},
        {"empty", ""s, ""s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(UnescapeKiss(c.escaped), c.plain);
        std::string inPlace = c.escaped;
        inPlace.resize(UnescapeKissInPlace(inPlace));
        EXPECT_EQ(inPlace, c.plain);
    }
}

TEST(UnescapeFrames, GivesOneUnescapedEntryPerFrame)
{
    TCaptureData data;
    data.FrameLines.push_back("A\xDB\xDC");
    data.FrameLines.push_back("");
    data.FrameLines.push_back("\xDB\xDD\xDB");
    data.DecodedLines.push_back("left from before");
    UnescapeFrames(data);
    ASSERT_EQ(data.DecodedLines.size(), 3u);
    EXPECT_EQ(data.DecodedLines[0], "A\xC0");
    EXPECT_EQ(data.DecodedLines[1], "");
    EXPECT_EQ(data.DecodedLines[2], "\xDB");
}

} // namespace
} // namespace orvex
