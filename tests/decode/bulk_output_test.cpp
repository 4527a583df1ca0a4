// Texts and files built in large buffers: the UTF-8 conversion that reads eight bytes at a time,
// unescaping straight into unescapedFrames, and the HEX export written a megabyte at a time.
#include "decode/hex_export.h"
#include "decode/unescape.h"
#include "decode/windows1252.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

namespace orvex {
namespace {

// The conversion one byte at a time, as the code page defines it.
std::string Utf8ByteByByte(std::string_view text)
{
    // Three bytes are the most needed, since the code page's highest character, U+2122, lies below
    // 0x10000. Byte 0x80 is U+20AC and gives E2 82 AC; byte 0xB0 stays U+00B0 and gives C2 B0.
    std::string out;
    for (const char c : text) {
        const char32_t code = Windows1252CodePoint(static_cast<unsigned char>(c));
        if (code < 0x80) {
            out.push_back(static_cast<char>(code));
        } else if (code < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (code >> 6)));
            out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xE0 | (code >> 12)));
            out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
        }
    }
    return out;
}

TEST(AppendWindows1252AsUtf8, HighBytesAnywhereInAWordConvert)
{
    const std::string ascii = "Solar panel Z- temperature = -6.07";
    for (const char high : {'\x80', '\x92', '\xB0', '\xC0', '\xFF'}) {
        // The text has 34 characters, so the inserted byte visits each place of an eight-byte word
        // several times, and also the bytes left over after the last whole word.
        for (std::size_t at = 0; at <= ascii.size(); ++at) {
            std::string text = ascii;
            text.insert(at, 1, high);
            SCOPED_TRACE(at);
            // The output starts non-empty to prove that converting appends and keeps what was
            // there.
            std::string out = "kept";
            AppendWindows1252AsUtf8(text, out);
            ASSERT_EQ(out, "kept" + Utf8ByteByByte(text));
        }
    }
    std::string every;
    // The counter has to be an int: an unsigned char would never fall below zero, and the loop
    // would not end.
    for (int byte = 255; byte >= 0; --byte)
        every.push_back(static_cast<char>(byte));
    EXPECT_EQ(Windows1252ToUtf8(every), Utf8ByteByByte(every));
    // The literal is split because a hex escape takes as many hex digits as follow, and C is one.
    EXPECT_EQ(Windows1252ToUtf8(" 21.32 \xB0"
                                "C"),
        " 21.32 \xC2\xB0"
        "C");
}

TEST(UnescapeFrames, EachFrameBecomesItsOwnEntry)
{
    CaptureData data;
    // A 0xDB followed by neither 0xDC nor 0xDD is dropped together with the byte after it; one at
    // the end is dropped alone. A frame left empty that way still keeps its entry, so indexes stay
    // in step.
    const std::vector<std::string> escaped = {
        "plain",
        "",
        "\xDB\xDC\xDB\xDD",
        "bad\xDB\x41pair",
        "lone at end\xDB",
        "\xDB",
        "C0 \xDB\xDCmid",
    };
    for (const std::string& frame : escaped)
        data.escapedFrames.push_back(frame);
    UnescapeFrames(data);
    const std::vector<std::string> expected = {
        "plain",
        "",
        "\xC0\xDB",
        "badpair",
        "lone at end",
        "",
        "C0 \xC0mid",
    };
    ASSERT_EQ(data.unescapedFrames.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(data.unescapedFrames[i], expected[i]) << "frame " << i;
}

TEST(ExportHexFile, LinesLongerThanTheWriteBufferStayWhole)
{
    const test::TempDir dir;
    CaptureData data;
    data.hexFilePath = dir.file("big.HEX");
    // At three characters a byte this line has 2,100,000 characters, more than two buffers of a
    // megabyte.
    const std::string big(700000, '\xC0');
    for (const std::string& frame : {std::string("\x01\xAB"), big, std::string(), std::string("\xFF")})
        data.unescapedFrames.push_back(frame);
    data.frameCount = data.unescapedFrames.size();

    EXPECT_EQ(ExportHexFile(data), " Writing big.HEX");
    std::string expected = "01 AB \r\n";
    for (std::size_t i = 0; i < big.size(); ++i)
        expected += "C0 ";
    // The first line break ends the long line, the second is the empty frame's whole line.
    expected += "\r\n\r\nFF \r\n";
    EXPECT_EQ(test::ReadFile(data.hexFilePath), expected);
}

} // namespace
} // namespace orvex
