// orvex-decode's standard output that cannot be written: the reason on stderr and exit status 1,
// noticed at the write that failed, in the middle of a long output too; a closed pipe ends it
// without a message.
#include "cli/cli.h"
#include "cli/fd_output_buffer.h"
#include "tests/cli/cli_run.h"
#include "tests/support/child_process.h"
#include "tests/support/temp_dir.h"
#include "tools/kiss_builder/kiss_builder.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <sstream>
#include <sys/resource.h>
#include <unistd.h>

namespace orvex::cli {
namespace {

using namespace orvex::kiss;
using test::CliRun;
using test::TempDir;

const std::string kNoSpace = "orvex-decode: cannot write the output: No space left on device\n";

// Runs orvex-decode in this process with its standard output on the descriptor fd, as main does.
CliRun RunToDescriptor(const std::vector<std::string>& args, int fd)
{
    FdOutputBuffer buffer(fd);
    std::ostream out(&buffer);
    std::ostringstream err;
    const int status = RunCli(args, out, err);
    return {status, "", err.str()};
}

// A capture whose decoded text runs over several of the pieces orvex-decode writes at once.
std::string LongCapture()
{
    std::string capture;
    for (int i = 0; i < 12000; ++i)
        capture += FrameRecord(UiFrame("CQ", kSatelliteCall, "Test " + std::to_string(i) + std::string(200, '.')));
    return capture;
}

struct UnwritableCase
{
    const char* name;
    // "<capture>" stands for a capture of two satellite frames, "<other>" for one of none.
    std::vector<std::string> args;
};

class UnwritableOutput : public testing::TestWithParam<UnwritableCase>
{
};

TEST_P(UnwritableOutput, ReportsTheReasonWithStatusOne)
{
    const TempDir dir;
    const std::string satellite = FrameRecord(UiFrame("CQ", kSatelliteCall, "5,6,7"));
    std::vector<std::string> args = GetParam().args;
    for (std::string& arg : args) {
        if (arg == "<capture>")
            arg = dir.write("two.kss", satellite + satellite);
        else if (arg == "<other>")
            arg = dir.write("other.kss", FrameRecord(UiFrame("APRS", "QB2ABC", "x")));
    }
    const int full = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
    ASSERT_GE(full, 0);
    const CliRun run = RunToDescriptor(args, full);
    ::close(full);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, kNoSpace);
}

INSTANTIATE_TEST_SUITE_P(Cli, UnwritableOutput,
    testing::Values(UnwritableCase{"DecodedCapture", {"<capture>"}},
        UnwritableCase{"OneFrame", {"--frame", "2", "<capture>"}},
        UnwritableCase{"CaptureWithoutSatelliteFrames", {"<other>"}}, UnwritableCase{"Help", {"--help"}},
        UnwritableCase{"Version", {"--version"}}),
    [](const testing::TestParamInfo<UnwritableCase>& info) { return info.param.name; });

TEST(Cli, DiskFullInTheMiddleOfALongOutputIsReported)
{
    const TempDir dir;
    const std::string capture = dir.write("long.kss", LongCapture());
    const std::string whole = test::RunWith({capture}).out;
    constexpr std::size_t kLimit = 1500000;
    ASSERT_GT(whole.size(), 2 * kLimit) << "the output must run on after the failure";

    const std::string target = dir.file("decoded.txt");
    const std::string outcome = test::RunInChild([&] {
        const rlimit limit{kLimit, kLimit};
        ::signal(SIGXFSZ, SIG_IGN);
        const int fd = ::open(target.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd < 0 || ::setrlimit(RLIMIT_FSIZE, &limit) != 0)
            return std::string("cannot prepare the child");
        const CliRun run = RunToDescriptor({capture}, fd);
        return std::to_string(run.status) + " " + run.err;
    });
    EXPECT_EQ(outcome, "1 orvex-decode: cannot write the output: File too large\n");
    EXPECT_EQ(test::ReadFile(target), whole.substr(0, kLimit)) << "what was written is the output's start";
}

// A device that fails once: it takes the first capacity bytes, refuses the write that would go
// beyond them, and takes everything after that again.
class FailingOnceBuffer : public std::streambuf
{
public:
    explicit FailingOnceBuffer(std::size_t capacity)
        : capacity_(capacity)
    {
    }
    std::string beforeTheFailure;
    std::string afterTheFailure;

protected:
    std::streamsize xsputn(const char* text, std::streamsize size) override
    {
        const auto length = static_cast<std::size_t>(size);
        if (failed_) {
            afterTheFailure.append(text, length);
            return size;
        }
        const std::size_t taken = std::min(length, capacity_ - beforeTheFailure.size());
        beforeTheFailure.append(text, taken);
        failed_ = taken < length;
        return static_cast<std::streamsize>(taken);
    }
    int_type overflow(int_type ch) override
    {
        const char byte = traits_type::to_char_type(ch);
        return xsputn(&byte, 1) == 1 ? ch : traits_type::eof();
    }

private:
    std::size_t capacity_;
    bool failed_ = false;
};

TEST(Cli, WriteFailureInTheMiddleIsNotLostWhenTheStreamRecovers)
{
    const TempDir dir;
    const std::string capture = dir.write("long.kss", LongCapture());
    const std::string whole = test::RunWith({capture}).out;

    FailingOnceBuffer buffer(1500000);
    std::ostream out(&buffer);
    std::ostringstream err;
    EXPECT_EQ(RunCli({capture}, out, err), 1);
    // A stream other than FdOutputBuffer does not say why.
    EXPECT_EQ(err.str(), "orvex-decode: cannot write the output: Input/output error\n");
    EXPECT_EQ(buffer.beforeTheFailure, whole.substr(0, 1500000));
    EXPECT_EQ(buffer.afterTheFailure.size(), 0u) << "nothing is written after a gap";
}

TEST(Cli, ClosedPipeEndsWithoutAMessage)
{
    const TempDir dir;
    const std::string capture = dir.write("long.kss", LongCapture());
    const std::string outcome = test::RunInChild([&] {
        // With SIGPIPE at its default the signal ends the program before any message; ignored,
        // the write fails with EPIPE instead.
        ::signal(SIGPIPE, SIG_IGN);
        int ends[2];
        if (::pipe(ends) != 0)
            return std::string("cannot prepare the child");
        ::close(ends[0]);
        const CliRun run = RunToDescriptor({capture}, ends[1]);
        return std::to_string(run.status) + " " + run.err;
    });
    EXPECT_EQ(outcome, "1 ");
}

} // namespace
} // namespace orvex::cli
