// The streaming scan of a capture file: every satellite frame handed over in file order with its
// record's offsets, its unescaped bytes, its reception time and its kind, and the offset a later
// scan of the grown file resumes from.
#include "decode/capture_file.h"
#include "decode/capture_scan.h"
#include "decode/errors.h"
#include "tests/decode/load_capture.h"
#include "tests/decode/scan_visits.h"
#include "tools/kiss_builder/kiss_builder.h"
#include "tools/capture_generator/capture_generator.h"

#include <gtest/gtest.h>

namespace orvex {
namespace {

using namespace orvex::kiss;
using test::Load;
using test::LoadedCapture;
using test::TempDir;

const std::string kTrx = "90061,59,3,2350,-512,5,7,QB2ABC,10,11,100,-3";
const std::string kObc = "OBC,12,3600,4100,2100,2200,2300,2400,2500,2600,300,1,2,3,86400,ABCD";
const std::string kStamp = "2026-12-14 05:10:34.123 UTC";

std::string Other()
{
    return FrameRecord(UiFrame("APRS", "QB2ABC", ">hello"));
}

using test::Visit;

ScanResult Scan(const std::string& path, std::uint64_t from, std::vector<Visit>& visits)
{
    return ScanCaptureFile(path, from, [&visits](const ScannedFrame& frame) {
        visits.push_back(test::VisitOf(frame));
    });
}

TEST(ScanCaptureFile, HandsOverEachSatelliteFrameWithItsRecordTimeAndKind)
{
    const std::string records[] = {RawTimeRecord(1797154867999), SatelliteRecord(kTrx), Other(),
        EscapedTimeRecord(0x019A2B3CC0DB), SatelliteRecord(kObc + "\xC0\xDB"), TextTimeRecord(kStamp),
        SatelliteRecord("Hello"), RawTimeRecord(5), Other(), SatelliteRecord(""), SatelliteRecord("")};
    std::string bytes;
    std::vector<std::uint64_t> starts;
    for (const std::string& record : records) {
        starts.push_back(bytes.size());
        bytes += record;
    }
    const TempDir dir;
    std::vector<Visit> visits;
    const ScanResult result = Scan(dir.write("pass.kss", bytes), 0, visits);

    const std::vector<Visit> expected = {
        {starts[1], starts[2], UiFrame("CQ", kSatelliteCall, kTrx), 1797154867999, "", kUnknownTime, FrameKind::Trx},
        {starts[4], starts[5], UiFrame("CQ", kSatelliteCall, kObc + "\xC0\xDB"), 0x019A2B3CC0DB, "", kUnknownTime,
            FrameKind::Obc},
        {starts[6], starts[7], UiFrame("CQ", kSatelliteCall, "Hello"), kUnknownTime, kStamp, 1797225034123,
            FrameKind::Message},
        // The time before the other station's frame is not this frame's.
        {starts[9], starts[10], UiFrame("CQ", kSatelliteCall, ""), kUnknownTime, "", kUnknownTime,
            FrameKind::NoPayload},
        {starts[10], bytes.size(), UiFrame("CQ", kSatelliteCall, ""), kUnknownTime, "", kUnknownTime,
            FrameKind::NoPayload},
    };
    EXPECT_EQ(visits, expected);
    EXPECT_EQ(result.frames, 5u);
    EXPECT_EQ(result.records, std::size(records));
    EXPECT_EQ(result.resumeOffset, bytes.size());
    EXPECT_EQ(result.unfinishedTailBytes, 0u);
    EXPECT_EQ(result.endOffset, bytes.size());
}

struct ResumeCase
{
    const char* name;
    std::string bytes;
    // Where the complete records end that a later scan need not read again.
    std::uint64_t resumeOffset;
    std::uint64_t unfinishedTailBytes;
};

void PrintTo(const ResumeCase& c, std::ostream* os)
{
    *os << c.name;
}

const std::string kFrame = SatelliteRecord(kTrx);
const std::string kTime = RawTimeRecord(1797154867999);

class ResumeOffsets : public testing::TestWithParam<ResumeCase>
{
};

TEST_P(ResumeOffsets, StopBeforeWhatALaterScanMustReadAgain)
{
    const TempDir dir;
    std::vector<Visit> visits;
    const ScanResult result = Scan(dir.write("growing.kss", GetParam().bytes), 0, visits);
    EXPECT_EQ(result.resumeOffset, GetParam().resumeOffset);
    EXPECT_EQ(result.unfinishedTailBytes, GetParam().unfinishedTailBytes);
    for (const Visit& visit : visits)
        EXPECT_LE(visit.end, result.resumeOffset);
}

INSTANTIATE_TEST_SUITE_P(ScanCaptureFile, ResumeOffsets,
    testing::Values(ResumeCase{"Empty", "", 0, 0},
        ResumeCase{"EndsWithAFrame", kTime + kFrame, kTime.size() + kFrame.size(), 0},
        ResumeCase{
            "EndsWithAnotherStationsFrame", kTime + kFrame + Other(), kTime.size() + kFrame.size() + Other().size(), 0},
        // The frame written next will take this time record: it is read again.
        ResumeCase{"EndsWithATimeRecord", kTime + kFrame + kTime, kTime.size() + kFrame.size(), 0},
        ResumeCase{"EndsInsideAFrameAfterItsTime", kTime + kFrame + kTime + kFrame.substr(0, 9),
            kTime.size() + kFrame.size(), 9},
        ResumeCase{"EndsInsideATimeRecord", kTime + kFrame + kTime.substr(0, 5), kTime.size() + kFrame.size(), 5},
        // The end completes a short record whose first byte is 0x00 at its first 0xC0; more bytes
        // could make it a raw block of eight: it is read again.
        ResumeCase{"EndsWhereOnlyTheEndCompletesATimeRecord", kFrame + std::string("\xC0\x09\x00\x41\xC0\xC0\x00", 7),
            kFrame.size(), 2},
        ResumeCase{"TwoTimeRecordsAtTheEnd", kFrame + kTime + kTime, kFrame.size() + kTime.size(), 0},
        // Handed over as a frame itself, it is not read again.
        ResumeCase{"EndsWithATimeRecordThatIsASatelliteFrame",
            kFrame + RawRecord('\x09', UiFrame("CQ", kSatelliteCall, "x")),
            kFrame.size() + RawRecord('\x09', UiFrame("CQ", kSatelliteCall, "x")).size(), 0}),
    [](const testing::TestParamInfo<ResumeCase>& info) { return info.param.name; });

// A capture still being written, scanned whenever it grew, gives the frames a scan of the whole
// file gives: wherever it was cut, a record or a time pairing is neither lost nor read twice.
TEST(ScanCaptureFile, ResumedScansOfAGrowingFileFindWhatOneScanFinds)
{
    const std::string bytes = GenerateCapture({.seed = 3, .passes = 1, .minimumBytes = 0})
        + EscapedTimeRecord(0x019A2B3CC0DB) + SatelliteRecord(kObc) + std::string("\xC0\x09\x00\x41\xC0", 5) + kTime
        + kFrame;
    const TempDir dir;
    std::vector<Visit> whole;
    Scan(dir.write("whole.kss", bytes), 0, whole);
    ASSERT_GT(whole.size(), 10u);

    for (std::size_t cut = 0; cut <= bytes.size(); cut += 7) {
        SCOPED_TRACE("cut at byte " + std::to_string(cut));
        std::vector<Visit> visits;
        const ScanResult first = Scan(dir.write("growing.kss", bytes.substr(0, cut)), 0, visits);
        const std::string path = dir.write("growing.kss", bytes);
        Scan(path, first.resumeOffset, visits);
        ASSERT_EQ(visits, whole);
    }
}

TEST(ScanCaptureFile, VisitsTheFramesThatOpeningIndexes)
{
    LoadedCapture capture;
    Load(GenerateCapture({.seed = 5, .passes = 2, .minimumBytes = 0}), capture);
    std::vector<Visit> visits;
    Scan(capture.dir.file("capture.kss"), 0, visits);
    ASSERT_EQ(visits.size(), capture.data.frameCount);
    for (std::size_t i = 0; i < visits.size(); ++i) {
        const IndexedFrame indexed = capture.data.file->index()[i];
        EXPECT_EQ(visits[i].start, indexed.recordStart);
        EXPECT_EQ(visits[i].end, indexed.recordEnd);
        EXPECT_EQ(visits[i].kind, indexed.kind);
        EXPECT_EQ(visits[i].bytes, capture.data.Frame(i).decoded);
    }
}

TEST(ScanCaptureFile, FailuresNameThePathAndTheReason)
{
    const TempDir dir;
    const auto message = [](const std::string& path) {
        try {
            ScanCaptureFile(path, 0, [](const ScannedFrame&) {});
        } catch (const CaptureError& error) {
            return std::string(error.what());
        }
        return std::string("no error");
    };
    EXPECT_EQ(message(dir.file("missing.kss")),
        "cannot open capture file '" + dir.file("missing.kss") + "': No such file or directory");
    EXPECT_EQ(message(dir.path()), "cannot read capture file '" + dir.path() + "': not a regular file");
}

TEST(ScanCaptureFile, ATextFileHoldsNoRecord)
{
    const TempDir dir;
    std::vector<Visit> visits;
    const ScanResult result = Scan(dir.write("notes.txt", "pass at 05:10, nothing heard\n"), 0, visits);
    EXPECT_TRUE(visits.empty());
    EXPECT_EQ(result.records, 0u);
}

TEST(ScanCaptureFile, OffsetPastTheEndVisitsNothing)
{
    const TempDir dir;
    std::vector<Visit> visits;
    const ScanResult result = Scan(dir.write("short.kss", kTime + kFrame), 1000, visits);
    EXPECT_TRUE(visits.empty());
    EXPECT_EQ(result.resumeOffset, 1000u);
}

} // namespace
} // namespace orvex
