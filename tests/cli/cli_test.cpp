/*
 * Runs the command line inside the test process and checks exit status, stdout and stderr
 * together. Most tests build a capture from records, write it to a temporary folder, hand its path
 * to RunWith and compare the result with fixed text. kTwoFrames and the constants after it
 * describe the same capture as bytes and as printed text, so they must change together. Status 0
 * covers a capture that was read, even with a warning, 1 a file that could not be used, and 2
 * wrong arguments. The export test changes the current folder, which the whole process shares, and
 * puts it back.
 */
#include "cli/cli.h"
#include "tests/cli/cli_run.h"
#include "tests/support/temp_dir.h"
#include "tools/kiss_builder/kiss_builder.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace orvex::cli {
namespace {

using namespace orvex::kiss;
using test::CliRun;
using test::kTryHelpLine;
using test::RunWith;

// Three frames, of which the middle one comes from another station. It is neither printed nor
// counted, so the last record shows up as Frame 2. Each time record dates the satellite frame
// after it: 1797154867000 ms is 09:41:07 UTC on 12/13/26, and 1000 ms more gives 09:41:08.
const std::string kTwoFrames = RawTimeRecord(1797154867000) + SatelliteRecord("5,6,7")
    + FrameRecord(UiFrame("APRS", "QB2ABC", "x")) + RawTimeRecord(1797154868000)
    + SatelliteRecord("Voil\xC0 73\r\nde QZ5XVR");

// The payload "5,6,7" in order: 5 s since start, 6 s in total, 7 resets.
const std::string kFrameOne = "\nFrame 1\n"
                              " RX date: 12/13/26 09:41:07 UTC\n"
                              " TRX beacon packet:\n"
                              " Uptime since start = 5 s = 0 d 0 h 0 mn 5 s\n"
                              " Uptime total = 6 s = 0 d 0 h 0 mn 6 s\n"
                              " Radio DL resets = 7\n";
// The single byte C0 of the message is printed as the two UTF-8 bytes C3 80, while its CR LF is
// kept.
const std::string kFrameTwo = "\nFrame 2\n"
                              " RX date: 12/13/26 09:41:08 UTC\n"
                              " Test message for radio amateurs:\n"
                              " Voil\xC3\x80 73\r\nde QZ5XVR\n";
// The count is that of the whole capture, also when --frame prints a single frame.
const std::string kHeader = " AX.25 header: from ORVEX to CQ    \n This file contains  2  frames\n";

TEST(Cli, PrintsEveryFrameAsTheWindowShowsIt)
{
    const test::TempDir dir;
    const CliRun run = RunWith({dir.write("two.kss", kTwoFrames)});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, kHeader + kFrameOne + kFrameTwo);
    EXPECT_EQ(run.err, "");
}

TEST(Cli, FrameOptionPrintsOneFrame)
{
    const test::TempDir dir;
    const std::string path = dir.write("two.kss", kTwoFrames);
    const CliRun run = RunWith({"--frame", "2", path});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, kHeader + kFrameTwo);
    EXPECT_EQ(RunWith({"--frame=1", path}).out, kHeader + kFrameOne);

    // This can be known only after reading the capture, yet it is treated as a usage error: status
    // 2, the help line and an empty stdout.
    const CliRun outside = RunWith({"--frame", "3", path});
    EXPECT_EQ(outside.status, 2);
    EXPECT_EQ(outside.out, "");
    EXPECT_EQ(outside.err,
        "orvex-decode: --frame 3 is out of range: '" + path + "' holds 2 satellite frames\n" + kTryHelpLine);
}

