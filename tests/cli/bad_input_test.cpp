// orvex-decode on captures that cannot be read, hold no sense or cannot be exported: a clear
// message on stderr naming the file and the reason, exit status 1 for a failure, and every
// complete frame printed as from a clean file.
#include "tests/cli/cli_run.h"
#include "tests/support/child_process.h"
#include "tests/support/odd_files.h"
#include "tests/support/temp_dir.h"
#include "tools/kiss_builder/kiss_builder.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <functional>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orvex {
namespace {

using namespace orvex::kiss;
using test::CliRun;
using test::RunWith;
using test::TempDir;

// One complete record. The damaged captures that still print a frame begin with it, so their
// stdout can be compared with CleanOutput.
const std::string kSatelliteRecord = SatelliteRecord(kSampleTrx);
const std::string kNotFromSatellite = "  This KSS file is not from ORVEX !  \n";

// Replaces every "<path>" in text with the path.
std::string WithPath(std::string text, const std::string& path)
{
    // The search goes on behind the inserted path, so a path that itself held "<path>" would not
    // be replaced again and the loop ends. The 6 below is the length of "<path>".
    for (std::size_t at = text.find("<path>"); at != std::string::npos; at = text.find("<path>", at + path.size()))
        text.replace(at, 6, path);
    return text;
}

// What orvex-decode prints for a file that holds the one satellite record and nothing else.
std::string CleanOutput()
{
    // The expected text comes from a run of the program itself, on a file with another name and
    // folder, so it must not depend on the path.
    const TempDir dir;
    return RunWith({dir.write("clean.kss", kSatelliteRecord)}).out;
}

struct BadFileCase
{
    const char* name;
    // Makes the input and returns its path. It is a function because the cases are built when the
    // suite is registered, before the test that runs them has its temporary folder.
    std::function<std::string(const TempDir&)> path;
    int status;
    // Expected stdout: the clean file's output when true, otherwise the text given.
    bool printsTheFrame;
    std::string out;
    // Holds "<path>" where the message names the file, since the real path is known only once the
    // test runs.
    std::string err;
};

class BadFile : public testing::TestWithParam<BadFileCase>
{};

TEST_P(BadFile, GivesAClearMessageAndPrintsEveryCompleteFrame)
{
    const TempDir dir;
    const std::string path = GetParam().path(dir);
    const CliRun run = RunWith({path});
    EXPECT_EQ(run.status, GetParam().status);
    EXPECT_EQ(run.err, WithPath(GetParam().err, path));
    EXPECT_EQ(run.out, GetParam().printsTheFrame ? CleanOutput() : GetParam().out);
}

std::string Folder(const TempDir& dir)
{
    std::filesystem::create_directory(dir.file("folder.kss"));
    return dir.file("folder.kss");
}

// Nothing ever writes to this pipe. A plain blocking open for reading would wait for a writer, so
// a program that opened it before looking at its type would hang here.
std::string Fifo(const TempDir& dir)
{
    ::mkfifo(dir.file("fifo.kss").c_str(), 0600);
    return dir.file("fifo.kss");
}

// 100 * 2^20 = 104857600 bytes.
constexpr std::uint64_t kHundredMegabytes = std::uint64_t{100} << 20;
const std::string kNotRegular = "orvex-decode: cannot read capture file '<path>': not a regular file\n";

// Random bytes and bare frame ends count as readable captures without satellite frames, hence
// status 0 and a warning. The 548 holds only while RandomBytes(65536) gives the same bytes on each
// run. Of the 1000 frame ends only the last is reported, as it could open another record.
INSTANTIATE_TEST_SUITE_P(Cli, BadFile,
    testing::Values(BadFileCase{"Folder", Folder, 1, false, "", kNotRegular},
        BadFileCase{"Fifo", Fifo, 1, false, "", kNotRegular},
        BadFileCase{
            "EndlessDevice", [](const TempDir&) { return std::string("/dev/zero"); }, 1, false, "", kNotRegular},
        // The name is printed with its own bytes, as the file system holds them.
        BadFileCase{"MissingWithANameThatIsNotUtf8", [](const TempDir& dir) { return dir.file("caf\xE9.kss"); }, 1,
            false, "", "orvex-decode: cannot open capture file '<path>': No such file or directory\n"},
        BadFileCase{"RandomBytes", [](const TempDir& dir) { return dir.write("random.kss", test::RandomBytes(65536)); },
            0, false, kNotFromSatellite,
            "orvex-decode: warning: '<path>' ends inside a record: the last 548 bytes were ignored\n"},
        BadFileCase{"OnlyFends", [](const TempDir& dir) { return dir.write("fends.kss", std::string(1000, '\xC0')); },
            0, false, kNotFromSatellite,
            "orvex-decode: warning: '<path>' ends inside a record: the last byte was ignored\n"},
        BadFileCase{"HundredMegabyteRecordWithoutEnd",
            [](const TempDir& dir) {
                // The explicit length 2 keeps the zero byte, which would otherwise end the
                // literal. The open record starts right after the complete one, so the expected
                // count is the whole size less that record, with these two bytes included.
                return test::WriteSparse(
                    dir, "open.kss", kSatelliteRecord + std::string("\xC0\x00", 2), kHundredMegabytes);
            },
            0, true, "",
            "orvex-decode: warning: '<path>' ends inside a record: the last "
                + std::to_string(kHundredMegabytes - kSatelliteRecord.size()) + " bytes were ignored\n"},
        BadFileCase{"TimeBlockRunningPastTheEnd",
            [](const TempDir& dir) {
                // The length 6 keeps the embedded zeros; without it the string would stop after C0
                // 09. All six bytes are then reported as ignored.
                return dir.write("cut.kss", kSatelliteRecord + std::string("\xC0\x09\x00\x00\x01\x02", 6));
            },
            0, true, "", "orvex-decode: warning: '<path>' ends inside a record: the last 6 bytes were ignored\n"}),
    [](const testing::TestParamInfo<BadFileCase>& info) { return info.param.name; });

// Runs orvex-decode in a child process, and returns its exit status and stderr in one text.
std::string StatusAndErrorInChild(const std::function<bool()>& prepare, const std::vector<std::string>& args)
{
    // Dropped privileges, a changed folder or a file size limit would stay with the process and
    // upset later tests, so they are confined to a child. Stdout is not part of the returned text.
    return test::RunInChild([&] {
        // A failed preparation gives a text that no expectation matches, so the test fails instead
        // of passing without its conditions.
        if (!prepare())
            return std::string("cannot prepare the child");
        const CliRun run = RunWith(args);
        return std::to_string(run.status) + " " + run.err;
    });
}

TEST(Cli, FileWithoutReadPermissionIsRefusedWithTheReason)
{
    const TempDir dir;
    const std::string path = dir.write("locked.kss", kSatelliteRecord);
    ::chmod(path.c_str(), 0);
    ::chmod(dir.path().c_str(), 0755);
    // Root may read a file whatever its mode, so the child gives up root first. The folder was
    // opened to 0755 so that the refusal comes from the file's own mode and not from the folder.
    EXPECT_EQ(StatusAndErrorInChild(test::DropRootPrivileges, {path}),
              "1 orvex-decode: cannot open capture file '" + path + "': Permission denied\n");
}

// --hex writes frames.HEX into the current folder, where an older export lies.
class CliExport : public testing::Test
{
protected:
    void SetUp() override
    {
        capture_ = captureDir_.write("frames.kss", kSatelliteRecord);
        target_ = exportDir_.write("frames.HEX", "old export\r\n");
        ::chmod(captureDir_.path().c_str(), 0755);
    }

