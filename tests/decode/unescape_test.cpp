/*
 * Checks KISS escaping in both directions and the header lines derived from decoded frames.
 * Results are compared with hand-written byte pairs and with the kiss::Escape fixture, so the two
 * implementations have to agree. UnescapeFrames turns a capture's escaped frames into the
 * unescaped ones, which HeaderSummary reads together with frameCount.
 */
#include "decode/unescape.h"
#include "tests/decode/load_capture.h"
#include "tools/kiss_builder/kiss_builder.h"

#include <gtest/gtest.h>

namespace orvex {
namespace {

using namespace std::string_literals;

TEST(UnescapeKiss, UndoesEscapePairsAndDropsBadOnes)
{
    // The s suffix keeps zero bytes inside the literals. FESC takes the next byte with it whatever
    // that is: in DB DB DC the first two form a bad pair and go, leaving DC as an ordinary byte.
    const struct {
        const char* name;
        std::string escaped;
        std::string unescaped;
    } cases[] = {
        {"no escapes", "\x41\x42\x00"s, "\x41\x42\x00"s},
        {"escaped FEND", "\x41\xDB\xDC\x42"s, "\x41\xC0\x42"s},
        {"escaped FESC", "\xDB\xDD"s, "\xDB"s},
        {"bad pair drops both bytes", "\x01\xDB\x41\x02"s, "\x01\x02"s},
        {"FESC eats the next FESC", "\xDB\xDB\xDC"s, "\xDC"s},
        {"lone FESC at the end", "\x01\xDB"s, "\x01"s},
        {"pairs back to back", "\xDB\xDC\xDB\xDD\xDB\xDC"s, "\xC0\xDB\xC0"s},
        {"empty", ""s, ""s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(UnescapeKiss(c.escaped), c.unescaped);
        std::string inPlace = c.escaped;
        // The return value is the new length; the bytes beyond it are leftovers that resize cuts
        // off.
        inPlace.resize(UnescapeKissInPlace(inPlace));
        EXPECT_EQ(inPlace, c.unescaped);
    }
}

TEST(UnescapeKiss, EveryByteValueSurvivesEscaping)
{
    std::string all;
    // The counter is an int because an 8-bit one would wrap before reaching 256.
    for (int b = 0; b < 256; ++b)
        all.push_back(static_cast<char>(b));
    EXPECT_EQ(UnescapeKiss(kiss::Escape(all)), all);
    EXPECT_EQ(UnescapeKiss(kiss::Escape(all + all)), all + all);
}

TEST(AppendKissEscaped, EscapesEveryByteAsTheFixturesDoAfterWhatIsThere)
{
    std::string all;
    for (int b = 0; b < 256; ++b)
        all.push_back(static_cast<char>(b));
    std::string out = "\xC0kept";
    AppendKissEscaped(all, out);
    EXPECT_EQ(out, "\xC0kept" + kiss::Escape(all));
    // The search starts at 1 to pass the FEND that was there before. A bare FEND further on would
    // end the record early.
    EXPECT_EQ(out.find('\xC0', 1), std::string::npos);
}

TEST(UnescapeFrames, KeepsOneDecodedEntryPerFrameInOrder)
{
    CaptureData data;
    data.escapedFrames.push_back("\x01\xDB\xDC");
    data.escapedFrames.push_back("");
    // DB 41 is a bad pair, so only 02 remains. The empty frame before it keeps its place, so
    // indices match in both lists.
    data.escapedFrames.push_back("\xDB\x41\x02");
    UnescapeFrames(data);
    ASSERT_EQ(data.unescapedFrames.size(), 3u);
    EXPECT_EQ(data.unescapedFrames[0], "\x01\xC0");
    EXPECT_EQ(data.unescapedFrames[1], "");
    EXPECT_EQ(data.unescapedFrames[2], "\x02");
}

TEST(HeaderSummary, NamesTheDestinationAndCountsTheFrames)
{
    test::LoadedCapture one;
    test::Load(kiss::FrameRecord(kiss::UiFrame("CQ", kiss::kSatelliteCall, "hi")), one);
    const HeaderTexts single = HeaderSummary(one.data);
    // An AX.25 address has six characters filled up with spaces, so CQ is followed by four of them
    // and BEACON by none.
    EXPECT_EQ(single.header, " AX.25 header: from ORVEX to CQ    ");
    EXPECT_EQ(single.count, " This file contains  1  frame");

    test::LoadedCapture two;
    test::Load(kiss::FrameRecord(kiss::UiFrame("BEACON", kiss::kSatelliteCall, "hi"))
                   + kiss::FrameRecord(kiss::UiFrame("CQ", kiss::kSatelliteCall, "hi")),
               two);
    const HeaderTexts pair = HeaderSummary(two.data);
    EXPECT_EQ(pair.header, " AX.25 header: from ORVEX to BEACON");
    EXPECT_EQ(pair.count, " This file contains  2  frames");
}

TEST(HeaderSummary, CaptureWithoutSatelliteFramesSaysSo)
{
    const CaptureData data;
    const HeaderTexts texts = HeaderSummary(data);
    EXPECT_EQ(texts.header, "  This KSS file is not from ORVEX !  ");
    EXPECT_EQ(texts.count, "");
}

TEST(HeaderSummary, ShortFirstFrameShowsTheCharactersItHas)
{
    CaptureData data;
    // AX.25 shifts address characters left by one bit: C, 0x43, is sent as 0x86 and Q, 0x51, as
    // 0xA2. With only two bytes there is no padding to show.
    data.unescapedFrames.push_back("\x86\xA2");
    data.frameCount = 1;
    EXPECT_EQ(HeaderSummary(data).header, " AX.25 header: from ORVEX to CQ");
}

} // namespace
} // namespace orvex
