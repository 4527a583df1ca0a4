// DecodeSelectedFrame keeps the slots' buffers from frame to frame. Whatever frame came before, decoding a
// frame must leave every slot as decoding it into fresh slots does.
#include "decode/telemetry.h"
#include "decode/unescape.h"
#include "tools/kiss_builder/kiss_builder.h"

#include <gtest/gtest.h>

namespace orvex {
namespace {

using namespace orvex::kiss;

CaptureData CaptureOf(const std::vector<std::string>& payloads)
{
    CaptureData data;
    for (const std::string& payload : payloads) {
        data.escapedFrames.push_back(Escape(SatelliteFrame(payload)));
        data.timeRecordOfFrame.push_back(data.timeRecords.size());
        data.timeRecords.push_back(TimeBytes(1797154867000 + 1000 * data.timeRecords.size()));
    }
    // One frame without a payload and without a reception time.
    data.escapedFrames.push_back(UiFrame("CQ", kSatelliteCall, "").substr(0, 16));
    data.timeRecordOfFrame.push_back(kNoTimeRecord);
    data.frameCount = data.escapedFrames.size();
    UnescapeFrames(data);
    return data;
}

// The selector group, the reception time, the frame count and the header belong to the window
// around the telemetry: a message shows them and no frame hides them again, so only their texts
// are compared.
void ExpectSameSlots(const DisplaySlots& reused, const DisplaySlots& fresh)
{
    const auto reusedSlots = reused.all();
    const auto freshSlots = fresh.all();
    for (std::size_t i = 0; i < reusedSlots.size(); ++i) {
        SCOPED_TRACE("slot " + std::to_string(i));
        EXPECT_EQ(reusedSlots[i]->text, freshSlots[i]->text);
    }
    EXPECT_EQ(reused.payloadHeading.visible, fresh.payloadHeading.visible);
    for (std::size_t i = 0; i < DisplaySlots::kTelemetryLines; ++i) {
        SCOPED_TRACE("telemetry line " + std::to_string(i));
        EXPECT_EQ(reused.telemetry[i].visible, fresh.telemetry[i].visible);
    }
}

TEST(FrameDecodingWithReusedSlots, ShowWhatFreshSlotsShowInAnyOrder)
{
    CaptureData data = CaptureOf({
        "OBC,42,262958,4104,1646,-607,1450,416,-1158,512,190,1,3,0,263470,A1F3",
        "90061,59,3,2350,-512,5,7,QB2ABC,10,11,100,-3",
        "1,2,3",
        "Voil\xC0 a test message",
        "90061,abc,3,2350,-512,5,7,QB2ABC,10,11,x,-3",
        "OBC,1,2",
    });
    const std::vector<std::size_t> order = {1, 2, 3, 4, 5, 6, 7, 1, 7, 2, 6, 4, 3, 5, 1};
    DisplaySlots reused;
    for (const std::size_t frame : order) {
        SCOPED_TRACE("frame " + std::to_string(frame));
        data.selectedFrame = frame;
        DecodeSelectedFrame(data, reused);
        DisplaySlots fresh;
        DecodeSelectedFrame(data, fresh);
        ExpectSameSlots(reused, fresh);
    }
}

} // namespace
} // namespace orvex
