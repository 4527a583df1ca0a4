// A capture file that changes on disk after it was opened: truncated, rewritten in place,
// replaced under its name or grown. A frame that no longer reads back as it was indexed is
// refused with the notice, never shown with bytes the capture did not hold when it was opened;
// the frames that still read as they did are shown as before.
#include "decode/capture_file.h"
#include "decode/capture_reader.h"
#include "decode/errors.h"
#include "decode/hex_export.h"
#include "decode/telemetry.h"
#include "decode/telemetry_table.h"
#include "tests/decode/load_capture.h"
#include "tools/kiss_builder/kiss_builder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fcntl.h>
#include <functional>
#include <unistd.h>

namespace orvex {
namespace {

using namespace orvex::kiss;
using test::Load;
using test::LoadedCapture;

// The three payloads differ in kind so that each table kind gets one frame. kMessage holds a 0xC0,
// the KISS frame delimiter, which its record can carry only in escaped form, so reading it back
// also tests the unescaping.
const std::string kTrx(kSampleTrx);
const std::string kObc = "OBC,12,3600,4100,2100,2200,2300,2400,2500,2600,300,1,2,3,86400,ABCD";
const std::string kMessage = "Hello \xC0 from orbit";

// Three frames: a raw reception time before the first, an escaped one (read the long way) before
// the second, and a message with an escape in it after a raw time.
const std::string kRecords[] = {RawTimeRecord(1797154867000), SatelliteRecord(kTrx), EscapedTimeRecord(0x019A2B3CC0DB),
    SatelliteRecord(kObc), RawTimeRecord(1797154869000), SatelliteRecord(kMessage)};
// Holds the unescaped bytes expected for each frame, in the order of kRecords: kFrames[i] belongs
// to kRecords[2 * i + 1].
const std::string kFrames[] = {SatelliteFrame(kTrx), SatelliteFrame(kObc), SatelliteFrame(kMessage)};

// Joins the records into the whole file. The change cases call it again for the original length or
// for identical bytes, so it must give the same result each time.
std::string Capture()
{
    std::string bytes;
    for (const std::string& record : kRecords)
        bytes += record;
    return bytes;
}

// Where frame i's records (its time record, then the frame) start in the file.
std::uint64_t RecordsOf(std::size_t i)
{
    // Two records belong to each frame, so frame i is preceded by 2 * i of them: RecordsOf(1) adds
    // kRecords[0] and kRecords[1], and RecordsOf(0) is 0.
    std::uint64_t offset = 0;
    for (std::size_t r = 0; r < 2 * i; ++r)
        offset += kRecords[r].size();
    return offset;
}

// Writes over bytes of the existing file without O_TRUNC or O_CREAT, so the file and, for writes
// inside it, its length stay the same and only the content differs. A failed assertion leaves this
// helper alone, not the test that called it.
void Overwrite(const std::string& path, std::uint64_t offset, std::string_view bytes)
{
    const int fd = ::open(path.c_str(), O_WRONLY);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::pwrite(fd, bytes.data(), bytes.size(), static_cast<off_t>(offset)), static_cast<ssize_t>(bytes.size()));
    ::close(fd);
}

// Swaps the four characters of ".kss" for a new ending: "capture.kss" becomes "capture-new.kss" in
// the same folder, which lets rename put it over the original.
std::string Other(const std::string& path)
{
    return path.substr(0, path.size() - 4) + "-new.kss";
}

struct ChangeCase
{
    // Becomes part of the test's name, so it must be unique and made of letters, digits or
    // underscores.
    const char* name;
    // Runs once the capture is loaded. It gets the path for system calls and the loaded capture
    // for writing through its folder.
    std::function<void(const std::string& path, const LoadedCapture& capture)> change;
    // Whether each frame still reads back as it did.
    bool readable[3];
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// ChangeCase. Without it a failure would print the parameter as raw bytes.
void PrintTo(const ChangeCase& c, std::ostream* os)
{
    *os << c.name;
}

class ChangedCapture : public testing::TestWithParam<ChangeCase>
{
protected:
    // The order matters: the capture must be loaded and its frames counted before the change is
    // made, or the tests would only see an ordinary load of the changed file.
    void SetUp() override
    {
        Load(Capture(), capture_);
        path_ = capture_.dir.file("capture.kss");
        ASSERT_EQ(capture_.data.frameCount, 3u);
        GetParam().change(path_, capture_);
    }

