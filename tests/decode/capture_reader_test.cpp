/*
 * Builds small captures from single records and checks what reading them yields: which records
 * become frames, which time record a frame gets, and how many bytes at the end are left over. Most
 * tests go through Load, which fills a LoadedCapture with the data and the read result; others
 * call ReadCaptureFile for its callbacks and errors, or feed CaptureParser directly in pieces. The
 * path helpers for exports and default folders are tested here too.
 */
#include "decode/capture_parser.h"
#include "decode/capture_reader.h"
#include "decode/errors.h"
#include "decode/paths.h"
#include "tests/decode/load_capture.h"
#include "tests/support/scoped_environment.h"
#include "tools/kiss_builder/kiss_builder.h"

#include <gtest/gtest.h>

#include <string>

namespace orvex {
namespace {

using namespace orvex::kiss;
using test::Load;
using test::LoadedCapture;

const std::string kTrx(kSampleTrx);

// A complete record from a station other than the satellite. It yields no frame, but it still
// stands between a time record and the frame after it.
std::string OtherFrame()
{
    return FrameRecord(UiFrame("APRS", "QB2ABC", ">hello"));
}

TEST(ReadCaptureFile, TimeRecordAndSatelliteFrameAreIndexed)
{
    LoadedCapture capture;
    Load(RawTimeRecord(1797154867000) + SatelliteRecord(kTrx), capture);
    const CaptureData& data = capture.data;
    EXPECT_EQ(capture.result.outcome, ReadOutcome::Read);
    EXPECT_EQ(data.frameCount, 1u);
    ASSERT_TRUE(data.Frame(0).hasTimeRecord);
    EXPECT_EQ(data.Frame(0).timeRecord, TimeBytes(1797154867000));
    EXPECT_EQ(data.Frame(0).escaped, SatelliteFrame(kTrx));
    EXPECT_EQ(data.PayloadText(0), kTrx);
}

TEST(ReadCaptureFile, OtherStationsGiveNoFrames)
{
    LoadedCapture capture;
    Load(RawTimeRecord(1) + OtherFrame() + RawTimeRecord(2) + OtherFrame(), capture);
    EXPECT_EQ(capture.data.frameCount, 0u);
    EXPECT_EQ(capture.data.Frame(0).escaped, "");
}

TEST(ReadCaptureFile, OpeningByteIsNotExamined)
{
    std::string bytes = SatelliteRecord(kTrx);
    bytes[0] = 'x';
    LoadedCapture capture;
    Load(bytes, capture);
    EXPECT_EQ(capture.data.frameCount, 1u);
}

TEST(ReadCaptureFile, SatelliteTestReadsTheEscapedAddress)
{
    // '`' shifted left is 0xC0: escaped, it moves the source address one byte to the right.
    LoadedCapture capture;
    Load(FrameRecord(UiFrame("CQ`", kSatelliteCall, kTrx)) + FrameRecord(UiFrame("QZ5XVR", "QB2ABC", kTrx)),
         capture);
    EXPECT_EQ(capture.data.frameCount, 0u);
}

TEST(ReadCaptureFile, ShortSatelliteFrameHasAnEmptyPayload)
{
    LoadedCapture capture;
    // Two addresses of seven bytes and a control byte make 15, one short of the 16 after which the
    // payload starts.
    Load(RawRecord('\0', Address("CQ") + Address(kSatelliteCall, 0, true) + "\x03"), capture);
    ASSERT_EQ(capture.data.frameCount, 1u);
    EXPECT_EQ(capture.data.PayloadText(0), "");
}

TEST(ReadCaptureFile, EscapesInThePayloadAreUndoneInThePayloadText)
{
    LoadedCapture capture;
    Load(SatelliteRecord("Voil\xC0 \xDB"), capture);
    // Offset 16 fits the escaped bytes too, because nothing in the header before the payload needs
    // an escape here.
    EXPECT_EQ(capture.data.Frame(0).escaped.substr(16), "Voil\xDB\xDC \xDB\xDD");
    EXPECT_EQ(capture.data.PayloadText(0), "Voil\xC0 \xDB");
}

// Frames read back from the file look for escapes eight bytes at a time: an escape in any place
// of a word, and in the bytes after the last whole word, is found.
TEST(ReadCaptureFile, AnEscapeIsUndoneWhereverItStands)
{
    std::string bytes;
    std::vector<std::string> payloads;
    // Twenty neighbouring places cover an eight-byte word more than twice. With two escaped bytes
    // and two lengths for each place, the capture holds 80 frames.
    for (std::size_t at = 0; at < 20; ++at) {
        for (const char escaped : {'\xC0', '\xDB'}) {
            std::string payload = "Message text long enough";
            payload[at] = escaped;
            payloads.push_back(payload);
            // The same payload cut short, so that the escape falls into the last bytes.
            payloads.push_back(payload.substr(0, at + 1));
            bytes += SatelliteRecord(payloads[payloads.size() - 2]) + SatelliteRecord(payloads.back());
        }
    }
    LoadedCapture capture;
    Load(bytes, capture);
    ASSERT_EQ(capture.data.frameCount, payloads.size());
    for (std::size_t i = 0; i < payloads.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(capture.data.PayloadText(i), payloads[i]);
        EXPECT_EQ(UnescapeKiss(capture.data.Frame(i).escaped).substr(16), payloads[i]);
    }
}

// One form of time record: the record as it lies in the file and the entry expected from it. The
// name becomes part of the test's name, so it may hold only letters, digits and underscores.
struct TimeRecordCase
{
    const char* name;
    std::string record;
    std::string entry;
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const TimeRecordCase& c, std::ostream* os)
{
    *os << c.name;
}


class TimeRecordForms : public testing::TestWithParam<TimeRecordCase>
{};

TEST_P(TimeRecordForms, GiveTheirEntryAndLeaveTheNextRecordWhole)
{
    LoadedCapture capture;
    // The satellite frame behind the time record reveals a wrong length: taking a byte too few or
    // too many could damage it or leave a tail.
    Load(GetParam().record + SatelliteRecord(kTrx), capture);
    EXPECT_EQ(capture.data.frameCount, 1u);
    ASSERT_TRUE(capture.data.Frame(0).hasTimeRecord);
    EXPECT_EQ(capture.data.Frame(0).timeRecord, GetParam().entry);
    EXPECT_EQ(capture.data.Frame(0).escaped, SatelliteFrame(kTrx));
    EXPECT_EQ(capture.result.ignoredTailBytes, 0u);
}

// The value contains the bytes 0xC0 and 0xDB, which outside a raw block mean the end of a record
// and an escape.
const std::string kTimeWithFend = TimeBytes(0x019A2B3CC0DB);

// A record that starts with 0x00 and has its closing 0xC0 right after eight bytes is kept raw,
// even with a 0xC0 inside. Shorter and longer ones are unescaped: 00 01 DB DC becomes 00 01 C0.
// Other records are text until a 0x00 opens a block of eight raw bytes; after "AB", the 0xC0 in
// that block does not end the record. In the last case the byte behind the block is dropped, so
// "A", eight bytes, "X" and "B" give ten bytes without the "X".
INSTANTIATE_TEST_SUITE_P(
    ReadCaptureFile, TimeRecordForms,
    testing::Values(
        TimeRecordCase {"RawEightBytes", RawTimeRecord(1797154867000), TimeBytes(1797154867000)},
        TimeRecordCase {"RawBlockKeepsItsFend", RawRecord('\x09', kTimeWithFend), kTimeWithFend},
        TimeRecordCase {"EscapedBlock", EscapedTimeRecord(0x019A2B3CC0DB), kTimeWithFend},
        TimeRecordCase {"EscapedShorterThanABlock", RawRecord('\x09', std::string("\0\x01\xDB\xDC", 4)),
                        std::string("\0\x01\xC0", 3)},
        TimeRecordCase {"BlockFollowedByMoreDataIsUnescaped",
                        RawRecord('\x09', std::string("\0\0\x01\x02\x03\x04\x05\x06\x41\xDB\xDD", 11)),
                        std::string("\0\0\x01\x02\x03\x04\x05\x06\x41\xDB", 10)},
        TimeRecordCase {"TextStamp", TextTimeRecord("2026-12-14 05:10:34.123 UTC"), "2026-12-14 05:10:34.123 UTC"},
        TimeRecordCase {"TextWithZeroTakesABlockRaw",
                        RawRecord('\x09', std::string("AB\0\xC0\x01\x02\x03\x04\x05\x06", 10)),
                        std::string("AB\0\xC0\x01\x02\x03\x04\x05\x06", 10)},
        TimeRecordCase {"TextDropsTheByteAfterABlock",
                        RawRecord('\x09', std::string("A\0\x01\x02\x03\x04\x05\x06\x07XB", 11)),
                        std::string("A\0\x01\x02\x03\x04\x05\x06\x07" "B", 10)}),
    [](const testing::TestParamInfo<TimeRecordCase>& info) { return info.param.name; });

TEST(ReadCaptureFile, FrameTakesOnlyTheTimeRecordRightBeforeIt)
{
    LoadedCapture capture;
    Load(RawTimeRecord(1) + OtherFrame() + SatelliteRecord(kTrx) // the time was the other station's
            + RawTimeRecord(2) + OtherFrame() + RawTimeRecord(3) + SatelliteRecord(kTrx) // its own is the third
            + SatelliteRecord(kTrx), // none right before it
        capture);
    const CaptureData& data = capture.data;
    ASSERT_EQ(data.frameCount, 3u);
    EXPECT_FALSE(data.Frame(0).hasTimeRecord);
    EXPECT_TRUE(data.Frame(1).hasTimeRecord);
    EXPECT_EQ(data.Frame(1).timeRecord, TimeBytes(3));
    EXPECT_FALSE(data.Frame(2).hasTimeRecord);
}

TEST(ReadCaptureFile, TruncatedCaptureKeepsItsCompleteRecords)
{
    const std::string complete = RawTimeRecord(5) + SatelliteRecord(kTrx) + SatelliteRecord("Hello");
    // The cut falls two bytes into the payload, after the opening byte, the type byte and 16 bytes
    // of header. Without its closing 0xC0 the record gives no frame, and its 20 bytes are the
    // ignored tail.
    const std::string cut = SatelliteRecord(kTrx).substr(0, 20);
    LoadedCapture capture;
    Load(complete + cut, capture);
    EXPECT_EQ(capture.data.frameCount, 2u);
    EXPECT_EQ(capture.data.Frame(1).decoded, SatelliteFrame("Hello"));
    EXPECT_EQ(capture.result.ignoredTailBytes, cut.size());
}

TEST(ReadCaptureFile, TimeBlockRunningPastTheEndIsAnIncompleteTail)
{
    // The 0x00 opens a block of eight bytes, but only four are there. The whole record counts as
    // tail, with its opening 0xC0 and type byte: six bytes.
    const std::string tail = std::string("\xC0\x09\0\0\x01\x02", 6);
    LoadedCapture capture;
    Load(SatelliteRecord(kTrx) + tail, capture);
    EXPECT_EQ(capture.data.frameCount, 1u);
    EXPECT_EQ(capture.result.ignoredTailBytes, tail.size());
}

TEST(ReadCaptureFile, EmptyFileStillNamesItsExport)
{
    LoadedCapture capture;
    // Entries of an earlier capture are planted so that the test sees them cleared, even though
    // the new file brings nothing.
    capture.data.escapedFrames.push_back("from an earlier capture");
    capture.data.frameCount = 1;
    Load("", capture, "frames.kss");
    EXPECT_EQ(capture.result.outcome, ReadOutcome::EmptyFile);
    EXPECT_EQ(capture.data.hexFilePath, capture.dir.path() + "/frames.HEX");
    EXPECT_EQ(capture.data.escapedFrames.size(), 0u);
    EXPECT_EQ(capture.data.frameCount, 0u);
}

TEST(ReadCaptureFile, ReportsStartOnceThenProgressAfterEveryRecord)
{
    const test::TempDir dir;
    const std::string path
        = dir.write("p.kss", RawTimeRecord(1) + SatelliteRecord(kTrx) + OtherFrame() + SatelliteRecord(kTrx));
    std::string events;
    ReadCallbacks callbacks;
    callbacks.started = [&] { events += "S"; };
    callbacks.progress = [&](std::size_t count) { events += std::to_string(count); };
    CaptureData data;
    ReadCaptureFile(path, data, callbacks);
    // The digits are the frame counts after each record: 0 for the time record, 1 for the frame, 1
    // again for the other station's record, 2 for the last.
    EXPECT_EQ(events, "S0112");

    events.clear();
    ReadCaptureFile(dir.write("empty.kss", ""), data, callbacks);
    EXPECT_EQ(events, "");
}

TEST(ReadCaptureFile, FailuresNameThePathAndTheReason)
{
    const test::TempDir dir;
    CaptureData data;
    // This entry survives only if the old data is not cleared before the file has been opened.
    data.escapedFrames.push_back("kept");
    const std::string missing = dir.file("missing.kss");
    try {
        ReadCaptureFile(missing, data);
        FAIL() << "no error for a missing file";
    } catch (const CaptureError& error) {
        EXPECT_EQ(std::string(error.what()), "cannot open capture file '" + missing + "': No such file or directory");
    }
    EXPECT_EQ(data.escapedFrames.size(), 1u) << "a failed open keeps the previous capture";

    try {
        ReadCaptureFile(dir.path(), data);
        FAIL() << "no error for a folder";
    } catch (const CaptureError& error) {
        EXPECT_EQ(std::string(error.what()), "cannot read capture file '" + dir.path() + "': not a regular file");
    }
}

TEST(HexFileNameFor, ReplacesTheLastExtensionAndGoesToTheStartFolder)
{
    // The dot is sought in the file name alone: in /data.d/noext it belongs to the folder, and
    // nothing is cut off. A start folder of "/" must not lead to a doubled slash.
    const struct {
        const char* startDir;
        const char* capture;
        const char* hex;
    } cases[] = {
        {"/home/op", "/data/frames.kss", "/home/op/frames.HEX"},
        {"/home/op", "a.b.kss", "/home/op/a.b.HEX"},
        {"/home/op", "/data/noext", "/home/op/noext.HEX"},
        {"/home/op", "/data.d/noext", "/home/op/noext.HEX"},
        {"/", "/data/frames.KSS", "/frames.HEX"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.capture);
        EXPECT_EQ(HexFileNameFor(c.startDir, c.capture), c.hex);
    }
}

// The default archive and token files' folders: an absolute $VARIABLE wins, a relative or empty
// one is ignored, and without a home the current folder stands for it.
TEST(XdgBaseDir, TakesAnAbsoluteVariableElseTheFolderUnderHome)
{
    const struct {
        const char* variable; // nullptr: not set
        const char* home;
        const char* base;
    } cases[] = {
        {"/srv/data", "/home/op", "/srv/data"},
        {"relative/data", "/home/op", "/home/op/.local/share"},
        {"", "/home/op", "/home/op/.local/share"},
        {nullptr, "/home/op", "/home/op/.local/share"},
        {nullptr, "", "./.local/share"},
        {nullptr, nullptr, "./.local/share"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.variable ? c.variable : "(not set)") + ", HOME " + (c.home ? c.home : "(not set)"));
        // Both objects are named so that they live until the check is done; an unnamed temporary
        // would be gone at its semicolon.
        const test::ScopedEnvironment variable("ORVEX_TEST_XDG_HOME", c.variable);
        const test::ScopedEnvironment home("HOME", c.home);
        EXPECT_EQ(XdgBaseDir("ORVEX_TEST_XDG_HOME", ".local/share"), c.base);
    }
}

// Records that straddle the reader's blocks must give what one block gives.
TEST(CaptureParser, ChunkBoundariesDoNotChangeTheResult)
{
    // The capture mixes several forms of time record with three satellite frames and one of
    // another station. It ends in four bytes of an unfinished block, so that finish has a tail to
    // report.
    const std::string capture = RawTimeRecord(1797154867000) + SatelliteRecord("Voil\xC0")
        + EscapedTimeRecord(0x019A2B3CC0DB) + OtherFrame() + RawRecord('\x09', std::string("\0\x01\xDB\xDC", 4))
        + SatelliteRecord(kTrx) + TextTimeRecord("2026-12-14 05:10:34.123 UTC") + SatelliteRecord("OBC,1,2")
        + std::string("\xC0\x09\0\x01", 4);

    CaptureData whole;
    CaptureParser single(whole);
    single.feed(capture);
    const std::uint64_t wholeTail = single.finish();

    for (std::size_t split = 0; split <= capture.size(); ++split) {
        // The middle piece asks for no byte, one byte or five, so a record can also be spread over
        // three pieces.
        for (const std::size_t second : {split, split + 1, split + 5}) {
            SCOPED_TRACE("split at " + std::to_string(split) + " and " + std::to_string(second));
            CaptureData data;
            CaptureParser parser(data);
            parser.feed(std::string_view(capture).substr(0, split));
            parser.feed(std::string_view(capture).substr(split, second - split));
            // Near the end the second cut can lie up to five bytes past the capture, where substr
            // would throw; min makes the last piece empty instead.
            parser.feed(std::string_view(capture).substr(std::min(second, capture.size())));
            EXPECT_EQ(parser.finish(), wholeTail);
            ASSERT_EQ(data.frameCount, whole.frameCount);
            ASSERT_EQ(data.timeRecords.size(), whole.timeRecords.size());
            for (std::size_t i = 0; i < whole.frameCount; ++i)
                EXPECT_EQ(data.escapedFrames[i], whole.escapedFrames[i]);
            for (std::size_t i = 0; i < whole.timeRecords.size(); ++i)
                EXPECT_EQ(data.timeRecords[i], whole.timeRecords[i]);
            EXPECT_EQ(data.timeRecordOfFrame, whole.timeRecordOfFrame);
        }
    }
    // Fixed counts keep the comparisons above from passing on two equally empty results. There are
    // four time records for three frames because the one before the other station's record is
    // stored but paired with no frame.
    EXPECT_EQ(whole.frameCount, 3u);
    EXPECT_EQ(whole.timeRecords.size(), 4u);
    EXPECT_EQ(wholeTail, 4u);
}

} // namespace
} // namespace orvex
