// The form body the server gets: every field, its encoding, and the checks before sending.
#include "decode/capture_reader.h"
#include "decode/reception_time.h"
#include "decode/unescape.h"
#include "orvex/version.h"
#include "share/telemetry_form.h"
#include "tests/share/telemetry_server.h"
#include "tests/support/temp_dir.h"
#include "tools/kiss_builder/kiss_builder.h"

#include <gtest/gtest.h>

using namespace orvex;
using namespace orvex::share;

namespace {

// 2026-12-13T09:41:42.000Z
constexpr std::int64_t kWholeSecond = 1'797'154'902'000;

ShareSettings Settings(double latitude, double longitude)
{
    ShareSettings settings;
    settings.noradId = 99999;
    settings.callSign = "PY2XYZ";
    settings.location = StationLocation{latitude, longitude};
    return settings;
}

QByteArray Body(const ShareSettings& settings, const OutboxEntry& entry)
{
    return QByteArray::fromStdString(TelemetryFormBody(settings, entry));
}

} // namespace

TEST(TelemetryForm, HoldsTheEightFieldsInOrderEncodedForAForm)
{
    const OutboxEntry entry{1, {0x86, 0xA2, 0x40, 0x00, 0x0F, 0x03, 0xF0}, kWholeSecond, std::nullopt};
    EXPECT_EQ(TelemetryFormBody(Settings(-33.4489, -70.6693), entry),
        "noradID=99999&source=PY2XYZ&timestamp=2026-12-13T09%3A41%3A42.000Z&frame=86A240000F03F0"
        "&locator=longLat&latitude=33.4489S&longitude=70.6693W&version=orvex-decoder+" ORVEX_VERSION);
}

TEST(TelemetryForm, WritesHemispheresAsLetters)
{
    struct Case
    {
        const char* name;
        double latitude;
        double longitude;
        const char* latitudeField;
        const char* longitudeField;
    };
    const Case cases[] = {
        {"south west", -33.4489, -70.6693, "33.4489S", "70.6693W"},
        {"north east", 35.6812, 139.7671, "35.6812N", "139.7671E"},
        {"equator and prime meridian count as north and east", 0.0, -0.0, "0N", "0E"},
        {"the poles and the date line", -90, 180, "90S", "180E"},
        {"tiny values stay plain decimals", 1e-7, -0.5, "0.0000001N", "0.5W"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray body = Body(Settings(c.latitude, c.longitude), {1, {0x01}, kWholeSecond, std::nullopt});
        EXPECT_EQ(test::FormField(body, "latitude"), c.latitudeField);
        EXPECT_EQ(test::FormField(body, "longitude"), c.longitudeField);
    }
}

TEST(TelemetryForm, WritesTheTimeAlwaysWithMilliseconds)
{
    EXPECT_EQ(TimestampField(kWholeSecond), "2026-12-13T09:41:42.000Z");
    EXPECT_EQ(TimestampField(kWholeSecond + 7), "2026-12-13T09:41:42.007Z");
    EXPECT_EQ(TimestampField(0), "1970-01-01T00:00:00.000Z");
    EXPECT_EQ(TimestampField(-1), "1969-12-31T23:59:59.999Z");
}

TEST(TelemetryForm, WritesEveryByteAsTwoUpperCaseDigits)
{
    std::vector<std::uint8_t> frame;
    std::string expected;
    for (int byte = 0; byte < 256; ++byte) {
        frame.push_back(static_cast<std::uint8_t>(byte));
        expected += "0123456789ABCDEF"[byte >> 4];
        expected += "0123456789ABCDEF"[byte & 0x0F];
    }
    EXPECT_EQ(FrameField(frame), expected);
    EXPECT_EQ(FrameField({0x00, 0x0A, 0x10}), "000A10");
}

TEST(TelemetryForm, PercentEncodesWhatAFormValueCannotHold)
{
    struct Case
    {
        const char* text;
        const char* encoded;
    };
    const Case cases[] = {
        {"PY2XYZ-10", "PY2XYZ-10"},
        {"PY2XYZ/P", "PY2XYZ%2FP"},
        {"a b", "a+b"},
        {"a+b&c=d%", "a%2Bb%26c%3Dd%25"},
        {"*._~", "*._%7E"},
        {"\xC3\xA9\t\n", "%C3%A9%09%0A"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::string out;
        AppendFormEncoded(c.text, out);
        EXPECT_EQ(out, c.encoded);
    }
    ShareSettings settings = Settings(1, 1);
    settings.callSign = "PY2 XYZ/P&x=1";
    const QByteArray body = Body(settings, {1, {0x01}, kWholeSecond, std::nullopt});
    EXPECT_EQ(test::FormField(body, "source"), "PY2 XYZ/P&x=1");
    EXPECT_EQ(test::FormFields(body).size(), 8U);
}

TEST(TelemetryForm, VersionIsTheProgramsNameAndVersion)
{
    EXPECT_EQ(VersionField(), "orvex-decoder " ORVEX_VERSION);
    EXPECT_LE(VersionField().size(), kMaxFieldCharacters);
}

TEST(TelemetryForm, RefusesFramesThatCannotBeSent)
{
    EXPECT_EQ(CheckEntry({1, {0x86}, kWholeSecond, std::nullopt}), "");
    EXPECT_EQ(CheckEntry({1, {}, kWholeSecond, std::nullopt}), "not sent: the frame is empty");
    EXPECT_EQ(CheckEntry({1, {0x86}, 253'402'300'799'999, std::nullopt}), "");
    EXPECT_EQ(CheckEntry({1, {0x86}, 253'402'300'800'000, std::nullopt}),
        "not sent: the reception time (253402300800000 ms since 1970) is outside the years 0000 to 9999");
    EXPECT_EQ(CheckEntry({1, {0x86}, -62'167'219'200'001, std::nullopt}),
        "not sent: the reception time (-62167219200001 ms since 1970) is outside the years 0000 to 9999");
}

// From a capture to the form: a reception time whose bytes the logger had to escape, and a frame
// with bytes below 0x10 and an escaped 0xC0, come out as they were received.
TEST(TelemetryForm, CarriesACapturesTimeAndFrameUnescaped)
{
    // 2026-12-29T08:11:47.803Z: the bytes 01 A2 C0 DB 00 DB.
    constexpr std::int64_t kEscapedTime = 0x01A2'C0DB'00DB;
    const std::string frame = kiss::UiFrame("CQ", kiss::kSatelliteCall, std::string("\x01\x0F\xC0\xDB", 4));
    test::TempDir dir;
    const std::string path = dir.write("pass.kss", kiss::EscapedTimeRecord(kEscapedTime) + kiss::FrameRecord(frame));
    CaptureData data;
    ReadCaptureFile(path, data);
    UnescapeFrames(data);
    ASSERT_EQ(data.frameCount, 1U);
    const FrameBytes& read = data.Frame(0);
    const std::string bytes(read.decoded);
    ASSERT_TRUE(read.hasTimeRecord);
    const auto time = ReceptionMilliseconds(read.timeRecord);
    ASSERT_TRUE(time.has_value());

    const OutboxEntry entry{1, {bytes.begin(), bytes.end()}, *time, std::nullopt};
    const QByteArray body = Body(Settings(1, 1), entry);
    EXPECT_EQ(test::FormField(body, "timestamp"), "2026-12-29T08:11:47.803Z");
    const std::string hex = test::FormField(body, "frame");
    EXPECT_TRUE(hex.ends_with("03F0010FC0DB")) << hex;
    EXPECT_EQ(hex.size(), frame.size() * 2);
}
