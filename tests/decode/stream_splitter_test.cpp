// A modem's stream is cut into records as bytes arrive. The records must be those a capture file
// of the same bytes is read into, whatever sizes the bytes come in, and a record that never ends
// must not make the splitter hold more than its limit.
#include "decode/stream_splitter.h"
#include "tests/decode/load_capture.h"
#include "tools/kiss_builder/kiss_builder.h"

#include <gtest/gtest.h>

namespace orvex {
namespace {

using namespace orvex::kiss;

// What one splitter reported for a stream: the records it completed, in order, and how many it
// gave up.
struct Split
{
    std::vector<std::string> records;
    int dropped = 0;
};

// Feeds the stream to a new splitter, piece bytes at a time; substr shortens the last piece to
// what is left. piece must not be 0, or the loop would never advance. Each record is copied, since
// the view passed to the callback does not own its bytes.
Split SplitInPieces(std::string_view stream, std::size_t piece)
{
    Split split;
    StreamSplitter splitter;
    splitter.record = [&](std::string_view record) { split.records.emplace_back(record); };
    splitter.recordDropped = [&] { ++split.dropped; };
    for (std::size_t at = 0; at < stream.size(); at += piece)
        splitter.feed(stream.substr(at, piece));
    return split;
}

// Adds nothing between records: each one carries its own framing bytes, so the joined text can be
// compared with the stream itself.
std::string Joined(const std::vector<std::string>& records)
{
    std::string joined;
    for (const auto& record : records)
        joined += record;
    return joined;
}

// Bare frames without KISS framing; FrameRecord adds that. Only the first comes from the
// satellite, but the splitter must pass on records of both.
const std::string kSatellite = SatelliteFrame("OBC,1,2,3\r");
const std::string kOther = UiFrame("APRS", "DL1ABC", "!4800.00N/01100.00E-");

struct StreamCase
{
    const char* name;
    std::string stream;
    // Bytes at the end that belong to no complete record yet.
    std::size_t unfinished;
};

// The time 0x01C0C0DBC0DB puts C0, the byte that delimits KISS records, inside the raw eight-byte
// block, where it must not end the record. The streams cut short give the length of their cut
// piece as unfinished: 9 bytes of a frame, 6 of a time record. Four bytes of noise without a C0
// never make a record, so all four are unfinished.
const StreamCase kStreams[] = {
    {"FramesOfEveryStation", FrameRecord(kSatellite) + FrameRecord(kOther) + FrameRecord(kSatellite), 0},
    {"RawTimeRecordHoldingFend", RawTimeRecord(0x0000'01C0'C0DB'C0DBull) + FrameRecord(kSatellite), 0},
    {"EscapedTimeRecords", EscapedTimeRecord(0x0000'01C0'C0DB'C0DBull) + FrameRecord(kSatellite), 0},
    {"TextTimeRecord", TextTimeRecord("2026-12-14 05:10:34.123 UTC") + FrameRecord(kSatellite), 0},
    // Shorter than a raw block: its end is known only from the bytes after it.
    {"ShortEscapedTimeRecord", RawRecord('\x09', std::string("\0\x01", 2)) + FrameRecord(kSatellite), 0},
    {"TextTimeRecordWithZeroBlock",
        RawRecord('\x09', std::string("at \0\xC0\xC0\xC0\xC0\xC0\xC0\xC0Xmore", 16)) + FrameRecord(kOther), 0},
    {"EscapesInFrame", FrameRecord(kSatellite + "\xC0\xDB") + FrameRecord(kOther), 0},
    {"EndsInsideFrame", FrameRecord(kSatellite) + FrameRecord(kOther).substr(0, 9), 9},
    {"EndsInsideRawBlock", FrameRecord(kOther) + RawTimeRecord(1).substr(0, 6), 6},
    {"NoiseWithoutFend", std::string("\x01\x02\x03\x04", 4), 4},
};

class StreamSplitterPieces : public testing::TestWithParam<StreamCase>
{
};

TEST_P(StreamSplitterPieces, GivesTheRecordsOfAFileOfTheSameBytesInPiecesOfAnySize)
{
    const StreamCase& stream = GetParam();
    const Split whole = SplitInPieces(stream.stream, stream.stream.size());
    // No byte may be lost, added or moved: the records joined are the stream less its unfinished
    // end.
    EXPECT_EQ(Joined(whole.records), stream.stream.substr(0, stream.stream.size() - stream.unfinished));
    EXPECT_EQ(whole.dropped, 0);
    // Starts at single bytes, so each place in the stream is a cut at least once. The full size is
    // left out because whole already covers it.
    for (std::size_t piece = 1; piece < stream.stream.size(); ++piece) {
        SCOPED_TRACE("pieces of " + std::to_string(piece));
        EXPECT_EQ(SplitInPieces(stream.stream, piece).records, whole.records);
    }

    // The records, logged one after the other, load as the bytes themselves do.
    test::LoadedCapture fromStream;
    test::LoadedCapture fromRecords;
    test::Load(stream.stream, fromStream);
    test::Load(Joined(whole.records), fromRecords);
    // Stops on a wrong count, since the loop asks both captures for the same frames. The stream
    // still has its unfinished end and the joined records do not, so that end must not count as a
    // frame.
    ASSERT_EQ(fromRecords.data.frameCount, fromStream.data.frameCount);
    for (std::size_t i = 0; i < fromStream.data.frameCount; ++i) {
        const std::string escaped(fromStream.data.Frame(i).escaped);
        const bool timed = fromStream.data.Frame(i).hasTimeRecord;
        const std::string time(fromStream.data.Frame(i).timeRecord);
        EXPECT_EQ(fromRecords.data.Frame(i).escaped, escaped);
        EXPECT_EQ(fromRecords.data.Frame(i).hasTimeRecord, timed);
        EXPECT_EQ(fromRecords.data.Frame(i).timeRecord, time);
    }
}

INSTANTIATE_TEST_SUITE_P(Streams, StreamSplitterPieces, testing::ValuesIn(kStreams),
    [](const testing::TestParamInfo<StreamCase>& info) { return std::string(info.param.name); });

TEST(StreamSplitter, DropsARecordOverTheLimitAndGoesOnWithTheNext)
{
    // The payload alone is as long as the limit, so the framing around it takes the record over.
    const std::string huge = FrameRecord(std::string(StreamSplitter::kMaxRecordSize, 'x'));
    const std::string stream = FrameRecord(kOther) + huge + FrameRecord(kSatellite);
    // Pieces of 1000 bytes make the long record grow over many calls; the full size brings it in
    // with both neighbours in a single call.
    for (const std::size_t piece : {std::size_t{1000}, stream.size()}) {
        SCOPED_TRACE("pieces of " + std::to_string(piece));
        const Split split = SplitInPieces(stream, piece);
        EXPECT_EQ(split.dropped, 1);
        EXPECT_EQ(split.records, (std::vector<std::string>{FrameRecord(kOther), FrameRecord(kSatellite)}));
    }
}

TEST(StreamSplitter, HoldsNoMoreThanTheLimitOfARecordThatNeverEnds)
{
    StreamSplitter splitter;
    int dropped = 0;
    splitter.recordDropped = [&] { ++dropped; };
    // The length is given because the string would otherwise end before the zero byte. These two
    // bytes open a record that the chunks below only make longer.
    splitter.feed(std::string("\xC0\x00", 2));
    const std::string chunk(4096, 'x');
    std::size_t mostHeld = 0;
    // 1000 chunks of 4096 bytes come to 4096000, enough to pass the limit.
    for (int i = 0; i < 1000; ++i) {
        splitter.feed(chunk);
        mostHeld = std::max(mostHeld, splitter.heldBytes());
    }
    EXPECT_LE(mostHeld, StreamSplitter::kMaxRecordSize);
    // The loss is reported once, however many more chunks of the same record arrive.
    EXPECT_EQ(dropped, 1);

    // The record ends at last; the next one comes through.
    std::vector<std::string> records;
    splitter.record = [&](std::string_view record) { records.emplace_back(record); };
    // The C0 after "end" closes the dropped record. Its last bytes must not come out as a record
    // of their own or stick to the next one.
    splitter.feed("end\xC0" + FrameRecord(kSatellite));
    EXPECT_EQ(records, std::vector<std::string>{FrameRecord(kSatellite)});
}

TEST(StreamSplitter, ResetForgetsTheRecordBegun)
{
    StreamSplitter splitter;
    std::vector<std::string> records;
    splitter.record = [&](std::string_view record) { records.emplace_back(record); };
    // Ten bytes do not complete the record, so all of them are held.
    splitter.feed(FrameRecord(kSatellite).substr(0, 10));
    EXPECT_EQ(splitter.heldBytes(), 10u);
    splitter.reset();
    EXPECT_EQ(splitter.heldBytes(), 0u);
    // Without the reset, the ten bytes held would run into this record.
    splitter.feed(FrameRecord(kOther));
    EXPECT_EQ(records, std::vector<std::string>{FrameRecord(kOther)});
}

} // namespace
} // namespace orvex
