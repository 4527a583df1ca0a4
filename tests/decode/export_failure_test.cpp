// A HEX export that cannot be written says why, names the file, leaves the older export whole
// and leaves no temporary file behind; a symlink in its place is replaced, never written through.
// (A missing folder and a folder in the export's place are in hex_export_test.cpp.)
#include "decode/errors.h"
#include "decode/hex_export.h"
#include "tests/decode/load_capture.h"
#include "tests/support/child_process.h"
#include "tools/kiss_builder/kiss_builder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <sys/resource.h>
#include <sys/stat.h>
#include <vector>

namespace orvex {
namespace {

using namespace orvex::kiss;
using test::Load;
using test::LoadedCapture;
using test::ReadFile;

const std::string kOldExport = "old export\r\n";

// A capture of a hundred satellite frames, about 24 KB of hex lines once exported, whose
// export goes to frames.HEX in its folder, where an older export lies.
class ExportFailure : public testing::Test
{
protected:
    void SetUp() override
    {
        std::string bytes;
        for (int i = 0; i < 100; ++i)
            bytes += SatelliteRecord(kSampleTrx);
        Load(bytes, capture_, "frames.kss");
        target_ = capture_.data.hexFilePath;
        capture_.dir.write("frames.HEX", kOldExport);
    }

    // Returns the message of the CaptureError that the export throws.
    std::string ExportError() const
    {
        try {
            ExportHexFile(capture_.data);
        } catch (const CaptureError& error) {
            return error.what();
        }
        return "no error";
    }

    // Returns the names in the capture's folder, sorted.
    std::string FolderEntries() const
    {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(capture_.dir.path()))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        std::string list;
        for (const auto& name : names)
            list += name + " ";
        return list;
    }

    LoadedCapture capture_;
    std::string target_;
};

TEST_F(ExportFailure, FullDiskKeepsTheOlderExportWhole)
{
    // A limit on the size of the files the process writes stands for a disk that fills up.
    const std::string message = test::RunInChild([&] {
        const rlimit limit {4096, 4096};
        ::signal(SIGXFSZ, SIG_IGN);
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0)
            return std::string("cannot limit the file size");
        return ExportError();
    });
    EXPECT_EQ(message, "cannot write export file '" + target_ + "': File too large");
    EXPECT_EQ(ReadFile(target_), kOldExport);
    EXPECT_EQ(FolderEntries(), "frames.HEX frames.kss ");
}

TEST_F(ExportFailure, ReadOnlyFolderKeepsTheOlderExportWhole)
{
    ::chmod(capture_.dir.path().c_str(), 0555);
    const std::string message = test::RunInChild([&] {
        return test::DropRootPrivileges() ? ExportError() : std::string("cannot give up root");
    });
    EXPECT_EQ(message, "cannot create export file '" + target_ + "': Permission denied");
    EXPECT_EQ(ReadFile(target_), kOldExport);
    EXPECT_EQ(FolderEntries(), "frames.HEX frames.kss ");
}

TEST_F(ExportFailure, SymlinkInThePlaceOfTheExportIsReplacedNotFollowed)
{
    const std::string elsewhere = capture_.dir.write("elsewhere.txt", "not an export\n");
    std::filesystem::remove(target_);
    std::filesystem::create_symlink(elsewhere, target_);

    EXPECT_EQ(ExportHexFile(capture_.data), " Writing frames.HEX");
    EXPECT_FALSE(std::filesystem::is_symlink(target_));
    EXPECT_EQ(ReadFile(target_).substr(0, 24), "86 A2 40 40 40 40 60 A2 ");
    EXPECT_EQ(ReadFile(elsewhere), "not an export\n");
}

} // namespace
} // namespace orvex
