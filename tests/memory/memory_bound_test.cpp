// Loading a capture of N bytes takes less than 3 N bytes of memory plus a constant, whatever the
// bytes, in the core as the window drives it and in orvex-decode. Each load runs in a child
// process whose peak resident size is compared with what it held at the start, so that nothing
// the test itself allocated counts.
#include "cli/cli.h"
#include "decode/capture_reader.h"
#include "decode/telemetry.h"
#include "decode/unescape.h"
#include "tests/support/temp_dir.h"
#include "tools/kiss_builder/kiss_builder.h"
#include "tools/capture_generator/capture_generator.h"

#include <gtest/gtest.h>

#include <functional>
#include <malloc.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace orvex {
namespace {

using namespace orvex::kiss;

constexpr std::size_t kRecords = 1'000'000;
constexpr std::size_t kBigRecordBytes = std::size_t{24} << 20;
// The reader's block, the program's own pages, and a huge page of rounding for each list.
constexpr std::size_t kConstantBytes = std::size_t{8} << 20;

std::string Repeated(const std::string& record, std::size_t times)
{
    std::string bytes;
    bytes.reserve(record.size() * times);
    for (std::size_t i = 0; i < times; ++i)
        bytes += record;
    return bytes;
}

// The shortest record the satellite test accepts: the address bytes up to the call-sign prefix.
std::string TinySatelliteFrame()
{
    return RawRecord('\0', (Address("CQ") + Address(kSatelliteCall, 0, true)).substr(0, 12));
}

// A satellite frame whose first byte is 0x00 sent as a reception-time record: it is read as
// escaped data, and the satellite test puts it in the frame list as well as in the time list.
std::string SatelliteTimeRecord(std::size_t payloadBytes)
{
    std::string payload(payloadBytes, 'A');
    for (std::size_t i = 0; i < payload.size(); i += 7)
        payload[i] = '\xC0';
    return RawRecord('\x09', Escape(UiFrame(std::string("\0Q", 2), kSatelliteCall, payload)));
}

// Reads, unescapes and decodes the first frame, as the window does when it opens a capture.
void LoadAsTheWindowDoes(const std::string& path, const std::string& startDir)
{
    CaptureData data;
    data.startFolder = startDir;
    ReadCaptureFile(path, data);
    UnescapeFrames(data);
    const HeaderTexts header = HeaderSummary(data);
    DisplaySlots slots;
    data.selectedFrame = 1;
    if (data.frameCount > 0)
        DecodeSelectedFrame(data, slots);
}

// Takes every byte and keeps none.
class DiscardingBuffer : public std::streambuf
{
protected:
    std::streamsize xsputn(const char*, std::streamsize size) override { return size; }
    int_type overflow(int_type ch) override { return traits_type::not_eof(ch); }
};

// Decodes and prints every frame, as orvex-decode does; the output goes nowhere. A stream without
// a buffer would not do: orvex-decode stops at the first write that fails.
void DecodeAsTheCommandLineDoes(const std::string& path)
{
    DiscardingBuffer discard;
    std::ostream nowhere(&discard);
    cli::RunCli({path}, nowhere, nowhere);
}

// Runs a load in a child process and returns how far the child's peak resident size rose above
// what it held when it started.
std::size_t PeakOf(const std::function<void()>& load)
{
    int channel[2];
    if (::pipe(channel) != 0)
        return 0;
    // What the test freed goes back to the system, so that the child's start is what it holds.
    ::malloc_trim(0);
    const pid_t child = ::fork();
    if (child == 0) {
        // As in a fresh process: large blocks come from the system and go back to it when
        // freed, whatever the test's own allocations taught the allocator.
        ::mallopt(M_MMAP_THRESHOLD, 128 * 1024);
        rusage before{};
        ::getrusage(RUSAGE_SELF, &before);
        load();
        rusage after{};
        ::getrusage(RUSAGE_SELF, &after);
        const std::size_t grown = static_cast<std::size_t>(after.ru_maxrss - before.ru_maxrss) * 1024;
        const bool sent = ::write(channel[1], &grown, sizeof grown) == sizeof grown;
        ::_exit(sent ? 0 : 1);
    }
    ::close(channel[1]);
    std::size_t grown = 0;
    const bool received = ::read(channel[0], &grown, sizeof grown) == sizeof grown;
    ::close(channel[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(received && WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the measuring child failed";
    return grown;
}

struct MemoryCase
{
    const char* name;
    std::function<std::string()> capture;
    // Bytes of memory allowed per byte of file.
    std::size_t perFileByte = 3;
};

class MemoryBound : public testing::TestWithParam<MemoryCase>
{
protected:
    void SetUp() override
    {
        const std::string capture = GetParam().capture();
        fileBytes_ = capture.size();
        path_ = dir_.write("capture.kss", capture);
    }

    void ExpectBelowTheBound(std::size_t peak) const
    {
        RecordProperty("file_bytes", std::to_string(fileBytes_));
        RecordProperty("peak_bytes", std::to_string(peak));
        RecordProperty(
            "peak_per_file_byte", std::to_string(static_cast<double>(peak) / static_cast<double>(fileBytes_)));
        EXPECT_LT(peak, GetParam().perFileByte * fileBytes_ + kConstantBytes) << fileBytes_ << " bytes of capture";
    }

    test::TempDir dir_;
    std::string path_;
    std::size_t fileBytes_ = 0;
};

TEST_P(MemoryBound, WindowLoadStaysBelowTheBound)
{
    ExpectBelowTheBound(PeakOf([&] { LoadAsTheWindowDoes(path_, dir_.path()); }));
}

TEST_P(MemoryBound, CommandLineStaysBelowTheBound)
{
    ExpectBelowTheBound(PeakOf([&] { DecodeAsTheCommandLineDoes(path_); }));
}

INSTANTIATE_TEST_SUITE_P(Captures, MemoryBound,
    testing::Values(MemoryCase{"FrameWithoutClosingFend",
                        [] { return std::string("\xC0\x00", 2) + std::string(kBigRecordBytes, 'A'); }},
        MemoryCase{"TimeRecordWithoutClosingFend",
            [] { return std::string("\xC0\x09\x00", 3) + std::string(kBigRecordBytes, '\x01'); }},
        MemoryCase{"BigEscapedSatelliteFrame",
            [] { return FrameRecord(UiFrame("CQ", kSatelliteCall, std::string(kBigRecordBytes, '\xDB'))); }},
        MemoryCase{"BigSatelliteFrame",
            [] { return FrameRecord(UiFrame("CQ", kSatelliteCall, std::string(kBigRecordBytes, 'A'))); }},
        MemoryCase{"TinySatelliteFrames", [] { return Repeated(TinySatelliteFrame(), kRecords); }},
        MemoryCase{"EmptyTimeRecords", [] { return Repeated(std::string("\xC0\x09\xC0", 3), 4 * kRecords); }},
        MemoryCase{"EmptyTimeRecordsBeforeTinyFrames",
            [] { return Repeated(std::string("\xC0\x09\xC0", 3) + TinySatelliteFrame(), kRecords); }},
        MemoryCase{"RawTimeRecords", [] { return Repeated(RawTimeRecord(1797154867000), kRecords); }},
        MemoryCase{"TextTimeRecords", [] { return Repeated(TextTimeRecord("x"), 4 * kRecords); }},
        MemoryCase{"OtherStationsFrames", [] { return Repeated(std::string("\xC0\x00\xC0", 3), 4 * kRecords); }},
        MemoryCase{"GeneratedPasses",
            [] { return GenerateCapture({.seed = 7, .passes = 2, .minimumBytes = kBigRecordBytes}); }},
        // The one kind of record stored three times: a time record that is also a satellite
        // frame lands in both lists, and its frame is unescaped once more.
        MemoryCase{"BigSatelliteTimeRecord", [] { return SatelliteTimeRecord(kBigRecordBytes); }, 4},
        MemoryCase{"TinySatelliteTimeRecords",
            [] {
                return Repeated(RawRecord('\x09', (Address("CQ") + Address(kSatelliteCall)).substr(0, 12)), kRecords);
            },
            4}),
    [](const testing::TestParamInfo<MemoryCase>& info) { return info.param.name; });

} // namespace
} // namespace orvex
