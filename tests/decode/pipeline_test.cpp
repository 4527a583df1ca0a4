// A capture goes from bytes on disk to the texts the window shows.
#include "decode/capture_reader.h"
#include "decode/telemetry.h"
#include "decode/unescape.h"
#include "tests/support/temp_dir.h"
#include "tools/kiss_builder/kiss_builder.h"

#include <gtest/gtest.h>

namespace orvex {
namespace {

using namespace orvex::kiss;

TEST(Pipeline, TrxBeaconAfterRawTimeRecordDecodesEveryField)
{
    const test::TempDir dir;
    const std::string path = dir.write("pass.kss", RawTimeRecord(1797154867999) + SatelliteRecord(kSampleTrx));
    CaptureData data;
    data.startFolder = dir.path();
    const ReadResult result = ReadCaptureFile(path, data);
    ASSERT_EQ(result.outcome, ReadOutcome::Read);
    EXPECT_EQ(result.ignoredTailBytes, 0u);
    // Unescaping is a step of its own between reading and decoding. Frames are selected by number
    // from 1, so 1 is the one frame of this capture.
    UnescapeFrames(data);
    data.selectedFrame = 1;
    DisplaySlots slots;
    DecodeSelectedFrame(data, slots);

    // The record's last 999 ms are cut, not rounded up to 09:41:08.
    EXPECT_EQ(slots.receptionTime.text, " RX date: 12/13/26 09:41:07 UTC");
    EXPECT_EQ(slots.payloadHeading.text, " TRX beacon packet:");
    // 90061 = 86400 + 3600 + 60 + 1.
    EXPECT_EQ(slots.telemetry[0].text, " Uptime since start = 90061 s = 1 d 1 h 1 mn 1 s");
    // The literal is split after \xB0 because a hex escape runs on over hex digits and would take
    // in the C.
    EXPECT_EQ(slots.telemetry[3].text, " Radio DL MCU act. temperature = 23.50 \xB0" "C");
    EXPECT_EQ(slots.telemetry[4].text, " RF chip act. temperature = -5.12 \xB0" "C");
    EXPECT_EQ(slots.telemetry[5].text, " RF power amplifier act. temperature = 0.05 \xB0" "C");
    EXPECT_EQ(slots.telemetry[10].text, " Actual RSSI = -84 dBm");
    EXPECT_EQ(slots.telemetry[11].text, " Value of RSSI when carrier detected = -135 dBm");
    EXPECT_TRUE(slots.telemetry[11].visible);
    EXPECT_FALSE(slots.telemetry[12].visible);
}

} // namespace
} // namespace orvex
