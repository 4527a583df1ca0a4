// A capture held in memory is opened, read back and scanned as the same bytes in a file are.
#include "decode/capture_file.h"
#include "decode/capture_reader.h"
#include "decode/capture_scan.h"
#include "decode/capture_source.h"
#include "decode/paths.h"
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

// A generated capture with a record cut off at its end, as a logger leaves it while writing.
std::string GrowingCapture()
{
    const std::string capture = GenerateCapture({.seed = 7, .passes = 1, .minimumBytes = 0});
    // The time record is complete and the frame after it is cut to nine bytes, so the capture ends
    // with both a time still waiting for its frame and an unfinished tail.
    return capture + RawTimeRecord(1797154867000) + FrameRecord(UiFrame("CQ", kSatelliteCall, "90061,59")).substr(0, 9);
}

using test::Visit;

// Runs scan with a visitor that gathers the frames in the order they arrive. The function passed
// in chooses the source and the start, so a scan of a file and one of memory can be compared by
// result and visits.
template <class ScanFunction> std::pair<ScanResult, std::vector<Visit>> Visits(ScanFunction scan)
{
    std::vector<Visit> visits;
    const ScanResult result = scan([&visits](const ScannedFrame& frame) {
        visits.push_back(test::VisitOf(frame));
    });
    return {result, visits};
}

TEST(ReadCaptureBytes, IndexesAndReadsBackWhatTheSameFileGives)
{
    const std::string bytes = GrowingCapture();
    LoadedCapture file;
    Load(bytes, file);
    CaptureData held;
    // The folder is set before reading because the export's path is derived from it; sharing the
    // file's folder makes the two paths comparable.
    held.startFolder = file.dir.path();
    std::vector<std::size_t> progress;
    ReadCallbacks callbacks;
    callbacks.progress = [&progress](std::size_t frames) { progress.push_back(frames); };
    const ReadResult result = ReadCaptureBytes(bytes, file.dir.file("capture.kss"), held, callbacks);

    EXPECT_EQ(result.outcome, ReadOutcome::Read);
    // This rules out that the tails agree merely because both are zero.
    EXPECT_GT(result.ignoredTailBytes, 0u);
    EXPECT_EQ(result.ignoredTailBytes, file.result.ignoredTailBytes);
    EXPECT_EQ(held.hexFilePath, file.data.hexFilePath);
    EXPECT_EQ(held.file->path(), file.dir.file("capture.kss"));
    EXPECT_FALSE(progress.empty());
    ASSERT_GT(held.frameCount, 10u);
    ASSERT_EQ(held.frameCount, file.data.frameCount);
    for (std::size_t i = 0; i < held.frameCount; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(held.file->index()[i], file.data.file->index()[i]);
        // The bytes are copied into strings before the held capture is asked, so that the
        // comparison does not depend on how long the bytes behind expected stay valid.
        const FrameBytes expected = file.data.Frame(i);
        const std::string escaped(expected.escaped);
        const std::string decoded(expected.decoded);
        const std::string timeRecord(expected.timeRecord);
        const FrameBytes& read = held.Frame(i);
        EXPECT_EQ(read.escaped, escaped);
        EXPECT_EQ(read.decoded, decoded);
        EXPECT_EQ(read.hasTimeRecord, expected.hasTimeRecord);
        EXPECT_EQ(read.timeRecord, timeRecord);
    }
    // The index just past the last frame gives empty bytes.
    EXPECT_EQ(held.Frame(held.frameCount).escaped, "");
}

TEST(ReadCaptureBytes, NoBytesAreAnEmptyCaptureThatStillNamesItsExport)
{
    CaptureData data;
    data.startFolder = "/exports";
    // The path serves only as a name here, and the export becomes /exports/pass.HEX. With no bytes
    // there is nothing to read back from, so file stays null and has to be tested before use.
    EXPECT_EQ(ReadCaptureBytes("", "/captures/pass.kss", data).outcome, ReadOutcome::EmptyFile);
    EXPECT_EQ(data.frameCount, 0u);
    EXPECT_EQ(data.file, nullptr);
    EXPECT_EQ(data.hexFilePath, HexFileNameFor("/exports", "/captures/pass.kss"));
}

TEST(ScanCapture, HeldBytesAreScannedAsTheSameFileFromAnyStart)
{
    const std::string bytes = GrowingCapture();
    LoadedCapture file;
    Load(bytes, file);
    const std::string path = file.dir.file("capture.kss");
    const MemorySource held(bytes, path);
    const ScanResult first = Visits([&](const FrameVisitor& visit) { return ScanCapture(held, 0, visit); }).first;
    ASSERT_GT(first.resumeOffset, 0u);
    // The starts are the beginning, a place that need not be a record's first byte, the offset a
    // later scan would use, the exact end, and 100 bytes beyond it.
    for (const std::uint64_t from : {std::uint64_t{0}, first.resumeOffset / 2, first.resumeOffset,
             std::uint64_t{bytes.size()}, std::uint64_t{bytes.size() + 100}}) {
        SCOPED_TRACE(from);
        const auto [fromFile, fileVisits]
            = Visits([&](const FrameVisitor& visit) { return ScanCaptureFile(path, from, visit); });
        const auto [fromMemory, memoryVisits]
            = Visits([&](const FrameVisitor& visit) { return ScanCapture(held, from, visit); });
        EXPECT_EQ(memoryVisits, fileVisits);
        EXPECT_EQ(fromMemory.frames, fromFile.frames);
        EXPECT_EQ(fromMemory.resumeOffset, fromFile.resumeOffset);
        EXPECT_EQ(fromMemory.unfinishedTailBytes, fromFile.unfinishedTailBytes);
        EXPECT_EQ(fromMemory.endOffset, fromFile.endOffset);
    }
    // The capture opened from a file is scanned through its source as well.
    const ScanResult again
        = Visits([&](const FrameVisitor& visit) { return ScanCapture(file.data.file->source(), 0, visit); }).first;
    // Opening counted the frames while indexing, so a scan through the same source must find the
    // same number.
    EXPECT_EQ(again.frames, file.data.frameCount);
    EXPECT_EQ(again.resumeOffset, first.resumeOffset);
}

TEST(MemorySource, ReadsAtAnOffsetUpToItsEnd)
{
    const MemorySource source("0123456789", "digits.kss");
    struct Case
    {
        const char* name;
        std::uint64_t offset;
        std::size_t size;
        std::string expected;
    };
    const Case cases[] = {
        {"from the start", 0, 4, "0123"},
        {"in the middle", 3, 4, "3456"},
        {"across the end", 8, 16, "89"},
        {"at the end", 10, 4, ""},
        {"past the end", 11, 4, ""},
        {"nothing asked", 2, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The buffer has the size asked for, but only the bytes expected from the read are
        // compared: 16 asked at offset 8 of ten give "89", and the rest of the buffer is not
        // checked.
        std::string bytes(c.size, '-');
        const ssize_t got = source.readAt(bytes.data(), c.size, c.offset);
        // A start at or past the end returns 0, not a negative value.
        ASSERT_EQ(got, static_cast<ssize_t>(c.expected.size()));
        EXPECT_EQ(bytes.substr(0, c.expected.size()), c.expected);
    }
    EXPECT_EQ(source.openedSize(), 10u);
    EXPECT_EQ(source.name(), "digits.kss");
}

} // namespace
} // namespace orvex
