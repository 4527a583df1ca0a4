/*
 * Checks the conversions between captured bytes and readable text, and the list that holds frames
 * as byte strings. Entries may contain zeros and line breaks, so a length is given wherever a
 * literal holds a zero. Payloads are read from the unescaped frames, at a fixed offset.
 */
#include "decode/byte_list.h"
#include "decode/capture_data.h"

#include <gtest/gtest.h>

namespace orvex {
namespace {

TEST(ByteToHex, GivesTwoUpperCaseDigits)
{
    const struct {
        unsigned char byte;
        const char* hex;
    } cases[] = {{0x00, "00"}, {0x0A, "0A"}, {0xC0, "C0"}, {0xDB, "DB"}, {0xFF, "FF"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.hex);
        const auto hex = ByteToHex(c.byte);
        EXPECT_EQ(std::string(hex.begin(), hex.end()), c.hex);
    }
}

TEST(HexLine, WritesThreeCharactersPerByteEndingInABlank)
{
    EXPECT_EQ(HexLine(std::string_view("\x55\xC0\x00", 3)), "55 C0 00 ");
    EXPECT_EQ(HexLine(""), "");
}

TEST(HexToCallsign, UndoesTheAddressShift)
{
    // Each address byte holds its character shifted left by one: 0x82 >> 1 is 0x41, 'A', and 0x60
    // >> 1 is 0x30, '0'.
    EXPECT_EQ(HexToCallsign("\x82\x60", 2), "A0");
    EXPECT_EQ(HexToCallsign("\xA2\xB4\x6A\xB0\xAC\xA4\x60", 6), "QZ5XVR");
    // Fewer bytes than asked for: the characters of the bytes there are.
    EXPECT_EQ(HexToCallsign("\x86\xA2", 6), "CQ");
}

TEST(ByteList, KeepsBinaryEntriesWholeAndYieldsEmptyPastTheEnd)
{
    ByteList list;
    list.push_back(std::string_view("a\r\nb\0c", 6));
    list.push_back("");
    list.push_back("\xC0");
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0], std::string_view("a\r\nb\0c", 6));
    EXPECT_EQ(list[1], "");
    EXPECT_EQ(list[2], "\xC0");
    EXPECT_EQ(list[5], "");
}

TEST(ByteList, DroppedPendingBytesLeaveNoTrace)
{
    ByteList list;
    list.push_back("kept");
    // Pending bytes become an entry only on commit; if the dropped ones stayed, the next entry
    // would read "droppednext".
    list.appendPending("dropped");
    list.dropPending();
    list.appendPending("next");
    list.commitPending();
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0], "kept");
    EXPECT_EQ(list[1], "next");
}

TEST(PayloadText, IsTheUnescapedFrameFromByteSixteen)
{
    CaptureData data;
    data.unescapedFrames.push_back(std::string(16, 'h') + "OBC,1");
    // A frame of exactly 16 bytes has no payload, and an index past the end gives the same empty
    // text.
    data.unescapedFrames.push_back(std::string(16, 'h'));
    EXPECT_EQ(data.PayloadText(0), "OBC,1");
    EXPECT_EQ(data.PayloadText(1), "");
    EXPECT_EQ(data.PayloadText(7), "");
}

} // namespace
} // namespace orvex
