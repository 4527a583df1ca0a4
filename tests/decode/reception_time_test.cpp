/*
 * Checks how a frame's time record becomes the reception time on display and the milliseconds the
 * archive keeps. A record comes in two forms: eight bytes holding milliseconds since 1970, or a
 * text stamp with UTC after the time. The first tests hand single records to the formatting and
 * parsing functions, where an empty optional means the record was refused. The last two load whole
 * captures, so that the pairing of records with frames and the encoding noted in the slot are
 * checked as well. Dates such as 12/13/26 are what the C locale writes.
 */
#include "decode/reception_time.h"
#include "tests/decode/load_capture.h"
#include "tests/support/locale_texts.h"
#include "tools/kiss_builder/kiss_builder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <optional>

namespace orvex {
namespace {

using namespace std::string_literals;

// One time record and the line it must give. The name also becomes part of the test's name, so it
// may hold only letters, digits and underscores.
struct RecordCase
{
    const char* name;
    std::string record;
    // Empty when FormatReceptionRecord must refuse the record.
    std::optional<std::string> text;
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const RecordCase& c, std::ostream* os)
{
    *os << c.name;
}


class ReceptionRecordForms : public testing::TestWithParam<RecordCase>
{};

TEST_P(ReceptionRecordForms, GiveTheirText)
{
    EXPECT_EQ(FormatReceptionRecord(GetParam().record), GetParam().text);
}

// 27 bytes long, with UTC at offsets 24 to 26. Cases below lean on that: the 23-byte stamp without
// milliseconds has nothing at those offsets, and text past the 27th byte is left off.
const std::string kStamp = "2026-12-14 05:10:34.123 UTC";

// Midnight UTC shows the date alone, so 0 gives just 01/01/70, while 86401000 ms is one day and
// one second and gives 01/02/70 00:00:01. Eight bytes make a raw time, nine do not. The FF FF case
// changes the first two bytes and expects the same text, so the time is read from the other six.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReceptionRecordForms,
    testing::Values(
        RecordCase {"Epoch_IsMidnightWithoutTime", std::string(8, '\0'), " RX date: 01/01/70 UTC"},
        RecordCase {"Milliseconds_AreCutNotRounded", kiss::TimeBytes(1797154867999), " RX date: 12/13/26 09:41:07 UTC"},
        RecordCase {"FirstTwoBytes_AreNotExamined", "\xFF\xFF"s + kiss::TimeBytes(1797154867000).substr(2),
                    " RX date: 12/13/26 09:41:07 UTC"},
        RecordCase {"SecondAfterMidnight_ShowsTheTime", kiss::TimeBytes(86401000), " RX date: 01/02/70 00:00:01 UTC"},
        RecordCase {"TextStamp_ShownWhole", kStamp, " RX date: " + kStamp},
        RecordCase {"LongerTextStamp_ShowsItsFirst27Bytes", kStamp + " (GPS)", " RX date: " + kStamp},
        RecordCase {"TextWithoutUtc", "2026-12-14 05:10:34.123 CET"s, std::nullopt},
        RecordCase {"TextTooShortForUtc", "2026-12-14 05:10:34 UTC"s, std::nullopt},
        RecordCase {"NineBytes", std::string(9, '\0'), std::nullopt},
        RecordCase {"Empty", ""s, std::nullopt}),
    [](const testing::TestParamInfo<RecordCase>& info) { return info.param.name; });

TEST(FormatReceptionRecord, IgnoresTheLocalTimeZone)
{
    const char* saved = std::getenv("TZ");
    // Copied before setenv runs, which may invalidate the pointer getenv returned.
    const std::string previous = saved ? saved : "";
    ::setenv("TZ", "America/New_York", 1);
    ::tzset();
    // New York is five hours behind UTC in December, so local time would give 04:41:07 here.
    const auto text = FormatReceptionRecord(kiss::TimeBytes(1797154867000));
    ::setenv("TZ", previous.c_str(), 1);
    ::tzset();
    EXPECT_EQ(text, " RX date: 12/13/26 09:41:07 UTC");
}

// The archive rebuilds its frames' time records with ReceptionTimeRecord: they must read back as
// the milliseconds they were made from, byte for byte as a logger writes them.
TEST(ReceptionTimeRecord, ReadsBackAsItsMilliseconds)
{
    // 0x01A2C0DB00DB holds the bytes C0 and DB, which KISS framing escapes; in the bare record
    // they must stay as they are. 0xFFFFFFFFFFFF is the most that six bytes can hold.
    for (const std::int64_t ms : {std::int64_t{0}, std::int64_t{1797154867999}, std::int64_t{0x01A2C0DB00DB},
             std::int64_t{0xFFFFFFFFFFFF}}) {
        SCOPED_TRACE(ms);
        const std::string record = ReceptionTimeRecord(ms);
        EXPECT_EQ(record, kiss::TimeBytes(static_cast<std::uint64_t>(ms)));
        EXPECT_EQ(ReceptionMilliseconds(record), ms);
    }
}

// What the archive takes from a text time: every field checked, the rest of the record ignored.
TEST(TextReceptionMilliseconds, ReadsBothTextFormsToTheMillisecond)
{
    const std::int64_t stampMs = 1797225034123; // 2026-12-14 05:10:34.123 UTC
    // The seconds carry either three digits of milliseconds or none, so 05:10:34 alone reads as
    // 1797225034000. That shorter form is accepted here although FormatReceptionRecord gives no
    // text for it. Times before 1970 are refused, not returned as negative numbers.
    const struct
    {
        std::string record;
        std::optional<std::int64_t> ms;
    } cases[] = {
        {kStamp, stampMs},
        {"2026-12-14 05:10:34 UTC", stampMs - 123},
        {kStamp + " (GPS)", stampMs},
        {"1970-01-01 00:00:00.000 UTC", 0},
        {"2024-02-29 23:59:59.999 UTC", 1709251199999},
        {"2100-01-01 00:00:00 UTC", 4102444800000},
        {"2026-02-29 05:10:34 UTC", std::nullopt}, // no 29 February that year
        {"2026-13-14 05:10:34 UTC", std::nullopt},
        {"2026-12-14 24:10:34 UTC", std::nullopt},
        {"2026-12-14 05:60:34 UTC", std::nullopt},
        {"2026-12-14 05:10:60 UTC", std::nullopt},
        {"2026-12-14 05:10:34.12 UTC", std::nullopt},
        {"2026-12-14 05:10:34.1x3 UTC", std::nullopt},
        {"2026-12-14 05:10:34.123 CET", std::nullopt},
        {"2026-12-14T05:10:34.123 UTC", std::nullopt},
        {"2026-12-14 05:10:34", std::nullopt},
        {"1969-12-31 23:59:59 UTC", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.record);
        EXPECT_EQ(TextReceptionMilliseconds(c.record), c.ms);
    }
}

TEST(DecodeReceptionTime, ShowsTheFramesOwnRecordOrUnknown)
{
    using namespace orvex::kiss;
    const std::string frame = FrameRecord(UiFrame("CQ", kSatelliteCall, "hello"));
    test::LoadedCapture capture;
    // Five frames count, as the one from QB2ABC is not the satellite's. It still uses up the time
    // record before it, so the satellite frame that follows is unknown and not 09:41:08.
    test::Load(RawTimeRecord(1797154867000) + frame                        // its own time
                   + frame                                                // none before it
                   + RawTimeRecord(1797154868000) + FrameRecord(UiFrame("APRS", "QB2ABC", "x")) + frame
                   + TextTimeRecord("not a time stamp") + frame            // a record of neither form
                   + TextTimeRecord(kStamp) + frame,
               capture);
    const char* expected[] = {" RX date: 12/13/26 09:41:07 UTC", " RX date: unknown", " RX date: unknown",
                              " RX date: unknown", " RX date: 2026-12-14 05:10:34.123 UTC"};
    // Stops on a wrong count, because the loop indexes expected by frame number.
    ASSERT_EQ(capture.data.frameCount, std::size(expected));
    for (std::size_t frameNumber = 1; frameNumber <= capture.data.frameCount; ++frameNumber) {
        SCOPED_TRACE(frameNumber);
        capture.data.selectedFrame = frameNumber;
        EXPECT_EQ(DecodeReceptionTime(capture.data), expected[frameNumber - 1]);
    }
}

TEST(DecodeReceptionTime, SlotSaysWhichEncodingItsTextIsIn)
{
    using namespace orvex::kiss;
    // This locale's date can hold characters outside ASCII, so the text of a raw time is converted
    // and marked UTF-8. A text stamp keeps the bytes it came in.
    const test::ScopedLocale locale("ja_JP.EUC-JP");
    ASSERT_TRUE(locale.ok()) << locale.message();
    const std::string frame = FrameRecord(UiFrame("CQ", kSatelliteCall, "hello"));
    // Windows-1252 0xB0, the degree sign, in a text stamp.
    const std::string stamp = "2026-12-14 05:10:34.123\xB0UTC";
    // The B0 byte stands where the space before UTC was, so UTC is still at offsets 24 to 26 and
    // the stamp is accepted.
    test::LoadedCapture capture;
    test::Load(RawTimeRecord(1797154867000) + frame + TextTimeRecord(stamp) + frame + frame, capture);
    ASSERT_EQ(capture.data.frameCount, 3u);

    struct Expected
    {
        std::string text;
        TextEncoding encoding;
    };
    const Expected expected[] = {
        {" RX date: " + test::StrftimeAsUtf8(1797154867) + " UTC", TextEncoding::Utf8},
        {" RX date: " + stamp, TextEncoding::Windows1252},
        {" RX date: unknown", TextEncoding::Windows1252},
    };
    // One slot for every frame, in an order where each outcome follows each other one.
    DisplaySlot slot;
    for (const std::size_t frameNumber : {1u, 2u, 3u, 1u, 3u, 2u, 1u}) {
        SCOPED_TRACE(frameNumber);
        capture.data.selectedFrame = frameNumber;
        // Both members of the reused slot must be set anew: frame 3 after frame 1 would otherwise
        // keep Utf8.
        DecodeReceptionTime(capture.data, slot);
        EXPECT_EQ(slot.text, expected[frameNumber - 1].text);
        EXPECT_EQ(slot.encoding, expected[frameNumber - 1].encoding);
    }
}

} // namespace
} // namespace orvex
