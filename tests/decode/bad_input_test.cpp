// Captures that cannot be read, or hold no sense, give a clear message or load what they hold,
// and a refused file never costs the capture loaded before it. (A folder and a missing file are
// in capture_reader_test.cpp.)
#include "decode/capture_reader.h"
#include "decode/errors.h"
#include "decode/hex_export.h"
#include "tests/decode/load_capture.h"
#include "tests/support/child_process.h"
#include "tests/support/odd_files.h"
#include "tools/kiss_builder/kiss_builder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

namespace orvex {
namespace {

using namespace orvex::kiss;
using test::Load;
using test::LoadedCapture;
using test::RandomBytes;
using test::TempDir;
using test::WriteSparse;

const std::string kTrx = "90061,59,3,2350,-512,5,7,QB2ABC,10,11,100,-3";
const std::string kSatelliteRecord = SatelliteRecord(kTrx);
constexpr std::uint64_t kHundredMegabytes = std::uint64_t{100} << 20;

// Returns the message of the CaptureError that reading path throws into data.
std::string ReadError(const std::string& path, CaptureData& data)
{
    try {
        ReadCaptureFile(path, data);
    } catch (const CaptureError& error) {
        return error.what();
    }
    return "no error";
}

struct RefusedCase
{
    const char* name;
    // Makes the path to read in the folder.
    std::function<std::string(const TempDir&)> path;
    // What the message says after the path.
    std::string reason;
};

class RefusedCapture : public testing::TestWithParam<RefusedCase>
{};

TEST_P(RefusedCapture, NamesThePathAndKeepsThePreviousCapture)
{
    LoadedCapture previous;
    Load(kSatelliteRecord, previous, "previous.kss");
    const std::string path = GetParam().path(previous.dir);

    EXPECT_EQ(ReadError(path, previous.data), "cannot read capture file '" + path + "': " + GetParam().reason);
    EXPECT_EQ(previous.data.frameCount, 1u);
    EXPECT_EQ(previous.data.Frame(0).escaped, UiFrame("CQ", kSatelliteCall, kTrx));
    EXPECT_EQ(previous.data.hexFilePath, previous.dir.file("previous.HEX"));
}

INSTANTIATE_TEST_SUITE_P(BadInput, RefusedCapture,
    testing::Values(
        // Opening a FIFO for reading would wait for a writer; it is refused at once instead.
        RefusedCase{"Fifo",
            [](const TempDir& dir) {
                ::mkfifo(dir.file("fifo.kss").c_str(), 0600);
                return dir.file("fifo.kss");
            },
            "not a regular file"},
        // A device that never ends would keep the reader busy for ever.
        RefusedCase{"EndlessDevice", [](const TempDir&) { return std::string("/dev/zero"); }, "not a regular file"}),
    [](const testing::TestParamInfo<RefusedCase>& info) { return info.param.name; });

TEST(BadInput, FileWithoutReadPermissionIsRefusedWithTheReason)
{
    LoadedCapture previous;
    Load(kSatelliteRecord, previous, "previous.kss");
    const std::string path = previous.dir.write("locked.kss", kSatelliteRecord);
    ::chmod(path.c_str(), 0);
    // The folder lets an ordinary user in, so that only the file's own mode refuses it.
    ::chmod(previous.dir.path().c_str(), 0755);

    const std::string outcome = test::RunInChild([&] {
        if (!test::DropRootPrivileges())
            return std::string("cannot give up root");
        const std::string message = ReadError(path, previous.data);
        return message + " / frames kept: " + std::to_string(previous.data.frameCount);
    });
    EXPECT_EQ(outcome, "cannot open capture file '" + path + "': Permission denied / frames kept: 1");
}

struct ContentCase
{
    const char* name;
    // Writes the capture into the folder and returns its path.
    std::function<std::string(const TempDir&)> write;
    std::size_t frames;
    // Frames paired with a reception-time record.
    std::size_t timeRecords;
    std::uint64_t ignoredTailBytes;
};

class SenselessCapture : public testing::TestWithParam<ContentCase>
{};

TEST_P(SenselessCapture, LoadsWhatItHoldsAndReportsTheRest)
{
    const TempDir dir;
    CaptureData data;
    data.startFolder = dir.path();
    const ReadResult result = ReadCaptureFile(GetParam().write(dir), data);
    UnescapeFrames(data);

    EXPECT_EQ(result.outcome, ReadOutcome::Read);
    EXPECT_EQ(data.frameCount, GetParam().frames);
    std::size_t timed = 0;
    for (std::size_t i = 0; i < data.frameCount; ++i)
        timed += data.Frame(i).hasTimeRecord ? 1 : 0;
    EXPECT_EQ(timed, GetParam().timeRecords);
    EXPECT_EQ(result.ignoredTailBytes, GetParam().ignoredTailBytes);
    if (data.frameCount > 0) {
        EXPECT_EQ(data.Frame(0).decoded, UiFrame("CQ", kSatelliteCall, kTrx));
    }
}

INSTANTIATE_TEST_SUITE_P(
    BadInput, SenselessCapture,
    testing::Values(
        // 65536 bytes from a fixed seed: records of no satellite, the last one cut off.
        ContentCase {"RandomBytes", [](const TempDir& dir) { return dir.write("random.kss", RandomBytes(65536)); }, 0,
                     0, 548},
        // Every three 0xC0 make an empty record; the thousandth byte opens one that never ends.
        ContentCase {"OnlyFends",
                     [](const TempDir& dir) { return dir.write("fends.kss", std::string(1000, '\xC0')); }, 0, 0, 1},
        ContentCase {"HundredMegabyteFrameWithoutEnd",
                     [](const TempDir& dir) {
                         const std::string opening("\xC0\x00", 2);
                         return WriteSparse(dir, "open.kss", kSatelliteRecord + opening, kHundredMegabytes);
                     },
                     1, 0, kHundredMegabytes - kSatelliteRecord.size()},
        ContentCase {"HundredMegabyteTimeRecordWithoutEnd",
                     [](const TempDir& dir) {
                         const std::string opening("\xC0\x09\x00", 3);
                         return WriteSparse(dir, "open.kss", kSatelliteRecord + opening, kHundredMegabytes);
                     },
                     1, 0, kHundredMegabytes - kSatelliteRecord.size()}),
    [](const testing::TestParamInfo<ContentCase>& info) { return info.param.name; });

TEST(BadInput, NameThatIsNotUtf8LoadsAndExportsUnderItsOwnBytes)
{
    LoadedCapture capture;
    Load(kSatelliteRecord, capture, "caf\xE9 \xFF.kss");
    EXPECT_EQ(capture.data.frameCount, 1u);
    EXPECT_EQ(capture.data.hexFilePath, capture.dir.path() + "/caf\xE9 \xFF.HEX");
    EXPECT_EQ(ExportHexFile(capture.data), " Writing caf\xE9 \xFF.HEX");
    EXPECT_TRUE(std::filesystem::is_regular_file(capture.dir.file("caf\xE9 \xFF.HEX")));
}

} // namespace
} // namespace orvex