// One line naming the problem, then where to read more: the whole help would bury the message.
TEST(Cli, BadUsageExitsWithTwo)
{
    // No test makes these files. An attempt to open one would end with status 1, so status 2 also
    // shows that the arguments are judged first.
    const std::vector<std::vector<std::string>> cases = {
        {},
        {"--frobnicate", "x.kss"},
        {"--frame", "0", "x.kss"},
        {"--frame", "abc", "x.kss"},
        {"--frame", "-1", "x.kss"},
        {"x.kss", "--frame"},
        {"a.kss", "b.kss"},
    };
    for (const auto& args : cases) {
        SCOPED_TRACE(testing::PrintToString(args));
        const CliRun run = RunWith(args);
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.out, "");
        EXPECT_TRUE(run.err.starts_with("orvex-decode: ")) << run.err;
        const std::size_t firstLineEnd = run.err.find('\n');
        // Must stop here on failure: npos + 1 is 0, and the substr below would then compare the
        // whole text.
        ASSERT_NE(firstLineEnd, std::string::npos) << run.err;
        // The prefix is 14 characters long, so a line end at position 14 would mean an empty
        // message.
        EXPECT_GT(firstLineEnd, std::string("orvex-decode: ").size()) << run.err;
        EXPECT_EQ(run.err.substr(firstLineEnd + 1), kTryHelpLine);
    }
    EXPECT_EQ(RunWith({"--frobnicate", "x.kss"}).err,
        "orvex-decode: unknown option '--frobnicate'\n" + kTryHelpLine);
}

TEST(Cli, HelpAndVersionGoToStandardOutput)
{
    const CliRun help = RunWith({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_TRUE(help.out.starts_with("usage: orvex-decode"));
    const CliRun version = RunWith({"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_TRUE(version.out.starts_with("orvex-decode "));
}

// The hidden self-check the package's tests run: sharing needs Qt's OpenSSL backend, which loads
// libssl only when the program runs.
TEST(Cli, ChecksThatHttpsWorks)
{
    const CliRun run = RunWith({"--check-https"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(run.out.starts_with("HTTPS: TLS through openssl (OpenSSL 3.")) << run.out;
    EXPECT_EQ(run.err, "");
    // The option works but must stay out of the help text.
    EXPECT_EQ(RunWith({"--help"}).out.find("--check-https"), std::string::npos);
}

TEST(Cli, CaptureFromOtherStationsIsNotFromTheSatellite)
{
    const test::TempDir dir;
    const CliRun run = RunWith({dir.write("other.kss", FrameRecord(UiFrame("APRS", "QB2ABC", "x")))});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "  This KSS file is not from ORVEX !  \n");
}

TEST(Cli, UnreadableFilesExitWithOne)
{
    const test::TempDir dir;
    const std::string empty = dir.write("empty.kss", "");
    const CliRun emptyRun = RunWith({empty});
    EXPECT_EQ(emptyRun.status, 1);
    // Unlike the other messages, this one starts with the path and has no program name in front.
    EXPECT_EQ(emptyRun.err, empty + "   is not a valid file !\n");
    EXPECT_EQ(emptyRun.out, "");

    const std::string missing = dir.file("missing.kss");
    const CliRun missingRun = RunWith({missing});
    EXPECT_EQ(missingRun.status, 1);
    EXPECT_EQ(missingRun.err, "orvex-decode: cannot open capture file '" + missing + "': No such file or directory\n");
}

TEST(Cli, TruncatedCaptureWarnsAndDecodesItsFrames)
{
    const test::TempDir dir;
    // Nine bytes of a third record: all nine are reported as ignored, and nothing of "lost" is
    // printed.
    const std::string path = dir.write("cut.kss", kTwoFrames + SatelliteRecord("lost").substr(0, 9));
    const CliRun run = RunWith({path});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, kHeader + kFrameOne + kFrameTwo);
    EXPECT_EQ(run.err, "orvex-decode: warning: '" + path + "' ends inside a record: the last 9 bytes were ignored\n");
}

TEST(Cli, HexOptionWritesTheExportIntoTheCurrentFolder)
{
    const test::TempDir captureDir;
    const test::TempDir workDir;
    const std::string path = captureDir.write("pass.kss", kTwoFrames);
    // Saved here and restored right after the run, before any check, so that a failed expectation
    // cannot leave later tests in a folder that is deleted.
    const auto previous = std::filesystem::current_path();
    std::filesystem::current_path(workDir.path());
    const CliRun run = RunWith({"--hex", "--frame", "1", path});
    std::filesystem::current_path(previous);

    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, " Writing pass.HEX\n");
    const std::string exported = test::ReadFile(workDir.file("pass.HEX"));
    // The capture has three frames: the other station's gets no line, and --frame 1 does not
    // narrow the export to one.
    EXPECT_EQ(std::count(exported.begin(), exported.end(), '\n'), 2) << "every frame, not only the one shown";
}

} // namespace
} // namespace orvex::cli