    // Builds the exact message expected for frame i. The frame number counts from one, while the
    // byte is where the frame's time record starts, not the frame's own record.
    std::string notice(std::size_t i) const
    {
        return "capture file '" + path_ + "', frame " + std::to_string(i + 1) + " at byte "
            + std::to_string(RecordsOf(i)) + ": the capture changed on disk since it was opened; open it again";
    }

    LoadedCapture capture_;
    std::string path_;
};

TEST_P(ChangedCapture, FramesReadBackAsTheyWereOrAreRefusedWithTheNotice)
{
    for (std::size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE("frame " + std::to_string(i + 1));
        // Readable frames are checked even when another frame in the same file is refused: one
        // damaged frame must not block the rest.
        if (GetParam().readable[i]) {
            EXPECT_EQ(capture_.data.Frame(i).decoded, kFrames[i]);
            continue;
        }
        try {
            capture_.data.Frame(i);
            // Reached only if Frame() returned normally. An exception of another type is not
            // caught here and fails the test as well.
            ADD_FAILURE() << "read bytes the capture did not hold when it was opened";
        } catch (const CaptureChanged& error) {
            EXPECT_EQ(std::string(error.what()), notice(i));
        }
    }
}

// One set of slots is kept for the whole loop, so a refused frame is tried while the slots still
// show the last readable one. Clearing or partly filling them before the throw would show up in
// the comparison.
TEST_P(ChangedCapture, DecodingAFrameThatChangedLeavesTheSlotsAsTheyWere)
{
    DisplaySlots slots;
    for (std::size_t i = 0; i < 3; ++i) {
        // selectedFrame counts from one, while Frame() and readable count from zero.
        capture_.data.selectedFrame = i + 1;
        const DisplaySlots before = slots;
        if (GetParam().readable[i]) {
            DecodeSelectedFrame(capture_.data, slots);
            EXPECT_TRUE(slots.payloadHeading.visible);
        } else {
            EXPECT_THROW(DecodeSelectedFrame(capture_.data, slots), CaptureChanged);
            EXPECT_EQ(slots.receptionTime.text, before.receptionTime.text);
            EXPECT_EQ(slots.telemetry[0].text, before.telemetry[0].text);
        }
    }
}

TEST_P(ChangedCapture, ExportWritesNothingUnlessEveryFrameReadsAsItDid)
{
    // The export is all or nothing, so a single unreadable frame is enough to expect the
    // exception.
    const bool whole = GetParam().readable[0] && GetParam().readable[1] && GetParam().readable[2];
    if (whole) {
        EXPECT_EQ(ExportHexFile(capture_.data), " Writing capture.HEX");
    } else {
        EXPECT_THROW(ExportHexFile(capture_.data), CaptureChanged);
        // The folder held no export before, so the name must still be absent after the failure.
        EXPECT_EQ(::access(capture_.data.hexFilePath.c_str(), F_OK), -1);
    }
}

TEST_P(ChangedCapture, ATableTakesEveryFrameOrStaysAsItWas)
{
    const bool whole = GetParam().readable[0] && GetParam().readable[1] && GetParam().readable[2];
    TelemetryTable table;
    if (whole) {
        table.Extend(capture_.data);
        EXPECT_EQ(table.frameCount(), 3u);
        return;
    }
    // With the last frame cut short, the first two still read back. A table that kept rows as it
    // went would be left with those two.
    EXPECT_THROW(table.Extend(capture_.data), CaptureChanged);
    EXPECT_EQ(table.frameCount(), 0u);
    // The frame count alone would not reveal leftover rows. The frame, time and column lists of a
    // kind run in parallel, so each must be empty, or later rows would no longer line up.
    for (const FrameKind kind : {FrameKind::Trx, FrameKind::Obc, FrameKind::Message}) {
        const KindTable& rows = table.table(kind);
        EXPECT_EQ(rows.frames.size(), 0u);
        EXPECT_EQ(rows.timeMs.size(), 0u);
        for (const TelemetryColumn& column : rows.columns)
            EXPECT_EQ(column.size(), 0u) << column.field().column;
    }
}

// Each case pairs one change with the frames that must survive it. In-place writes touch one
// frame's records and leave the offsets of the others alone, so only that frame is refused. A 0xC0
// written 31 bytes into the file, for example, ends the first frame's record early, yet frames two
// and three still read.
INSTANTIATE_TEST_SUITE_P(ChangedOnDisk, ChangedCapture,
    testing::Values(ChangeCase{"TruncatedInsideTheLastFrame",
                        [](const std::string& path, const LoadedCapture&) {
                            // The five bytes cut off all belong to the third frame's record, so
                            // the first two frames keep theirs whole.
                            ASSERT_EQ(::truncate(path.c_str(), static_cast<off_t>(Capture().size() - 5)), 0);
                        },
                        {true, true, false}},
        ChangeCase{"TruncatedToNothing",
            [](const std::string& path, const LoadedCapture&) { ASSERT_EQ(::truncate(path.c_str(), 0), 0); },
            {false, false, false}},
        ChangeCase{"PayloadByteRewrittenInPlace",
            [](const std::string& path, const LoadedCapture&) {
                // This is the third byte from the end of the second frame's record. The length
                // stays the same, so only comparing content can find the change.
                Overwrite(path, RecordsOf(1) + kRecords[2].size() + kRecords[3].size() - 3, "7");
            },
            {true, false, true}},
        ChangeCase{"EscapedTimeRewrittenInPlace",
            [](const std::string& path, const LoadedCapture&) { Overwrite(path, RecordsOf(1) + 5, "\x07"); },
            {true, false, true}},
        ChangeCase{"RawTimeRewrittenInPlace",
            [](const std::string& path, const LoadedCapture&) { Overwrite(path, RecordsOf(2) + 9, "\x07"); },
            {true, true, false}},
        ChangeCase{"RecordEndMovedInPlace",
            [](const std::string& path, const LoadedCapture&) { Overwrite(path, RecordsOf(0) + 11 + 20, "\xC0"); },
            {false, true, true}},
        ChangeCase{"ShiftedByAByteInFront",
            [](const std::string&, const LoadedCapture& capture) {
                // The old bytes are all still in the file, but each lies one byte after its
                // indexed offset, so no frame may be accepted.
                capture.dir.write("capture.kss", "\xC0" + Capture());
            },
            {false, false, false}},
        ChangeCase{"WrittenAgainAsItWas",
            [](const std::string&, const LoadedCapture& capture) { capture.dir.write("capture.kss", Capture()); },
            {true, true, true}},
        // The file stays open: the replaced file is still read as it was.
        ChangeCase{"ReplacedByRename",
            [](const std::string& path, const LoadedCapture& capture) {
                // The new file has the same length, so its size would not give the replacement
                // away. Any frame read from it would be all x.
                capture.dir.write("capture-new.kss", std::string(Capture().size(), 'x'));
                ASSERT_EQ(std::rename(Other(path).c_str(), path.c_str()), 0);
            },
            {true, true, true}},
        ChangeCase{"Removed",
            [](const std::string& path, const LoadedCapture&) { ASSERT_EQ(::unlink(path.c_str()), 0); },
            {true, true, true}},
        ChangeCase{"Grown",
            [](const std::string& path, const LoadedCapture&) {
                // O_APPEND puts the bytes after the old end, so no indexed record moves.
                const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND);
                const std::string more = RawTimeRecord(1) + SatelliteRecord(kTrx);
                ASSERT_EQ(::write(fd, more.data(), more.size()), static_cast<ssize_t>(more.size()));
                ::close(fd);
            },
            {true, true, true}}),
    [](const testing::TestParamInfo<ChangeCase>& info) { return info.param.name; });

// Looks past the index, which the Grown case above does not: the appended time and frame are
// complete, but must not turn up as a fourth frame.
TEST(ChangedOnDisk, GrownCaptureKeepsTheFramesItHadWhenOpened)
{
    LoadedCapture capture;
    Load(Capture(), capture);
    const int fd = ::open(capture.dir.file("capture.kss").c_str(), O_WRONLY | O_APPEND);
    const std::string more = RawTimeRecord(1) + SatelliteRecord(kTrx);
    ASSERT_EQ(::write(fd, more.data(), more.size()), static_cast<ssize_t>(more.size()));
    ::close(fd);
    EXPECT_EQ(capture.data.frameCount, 3u);
    // Index 3 would be the appended frame. Beyond the indexed frames the result is empty bytes,
    // not an exception.
    EXPECT_EQ(capture.data.Frame(3).decoded, "");
}

} // namespace
} // namespace orvex
