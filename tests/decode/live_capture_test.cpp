// A capture received from a modem is shown as it grows and logged record by record. The log,
// read back as a file, must give the frames and reception times that were shown, and must
// hold one reception time per frame: the source's own when it sent one, ours otherwise.
#include "decode/live_capture.h"
#include "decode/reception_time.h"
#include "decode/stream_splitter.h"
#include "tests/decode/load_capture.h"
#include "tools/kiss_builder/kiss_builder.h"

#include <gtest/gtest.h>

namespace orvex {
namespace {

using namespace orvex::kiss;

// The carriage return is part of the payload and must come through the log unchanged.
const std::string kSatellite = SatelliteFrame("OBC,1,2,3\r");
// Holds both bytes that KISS must escape, 0xC0 and 0xDB, so its record is longer than the frame.
const std::string kEscapedSatellite = SatelliteFrame(std::string("T\xC0\xDB", 3));
// A frame from another sender: it is logged and counted as received, but is not among the
// satellite frames that are shown.
const std::string kOther = UiFrame("APRS", "DL1ABC", "!4800.00N/01100.00E-");

struct TimeCase
{
    const char* name;
    std::uint64_t milliseconds;
    std::string record;
};

// The lengths are given because the records contain zero bytes, at which a plain string literal
// would end. An unescaped record has 11 bytes: 0xC0, the type 0x09, eight time bytes with the
// highest first, and 0xC0. In the second case C0 becomes DB DC and DB becomes DB DD, which makes
// 13.
const TimeCase kTimes[] = {
    {"PlainBytes", 0x0000'0194'1A2B'3C4Dull, std::string("\xC0\x09\0\0\x01\x94\x1A\x2B\x3C\x4D\xC0", 11)},
    {"FendAndFescEscaped", 0x0000'01C0'DB00'0102ull, std::string("\xC0\x09\0\0\x01\xDB\xDC\xDB\xDD\0\x01\x02\xC0", 13)},
    {"Zero", 0, std::string("\xC0\x09\0\0\0\0\0\0\0\0\xC0", 11)},
};

class ReceptionTimeRecordForm : public testing::TestWithParam<TimeCase>
{
};

// Checks the written form byte for byte, then loads it in front of a frame, since a time record is
// only reachable through the frame it belongs to.
TEST_P(ReceptionTimeRecordForm, IsEscapedAndReadsBackAsTheEightTimeBytes)
{
    const TimeCase& time = GetParam();
    const std::string record = ReceptionTimeRecord(time.milliseconds);
    EXPECT_EQ(record, time.record);

    test::LoadedCapture loaded;
    test::Load(record + FrameRecord(kSatellite), loaded);
    ASSERT_EQ(loaded.data.frameCount, 1u);
    ASSERT_TRUE(loaded.data.Frame(0).hasTimeRecord);
    EXPECT_EQ(loaded.data.Frame(0).timeRecord, TimeBytes(time.milliseconds));
}

INSTANTIATE_TEST_SUITE_P(Times, ReceptionTimeRecordForm, testing::ValuesIn(kTimes),
    [](const testing::TestParamInfo<TimeCase>& info) { return std::string(info.param.name); });

// Receives a modem's stream as LiveCapture does behind the splitter, a new millisecond per record.
struct Received
{
    // LiveCapture fills this through a reference, so it must outlive the capture made in
    // Receive().
    CaptureData data;
    std::string log;
    std::size_t framesReceived = 0;
};

// Plays a whole stream through the splitter into a live capture and collects what it logs.
void Receive(std::string_view stream, Received& received)
{
    LiveCapture capture(received.data);
    capture.logRecord = [&](std::string_view record) { received.log += record; };
    StreamSplitter splitter;
    std::uint64_t now = 1'765'000'000'000;
    // The clock advances for every record, time records included, so the third record of a stream
    // gets the start time plus 2 even if the first was a time.
    splitter.record = [&](std::string_view record) { capture.addReceivedRecord(record, now++); };
    // Pieces of seven bytes cut records at arbitrary places, so the splitter has to join them
    // again. substr shortens the last piece to what is left.
    for (std::size_t at = 0; at < stream.size(); at += 7)
        splitter.feed(stream.substr(at, 7));
    received.framesReceived = capture.framesReceived();
}

// A capture shown live (held in the lists) against its log opened as a file (read back through
// its index): the same frames, each with the same reception-time record.
void ExpectSameCapture(const CaptureData& shown, const CaptureData& loaded)
{
    // The sizes are asserted first because the loop indexes both sides with the same i.
    ASSERT_EQ(shown.frameCount, loaded.frameCount);
    ASSERT_EQ(shown.unescapedFrames.size(), loaded.frameCount);
    for (std::size_t i = 0; i < shown.frameCount; ++i) {
        const FrameBytes& read = loaded.Frame(i);
        EXPECT_EQ(shown.escapedFrames[i], read.escaped);
        EXPECT_EQ(shown.unescapedFrames[i], read.decoded);
        // This must stop the comparison on a mismatch: kNoTimeRecord marks a frame without a time
        // and is no valid index into timeRecords.
        ASSERT_EQ(shown.timeRecordOfFrame[i] != kNoTimeRecord, read.hasTimeRecord);
        if (read.hasTimeRecord) {
            EXPECT_EQ(shown.timeRecords[shown.timeRecordOfFrame[i]], read.timeRecord);
        }
    }
}

struct LogCase
{
    const char* name;
    std::string stream;
    std::string expectedLog;
    // Counts frames from every sender, so the first case expects 3 although one of them is not
    // from the satellite.
    std::size_t framesReceived;
};

// Must equal the start of the clock in Receive(), or the expected logs no longer match.
const std::uint64_t t0 = 1'765'000'000'000;

// In the one-frame case the source's time arrives at t0 and its frame at t0 + 1, so the second
// frame, which has no time of its own, is logged with t0 + 2. In the last case the stream opens
// with 0x01, but the log must hold the regular 0xC0.
const LogCase kLogs[] = {
    {"OurTimeBeforeEveryFrame", FrameRecord(kSatellite) + FrameRecord(kOther) + FrameRecord(kEscapedSatellite),
        ReceptionTimeRecord(t0) + FrameRecord(kSatellite) + ReceptionTimeRecord(t0 + 1) + FrameRecord(kOther)
            + ReceptionTimeRecord(t0 + 2) + FrameRecord(kEscapedSatellite),
        3},
    {"SourceTimesKeptAndNotDoubled",
        RawTimeRecord(5) + FrameRecord(kSatellite) + TextTimeRecord("2026-12-14 05:10:34.123 UTC")
            + FrameRecord(kOther),
        RawTimeRecord(5) + FrameRecord(kSatellite) + TextTimeRecord("2026-12-14 05:10:34.123 UTC")
            + FrameRecord(kOther),
        2},
    // The source's time stands for one frame: the frame after that one gets ours.
    {"SourceTimeForOneFrameOnly", EscapedTimeRecord(5) + FrameRecord(kSatellite) + FrameRecord(kSatellite),
        EscapedTimeRecord(5) + FrameRecord(kSatellite) + ReceptionTimeRecord(t0 + 2) + FrameRecord(kSatellite), 2},
    {"OpeningByteWrittenAsFend", "\x01" + FrameRecord(kSatellite).substr(1),
        ReceptionTimeRecord(t0) + FrameRecord(kSatellite), 1},
};

class LiveCaptureLog : public testing::TestWithParam<LogCase>
{
};

// Comparing the log alone would not prove that it can be read, so it is also loaded as a file and
// matched with what was shown live.
TEST_P(LiveCaptureLog, HoldsEveryRecordWithOneTimePerFrameAndLoadsAsShown)
{
    const LogCase& log = GetParam();
    Received received;
    Receive(log.stream, received);
    EXPECT_EQ(received.log, log.expectedLog);
    EXPECT_EQ(received.framesReceived, log.framesReceived);

    test::LoadedCapture loaded;
    test::Load(received.log, loaded);
    ExpectSameCapture(received.data, loaded.data);
}

INSTANTIATE_TEST_SUITE_P(Streams, LiveCaptureLog, testing::ValuesIn(kLogs),
    [](const testing::TestParamInfo<LogCase>& info) { return std::string(info.param.name); });

TEST(LiveCapture, ShowsOurReceptionTimeForEachFrame)
{
    Received received;
    Receive(FrameRecord(kSatellite), received);
    // DecodeReceptionTime() works on the selected frame, and the selection counts from one.
    received.data.selectedFrame = 1;
    EXPECT_EQ(received.data.timeRecords[0], TimeBytes(t0));
    EXPECT_NE(DecodeReceptionTime(received.data), kUnknownReceptionTime);
}

// Bytes of a capture file already carry their times, so following one must add none: the result
// has to equal the same file loaded in one go.
TEST(LiveCapture, FollowsACaptureFileFedInPiecesAndWaitsForAnUnfinishedRecord)
{
    const std::string capture = RawTimeRecord(1) + FrameRecord(kSatellite) + RawTimeRecord(2) + FrameRecord(kOther)
        + EscapedTimeRecord(3) + FrameRecord(kEscapedSatellite);
    CaptureData followed;
    LiveCapture live(followed);
    std::size_t gained = 0;
    // The cut falls inside the last frame's record, after its time record. That time must be kept
    // until the frame is complete.
    const std::size_t cut = capture.size() - 5;
    gained += live.addCaptureBytes(capture.substr(0, cut));
    // Two frames are complete by now, but the return value counts only the satellite's, so kOther
    // raises framesReceived() and not this.
    EXPECT_EQ(gained, 1u);
    EXPECT_EQ(live.framesReceived(), 2u);
    // Only five bytes arrive here, so the frame can be completed only if the start of its record
    // was kept from the first call.
    gained += live.addCaptureBytes(capture.substr(cut));
    EXPECT_EQ(gained, 2u);
    EXPECT_EQ(live.framesReceived(), 3u);

    test::LoadedCapture loaded;
    test::Load(capture, loaded);
    ExpectSameCapture(followed, loaded.data);
}

} // namespace
} // namespace orvex
