/*
 * Checks how telemetry fields and whole frame payloads turn into display text. The first tests
 * call FormatField directly with a prefix, a conversion, a raw field and a suffix. The others go
 * through the FrameDecoding fixture: load builds a capture in memory, decode selects a frame and
 * fills the slots, and shownLines or selectorShown reads them back, so load has to come before
 * decode. The capture and the slots live as long as one test, which lets a test decode several
 * frames into the same slots and see what is left over.
 */
#include "decode/telemetry.h"
#include "tests/decode/load_capture.h"
#include "tools/kiss_builder/kiss_builder.h"

#include <gtest/gtest.h>

#include <map>

namespace orvex {
namespace {

using namespace std::string_literals;

// The literal is split because a hex escape takes every hex digit that follows it: unsplit, the C
// would join \xB0. The byte is the degree sign in Latin-1 and Windows-1252, not UTF-8.
const std::string kDegrees = " \xB0" "C";

struct FieldCase
{
    FieldConversion conversion;
    const char* field;
    // The whole expected text, including the "<" and ">" the test passes as prefix and suffix, so
    // that a lost or stray space at either end shows up.
    std::string line;
};

TEST(FormatField, ConvertsEachKindOfField)
{
    // Uptime is split into days, hours, minutes and seconds, with the sign on each nonzero part:
    // 90061 = 86400 + 3600 + 60 + 1. The RSSI results follow value / 2 - 134 with the division cut
    // toward zero: 100 and 101 both give 50 - 134 = -84, and -3 gives -1 - 134 = -135. A leading
    // space is accepted and stays in the shown text, while $ marks hexadecimal: $FF is 255, so 127
    // - 134 = -7.
    const FieldCase cases[] = {
        {FieldConversion::Plain, "QB2ABC", "<QB2ABC>"},
        {FieldConversion::Uptime, "90061", "<90061 s = 1 d 1 h 1 mn 1 s>"},
        {FieldConversion::Uptime, "-90061", "<-90061 s = -1 d -1 h -1 mn -1 s>"},
        {FieldConversion::Uptime, "59", "<59 s = 0 d 0 h 0 mn 59 s>"},
        {FieldConversion::Uptime, "-59", "<-59 s = 0 d 0 h 0 mn -59 s>"},
        {FieldConversion::Uptime, " 86400", "< 86400 s = 1 d 0 h 0 mn 0 s>"},
        {FieldConversion::Uptime, "2147483647", "<2147483647 s = 24855 d 3 h 14 mn 7 s>"},
        {FieldConversion::Rssi, "100", "<-84>"},
        {FieldConversion::Rssi, "101", "<-84>"},
        {FieldConversion::Rssi, "-3", "<-135>"},
        {FieldConversion::Rssi, "$FF", "<-7>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.field);
        EXPECT_EQ(FormatField("<", c.conversion, c.field, ">"), c.line);
    }
}

// A temperature is a field of hundredths of a degree, shown in degrees with two decimals, as the
// CSV and JSON exports give it; a field that is no number keeps its characters around a point.
TEST(FormatField, TemperatureIsShownInDegreesWithTwoDecimals)
{
    // The sign stays in front even when the whole part is zero: -5 gives -0.05. $10 is hexadecimal
    // 16, hence 0.16. -2147483648 has no positive 32-bit counterpart, so plain 32-bit negation
    // cannot remove its sign. A trailing space, unlike a leading one, makes the field no number:
    // "12 " keeps its characters, with the point before the last two.
    const struct
    {
        const char* field;
        const char* shown;
    } cases[] = {
        {"2350", "23.50"},
        {"-512", "-5.12"},
        {"5", "0.05"},
        {"-5", "-0.05"},
        {"-50", "-0.50"},
        {"0", "0.00"},
        {"$10", "0.16"},
        {"+2350", "23.50"},
        {" 7", "0.07"},
        {"-2147483648", "-21474836.48"},
        {"ab", ".ab"},
        {"12 ", "1.2 "},
        {"", "."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.field);
        // The suffix is expected even after fields that are no number, unlike with Rssi, where a
        // note takes its place.
        EXPECT_EQ(FormatField(" OBC temperature = ", FieldConversion::Temperature, c.field, kDegrees),
            std::string(" OBC temperature = ") + c.shown + kDegrees);
    }
}

// The received characters are followed by the note in place of the suffix, so "abc" gets no dBm.
// The trailing space of "12 " is kept, which is why two spaces stand before the note.
TEST(FormatField, FieldThatIsNotANumberIsShownAsReceived)
{
    EXPECT_EQ(FormatField(" Actual RSSI = ", FieldConversion::Rssi, "abc", " dBm"), " Actual RSSI = abc (not a number)");
    EXPECT_EQ(FormatField(" Uptime total = ", FieldConversion::Uptime, "12 ", ""), " Uptime total = 12  (not a number)");
    EXPECT_EQ(FormatField(" Uptime total = ", FieldConversion::Uptime, "", ""), " Uptime total =  (not a number)");
}

// Decodes one frame of a capture holding the given payloads, each after its own time record.
class FrameDecoding : public testing::Test
{
protected:
    // Frames are numbered from 1 in the order of the payloads. Each gets the same time,
    // 1797154867000 ms since 1970, which is 12/13/2026 09:41:07 UTC.
    void load(std::initializer_list<std::string> payloads)
    {
        std::string bytes;
        for (const std::string& payload : payloads)
            bytes += kiss::RawTimeRecord(1797154867000) + kiss::SatelliteRecord(payload);
        test::Load(bytes, capture_);
    }

    // The slots are not cleared here, so whatever an earlier decode left is for
    // DecodeSelectedFrame to remove.
    void decode(std::size_t frame)
    {
        capture_.data.selectedFrame = frame;
        DecodeSelectedFrame(capture_.data, slots_);
    }

    // The shown telemetry lines by their index from 0.
    using ShownLines = std::map<std::size_t, std::string>;
    // Hidden lines are left out, so comparing the map checks the texts and also that no further
    // line is visible. Text still held by a hidden line does not show here.
    ShownLines shownLines() const
    {
        ShownLines lines;
        for (std::size_t i = 0; i < slots_.telemetry.size(); ++i) {
            if (slots_.telemetry[i].visible)
                lines[i] = slots_.telemetry[i].text;
        }
        return lines;
    }

    // True only when all three slots are visible; a false result means that at least one is
    // hidden, not that all are.
    bool selectorShown() const
    {
        return slots_.frameSelectorVisible && slots_.frameNumber.visible && slots_.selectorCaption.visible;
    }

    test::LoadedCapture capture_;
    DisplaySlots slots_;
};

TEST_F(FrameDecoding, TrxBeaconFillsTwelveLines)
{
    load({"90061,59,3,2350,-512,5,7,QB2ABC,10,11,100,-3"});
    decode(1);
    EXPECT_EQ(slots_.receptionTime.text, " RX date: 12/13/26 09:41:07 UTC");
    EXPECT_EQ(slots_.payloadHeading.text, " TRX beacon packet:");
    // \x92 is the apostrophe in Windows-1252; the s after it is no hex digit, so this literal
    // needs no split.
    const ShownLines expected = {
        {0, " Uptime since start = 90061 s = 1 d 1 h 1 mn 1 s"},
        {1, " Uptime total = 59 s = 0 d 0 h 0 mn 59 s"},
        {2, " Radio DL resets = 3"},
        {3, " Radio DL MCU act. temperature = 23.50" + kDegrees},
        {4, " RF chip act. temperature = -5.12" + kDegrees},
        {5, " RF power amplifier act. temperature = 0.05" + kDegrees},
        {6, " Digipeater forwarded message count = 7"},
        {7, " Last digipeater user sender\x92s callsign  = QB2ABC"},
        {8, " RX data packets  = 10"},
        {9, " TX data packets  = 11"},
        {10, " Actual RSSI = -84 dBm"},
        {11, " Value of RSSI when carrier detected = -135 dBm"},
    };
    EXPECT_EQ(shownLines(), expected);
    EXPECT_FALSE(selectorShown()) << "a TRX beacon leaves the selector to the window";
}

TEST_F(FrameDecoding, ObcBeaconFillsFifteenLinesAndShowsTheSelector)
{
    load({"OBC,42,90061,4104,1646,-607,1450,416,-1158,721,182,1,3,0,59,C7DC"});
    decode(1);
    EXPECT_EQ(slots_.payloadHeading.text, " OBC beacon packet:");
    const ShownLines expected = {
        {0, " OBC reset nunber = 42"},
        {1, " Current uptime since last reset = 90061 s = 1 d 1 h 1 mn 1 s"},
        {2, " Measured battery voltage = 4104 mV"},
        {3, " OBC temperature = 16.46" + kDegrees},
        {4, " Solar panel Z- temperature = -6.07" + kDegrees},
        {5, " Solar panel X+ temperature = 14.50" + kDegrees},
        {6, " Solar panel Y+ temperature = 4.16" + kDegrees},
        {7, " Solar panel Y- temperature = -11.58" + kDegrees},
        {8, " Solar panel X- temperature = 7.21" + kDegrees},
        {9, " OBC free memory = 182 [512B]"},
        {10, " Payload state = 1"},
        {11, " Payload program number = 3"},
        {12, " Payload hardware state = 0"},
        {13, " Uptime of Power Supply Unit = 59 s = 0 d 0 h 0 mn 59 s"},
        {14, " CRC code = C7DC"},
    };
    EXPECT_EQ(shownLines(), expected);
    EXPECT_TRUE(selectorShown());
}

TEST_F(FrameDecoding, TextPayloadsShowAsTestMessages)
{
    // Neither a digit nor "OBC," opens these payloads, so each is shown whole as one line behind a
    // space, line breaks and bytes above 0x7F included. Where char is signed such bytes are
    // negative, which a test of the first character has to allow for.
    const struct {
        const char* name;
        std::string payload;
    } cases[] = {
        {"letters", "Hello from ORVEX!\r\n73"},
        {"OBC without a comma", "OBC:42"},
        {"first byte 0x9F", "\x9F" "abc"},
        {"first byte 0xC0, escaped on air", "\xC0 bient\xF4t"},
        {"first byte 0xFF", "\xFF"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The same fixture is loaded again in each round, so frame 1 has to be the new payload
        // every time.
        load({c.payload});
        decode(1);
        EXPECT_EQ(slots_.payloadHeading.text, " Test message for radio amateurs:");
        EXPECT_EQ(shownLines(), (ShownLines{{0, " " + c.payload}}));
        EXPECT_TRUE(selectorShown());
    }
}

TEST_F(FrameDecoding, FrameWithoutPayloadSaysSo)
{
    // The record ends right after the control byte 0x03 (UI frame) and the protocol byte 0xF0 (no
    // layer 3), so the header is complete and nothing follows it. No time record comes before it,
    // hence the unknown date.
    test::Load(kiss::RawRecord('\0', kiss::Address("CQ") + kiss::Address(kiss::kSatelliteCall, 0, true) + "\x03\xF0"),
               capture_);
    decode(1);
    EXPECT_EQ(slots_.payloadHeading.text, " Frame without payload");
    EXPECT_TRUE(shownLines().empty());
    EXPECT_EQ(slots_.receptionTime.text, " RX date: unknown");
}

TEST_F(FrameDecoding, ExtraCommasEndUpInTheLastTrxField)
{
    // Thirteen values for twelve lines: after the eleventh comma the rest is one field, so "120,7"
    // arrives whole, is no number and loses its dBm.
    load({"1,2,3,4,5,6,7,QB2ABC,9,10,100,120,7"});
    decode(1);
    EXPECT_EQ(slots_.telemetry[10].text, " Actual RSSI = -84 dBm");
    EXPECT_EQ(slots_.telemetry[11].text, " Value of RSSI when carrier detected = 120,7 (not a number)");
    EXPECT_TRUE(slots_.telemetry[11].visible);
}

TEST_F(FrameDecoding, ShortBeaconsShowTheFieldsTheyHave)
{
    // An empty field after a trailing comma still counts: "1,2," has three fields and shows a
    // third line without a value. "73 de QB2ABC" starts with a digit, so it is read as a beacon
    // whose only field is no number, not as a text message.
    load({"5,6,7", "73 de QB2ABC", "OBC,1,2", "1,2,"});
    decode(1);
    EXPECT_EQ(shownLines(), (ShownLines{{0, " Uptime since start = 5 s = 0 d 0 h 0 mn 5 s"},
                                        {1, " Uptime total = 6 s = 0 d 0 h 0 mn 6 s"},
                                        {2, " Radio DL resets = 7"}}));
    decode(2);
    EXPECT_EQ(shownLines(), (ShownLines{{0, " Uptime since start = 73 de QB2ABC (not a number)"}}));
    decode(3);
    EXPECT_EQ(shownLines(), (ShownLines{{0, " OBC reset nunber = 1"},
                                        {1, " Current uptime since last reset = 2 s = 0 d 0 h 0 mn 2 s"}}));
    decode(4);
    EXPECT_EQ(shownLines(), (ShownLines{{0, " Uptime since start = 1 s = 0 d 0 h 0 mn 1 s"},
                                        {1, " Uptime total = 2 s = 0 d 0 h 0 mn 2 s"},
                                        {2, " Radio DL resets = "}}));
}

TEST_F(FrameDecoding, NoTextOfAnotherFrameRemains)
{
    load({"OBC,42,90061,4104,1646,-607,1450,416,-1158,721,182,1,3,0,59,C7DC", "1,2"});
    decode(1);
    decode(2);
    for (std::size_t i = 2; i < slots_.telemetry.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_FALSE(slots_.telemetry[i].visible);
        EXPECT_EQ(slots_.telemetry[i].text, "");
    }
}

TEST_F(FrameDecoding, DecodingAgainGivesTheSameSlots)
{
    // One payload of each kind: TRX beacon, text and OBC beacon. A decode that altered the capture
    // it reads could give other lines the second time.
    load({"90061,59,3,2350,-512,5,7,QB2ABC,10,11,100,-3", "Hello", "OBC,1"});
    for (std::size_t frame = 1; frame <= 3; ++frame) {
        SCOPED_TRACE(frame);
        decode(frame);
        const auto first = shownLines();
        const std::string heading = slots_.payloadHeading.text;
        decode(frame);
        EXPECT_EQ(shownLines(), first);
        EXPECT_EQ(slots_.payloadHeading.text, heading);
    }
}

} // namespace
} // namespace orvex
