// The capture parser takes most records whole from the block it is fed, and reads the others,
// and every record split across blocks, byte by byte. Both ways must file the same entries.
#include "decode/capture_parser.h"
#include "tools/kiss_builder/kiss_builder.h"

#include <gtest/gtest.h>

namespace orvex {
namespace {

using namespace orvex::kiss;

struct Parsed
{
    CaptureData data;
    // What finish() returned; the test compares it between the two ways of feeding, not with a
    // fixed number.
    std::uint64_t tail = 0;
};

// piece must be at least 1, or the loop never advances. substr shortens the last piece, and
// finish() may come only after the last feed.
void FeedInPieces(std::string_view capture, std::size_t piece, Parsed& parsed)
{
    CaptureParser parser(parsed.data);
    for (std::size_t at = 0; at < capture.size(); at += piece)
        parser.feed(capture.substr(at, piece));
    parsed.tail = parser.finish();
}

std::vector<std::string> Entries(const ByteList& list)
{
    std::vector<std::string> entries;
    for (std::size_t i = 0; i < list.size(); ++i)
        entries.emplace_back(list[i]);
    return entries;
}

const std::string kSatellite = UiFrame("CQ", kSatelliteCall, "1,2,3");

struct ShapeCase
{
    // Becomes part of the gtest test name, so it must be unique and hold only letters, digits and
    // underscores.
    const char* name;
    std::string capture;
    std::vector<std::string> frames;
    std::vector<std::string> times;
    // For each entry of frames, the index of its time record in times, or kNone.
    std::vector<std::size_t> pairing;
};

class RecordShapes : public testing::TestWithParam<ShapeCase>
{
};

TEST_P(RecordShapes, WholeAndByteByByteFileTheSameEntries)
{
    const ShapeCase& shape = GetParam();
    Parsed whole;
    // One more than the size puts the whole capture into a single feed and keeps the piece above
    // zero even for an empty capture.
    FeedInPieces(shape.capture, shape.capture.size() + 1, whole);
    Parsed byByte;
    // Pieces of one byte split every record, so none can be taken whole.
    FeedInPieces(shape.capture, 1, byByte);

    EXPECT_EQ(Entries(whole.data.escapedFrames), shape.frames);
    EXPECT_EQ(Entries(whole.data.timeRecords), shape.times);
    EXPECT_EQ(whole.data.timeRecordOfFrame, shape.pairing);
    EXPECT_EQ(whole.data.frameCount, shape.frames.size());
    EXPECT_EQ(Entries(byByte.data.escapedFrames), shape.frames);
    EXPECT_EQ(Entries(byByte.data.timeRecords), shape.times);
    EXPECT_EQ(byByte.data.timeRecordOfFrame, shape.pairing);
    EXPECT_EQ(byByte.tail, whole.tail);
}

const std::size_t kNone = kNoTimeRecord;

// A raw time block is a zero byte and seven more, unescaped, so 0xC0 in it is data. If the byte
// after those eight is not FEND, the record is read as escaped instead: the nine bytes with DB DC
// become eight with C0. After a leading T, the zero starts a raw block inside the text, and the
// byte following the block, X, is dropped: eleven bytes become ten. The APRS frame uses up the
// time record although it is not kept, so the satellite frame gets kNone. A record the capture
// cuts off is not filed.
INSTANTIATE_TEST_SUITE_P(CaptureParser, RecordShapes,
    testing::Values(ShapeCase{"RawTimeThenSatelliteFrame", RawTimeRecord(1797154867000) + FrameRecord(kSatellite),
                        {kSatellite}, {TimeBytes(1797154867000)}, {0}},
        ShapeCase{"OtherStationsFrameIsNotKept",
            RawTimeRecord(1) + FrameRecord(UiFrame("APRS", "QB2ABC", "hi")) + FrameRecord(kSatellite), {kSatellite},
            {TimeBytes(1)}, {kNone}},
        ShapeCase{"EscapedSatelliteFrameKeepsItsEscapes", FrameRecord(kSatellite + "\xC0\xDB"),
            {kSatellite + "\xDB\xDC\xDB\xDD"}, {}, {kNone}},
        ShapeCase{"AnyCommandButTimeIsAFrame", RawRecord('\x05', kSatellite), {kSatellite}, {}, {kNone}},
        ShapeCase{"FendAmongTheRawTimeBytes", RawRecord('\x09', std::string("\0\xC0\x01\x02\x03\x04\x05\x06", 8)), {},
            {std::string("\0\xC0\x01\x02\x03\x04\x05\x06", 8)}, {}},
        ShapeCase{"NinthTimeByteNotFendMakesAnEscapedRecord",
            RawRecord('\x09', std::string("\0\x01\xDB\xDC\x04\x05\x06\x07\x08", 9)), {},
            {std::string("\0\x01\xC0\x04\x05\x06\x07\x08", 8)}, {}},
        ShapeCase{"EscapedRecordShorterThanABlock",
            RawRecord('\x09', std::string("\0\x01", 2)) + FrameRecord(kSatellite), {kSatellite},
            {std::string("\0\x01", 2)}, {0}},
        ShapeCase{"TextTimeRecord", TextTimeRecord("2026-12-14 05:10:34.123 UTC") + FrameRecord(kSatellite),
            {kSatellite}, {"2026-12-14 05:10:34.123 UTC"}, {0}},
        ShapeCase{"ZeroInsideATextRecordStartsABlock",
            RawRecord('\x09', std::string("T\0\xC0\x01\x02\x03\x04\x05\x06X!", 11)), {},
            {std::string("T\0\xC0\x01\x02\x03\x04\x05\x06!", 10)}, {}},
        ShapeCase{"EmptyFrameRecord", RawRecord('\0', "") + FrameRecord(kSatellite), {kSatellite}, {}, {kNone}},
        ShapeCase{"CaptureEndsInsideAFrame", FrameRecord(kSatellite) + "\xC0" + std::string(1, '\0') + "QZ",
            {kSatellite}, {}, {kNone}},
        ShapeCase{"CaptureEndsInsideARawTimeRecord", FrameRecord(kSatellite) + std::string("\xC0\x09\0\x01\x02", 5),
            {kSatellite}, {}, {kNone}}),
    [](const testing::TestParamInfo<ShapeCase>& info) { return std::string(info.param.name); });

} // namespace
} // namespace orvex
