/*
 * Exports small captures as hex text and compares the file written, the status returned or the
 * error thrown. Each test loads a capture into its own temporary folder, which also sets the
 * export path beside it, then runs the export and reads the folder back. Two tests make the export
 * fail, one by pointing that path into a missing folder and one by putting a folder in its place,
 * and expect a message that tells the two apart. Loading must come first, because the export works
 * from the loaded data.
 */
#include "decode/errors.h"
#include "decode/hex_export.h"
#include "tests/decode/load_capture.h"
#include "tools/kiss_builder/kiss_builder.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace orvex {
namespace {

using namespace orvex::kiss;

// Every satellite frame here starts with these sixteen bytes, so an expected line is this text
// plus the payload. A space follows each byte, the last one included.
const std::string kHeaderHex = "86 A2 40 40 40 40 60 A2 B4 6A B0 AC A4 61 03 F0 ";

// Five records give three lines: the time record and the frame from another sender leave none. The
// payload C0 DB appears as those two bytes, not as its longer escaped form, and an empty payload
// still gives a line with the header.
TEST(ExportHexFile, WritesOneUnescapedHexLinePerFrame)
{
    test::LoadedCapture capture;
    test::Load(RawTimeRecord(1) + SatelliteRecord("A") + FrameRecord(UiFrame("APRS", "QB2ABC", "x"))
            + SatelliteRecord("\xC0\xDB") + SatelliteRecord(""),
        capture, "frames.kss");
    const std::string status = ExportHexFile(capture.data);
    EXPECT_EQ(status, " Writing frames.HEX");
    EXPECT_EQ(test::ReadFile(capture.dir.file("frames.HEX")),
              kHeaderHex + "41 \r\n" + kHeaderHex + "C0 DB \r\n" + kHeaderHex + "\r\n");
}

// The older file is far longer than the new line, so any part of it left behind would show. The
// second export replaces the file made by the first.
TEST(ExportHexFile, ReplacesAnOlderFileAndLeavesNothingElse)
{
    test::LoadedCapture capture;
    test::Load(SatelliteRecord("A"), capture, "frames.kss");
    capture.dir.write("frames.HEX", std::string(5000, 'x'));
    ExportHexFile(capture.data);
    ExportHexFile(capture.data);
    EXPECT_EQ(test::ReadFile(capture.dir.file("frames.HEX")), kHeaderHex + "41 \r\n");
    std::size_t files = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(capture.dir.path()))
        ++files;
    EXPECT_EQ(files, 2u) << "the capture and its export, no temporary file";
}

// Having nothing to export is not an error.
TEST(ExportHexFile, CaptureWithoutSatelliteFramesGivesAnEmptyFile)
{
    test::LoadedCapture capture;
    test::Load(FrameRecord(UiFrame("APRS", "QB2ABC", "x")), capture, "other.kss");
    ExportHexFile(capture.data);
    EXPECT_EQ(test::ReadFile(capture.dir.file("other.HEX")), "");
}

TEST(ExportHexFile, FailureNamesTheFileAndTheReason)
{
    test::LoadedCapture capture;
    test::Load(SatelliteRecord("A"), capture, "frames.kss");
    capture.data.hexFilePath = capture.dir.file("missing/frames.HEX");
    try {
        ExportHexFile(capture.data);
        // Leaves the test at once if no exception came.
        FAIL() << "no error for a missing folder";
    } catch (const CaptureError& error) {
        EXPECT_EQ(std::string(error.what()),
                  "cannot create export file '" + capture.data.hexFilePath + "': No such file or directory");
    }
}

TEST(ExportHexFile, FailedReplaceLeavesTheTargetAndNoTemporaryFile)
{
    test::LoadedCapture capture;
    test::Load(SatelliteRecord("A"), capture, "frames.kss");
    // A folder where the export should go cannot be replaced by a file.
    std::filesystem::create_directory(capture.data.hexFilePath);
    // The file inside shows whether the folder's content survives the failed replacement.
    capture.dir.write("frames.HEX/kept", "old");
    try {
        ExportHexFile(capture.data);
        FAIL() << "no error when the export cannot replace its target";
    } catch (const CaptureError& error) {
        EXPECT_EQ(std::string(error.what()), "cannot replace export file '" + capture.data.hexFilePath + "': Is a directory");
    }
    EXPECT_EQ(test::ReadFile(capture.dir.file("frames.HEX/kept")), "old");
    // The iterator does not go into subfolders, so "kept" is not counted.
    std::size_t files = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(capture.dir.path()))
        ++files;
    EXPECT_EQ(files, 2u) << "the capture and the folder, no temporary file";
}

} // namespace
} // namespace orvex
