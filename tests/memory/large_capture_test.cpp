// A capture of 5 GB opens with memory far below its size: only the index of its frames is kept,
// and frames past 4 GiB read back as they were written. The file is sparse: a few blocks of
// records with holes of zeros between them, which take no room on disk.
#include "decode/capture_file.h"
#include "decode/capture_reader.h"
#include "decode/telemetry.h"
#include "decode/unescape.h"
#include "tests/support/child_process.h"
#include "tests/support/odd_files.h"
#include "tests/support/temp_dir.h"
#include "tools/capture_generator/capture_generator.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

namespace orvex {
namespace {

constexpr std::uint64_t kFileBytes = 5'000'000'000;
constexpr std::uint64_t kFarBelow = std::uint64_t{64} << 20;

// Writes block at offset; after a hole, a 0xC0 first ends the record the zeros of the hole make.
void WriteBlock(const std::string& path, std::uint64_t offset, const std::string& block)
{
    const std::string bytes = offset == 0 ? block : "\xC0" + block;
    const int fd = ::open(path.c_str(), O_WRONLY);
    ASSERT_GE(fd, 0);
    const auto at = static_cast<off_t>(offset == 0 ? 0 : offset - 1);
    ASSERT_EQ(::pwrite(fd, bytes.data(), bytes.size(), at), static_cast<ssize_t>(bytes.size()));
    ::close(fd);
}

std::size_t PeakBytes()
{
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return static_cast<std::size_t>(usage.ru_maxrss) * 1024;
}

bool SameSlots(const DisplaySlots& a, const DisplaySlots& b)
{
    const auto slotsOfA = a.all();
    const auto slotsOfB = b.all();
    for (std::size_t i = 0; i < slotsOfA.size(); ++i) {
        if (slotsOfA[i]->text != slotsOfB[i]->text || slotsOfA[i]->visible != slotsOfB[i]->visible)
            return false;
    }
    return true;
}

TEST(LargeCapture, FiveGigabytesOpenInLittleMemoryAndReadBackPastFourGibibytes)
{
    const std::string block = kiss::GenerateCapture({.seed = 11, .passes = 2, .minimumBytes = 1 << 16});
    const test::TempDir dir;
    const std::string path = test::WriteSparse(dir, "five.kss", "", kFileBytes);
    const std::uint64_t starts[] = {0, 2'000'000'000, (std::uint64_t{4} << 30) + 12345, kFileBytes - block.size()};
    for (const std::uint64_t start : starts)
        WriteBlock(path, start, block);

    const std::string outcome = test::RunInChild([&] {
        const std::size_t before = PeakBytes();
        CaptureData data;
        data.startFolder = dir.path();
        ReadCaptureFile(path, data);
        UnescapeFrames(data);
        const std::size_t grown = PeakBytes() - before;
        const std::size_t perBlock = data.frameCount / 4;
        bool same = data.frameCount % 4 == 0 && perBlock > 0;
        DisplaySlots first;
        DisplaySlots last;
        for (std::size_t i = 0; same && i < perBlock; ++i) {
            const std::size_t far = 3 * perBlock + i;
            same = data.file->index()[far].recordStart - starts[3] == data.file->index()[i].recordStart
                && std::string(data.Frame(far).decoded) == std::string(data.Frame(i).decoded);
            data.selectedFrame = i + 1;
            DecodeSelectedFrame(data, first);
            data.selectedFrame = far + 1;
            DecodeSelectedFrame(data, last);
            same = same && SameSlots(first, last);
        }
        return std::to_string(data.frameCount % 4) + " frames left over, the last block read back "
            + (same ? "as the first" : "otherwise") + ", "
            + (grown < kFarBelow ? "far below the size" : std::to_string(grown) + " bytes of memory");
    });
    EXPECT_EQ(outcome, "0 frames left over, the last block read back as the first, far below the size");
}

} // namespace
} // namespace orvex