    std::string inExportFolder(const std::function<bool()>& prepare)
    {
        // The folder is entered before prepare runs, so prepare may drop the rights needed to get
        // there; if entering fails, prepare is skipped.
        return StatusAndErrorInChild([&] { return ::chdir(exportDir_.path().c_str()) == 0 && prepare(); },
                                     {"--hex", capture_});
    }

    TempDir captureDir_;
    TempDir exportDir_;
    // Read when inExportFolder runs, so a test may put another capture here after SetUp.
    std::string capture_;
    std::string target_;
};

TEST_F(CliExport, ReadOnlyFolderFailsAndKeepsTheOlderExport)
{
    ::chmod(exportDir_.path().c_str(), 0555);
    // Mode 0555 lets the child enter the folder but not add a file to it, so the export fails
    // while being created, before any byte is written.
    EXPECT_EQ(inExportFolder(test::DropRootPrivileges),
              "1 orvex-decode: cannot create export file '" + target_ + "': Permission denied\n");
    EXPECT_EQ(test::ReadFile(target_), "old export\r\n");
}

TEST_F(CliExport, FullDiskFailsAndKeepsTheOlderExport)
{
    const std::string outcome = inExportFolder([] {
        // Stands in for a full disk: a file may not grow past 16 bytes, less than the export
        // needs. SIGXFSZ must be ignored, or its default action would kill the child before the
        // write could return an error.
        const rlimit limit {16, 16};
        ::signal(SIGXFSZ, SIG_IGN);
        return ::setrlimit(RLIMIT_FSIZE, &limit) == 0;
    });
    EXPECT_EQ(outcome, "1 orvex-decode: cannot write export file '" + target_ + "': File too large\n");
    EXPECT_EQ(test::ReadFile(target_), "old export\r\n");
}

TEST_F(CliExport, SymlinkIsReplacedAndItsTargetLeftAlone)
{
    const std::string elsewhere = exportDir_.write("elsewhere.txt", "not an export\n");
    // SetUp left a regular file under this name, and a symlink cannot be created over it.
    std::filesystem::remove(target_);
    std::filesystem::create_symlink(elsewhere, target_);
    // Two spaces: one from StatusAndErrorInChild after the status, one that begins the message
    // itself.
    EXPECT_EQ(inExportFolder([] { return true; }), "0  Writing frames.HEX\n");
    EXPECT_FALSE(std::filesystem::is_symlink(target_));
    // Writing through the link would have changed this file.
    EXPECT_EQ(test::ReadFile(elsewhere), "not an export\n");
}

TEST_F(CliExport, NameThatIsNotUtf8IsExportedUnderItsOwnBytes)
{
    // A lone E9 byte is not valid UTF-8. It must come through unchanged both in the message and in
    // the name of the file written.
    capture_ = captureDir_.write("caf\xE9.kss", kSatelliteRecord);
    EXPECT_EQ(inExportFolder([] { return true; }), "0  Writing caf\xE9.HEX\n");
    EXPECT_TRUE(std::filesystem::is_regular_file(exportDir_.file("caf\xE9.HEX")));
}

} // namespace
} // namespace orvex
