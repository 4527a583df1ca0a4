// A capture that changes while it is read: a logger still appending records, a file cut short
// or deleted. The reader loads every record complete by the time it finds the end, reports
// the rest, and never loads bytes that were not in the file.
#include "decode/capture_reader.h"
#include "tests/support/temp_dir.h"
#include "tools/kiss_builder/kiss_builder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <future>
#include <thread>
#include <unistd.h>

namespace orvex {
namespace {

using namespace orvex::kiss;
using test::TempDir;

std::string MessageFrame(int number)
{
    return UiFrame("CQ", kSatelliteCall, "message " + std::to_string(number) + std::string(number, '!'));
}

void Append(const std::string& path, std::string_view bytes)
{
    std::ofstream file(path, std::ios::binary | std::ios::app);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// A logger that appends what it is told to, one step at a time, each when the reader asks.
class Logger
{
public:
    Logger(std::string path, std::vector<std::string> steps)
        : path_(std::move(path)), steps_(std::move(steps)), asked_(steps_.size()), done_(steps_.size())
    {
        thread_ = std::thread([this] {
            for (std::size_t step = 0; step < steps_.size(); ++step) {
                asked_[step].get_future().wait();
                Append(path_, steps_[step]);
                done_[step].set_value();
            }
        });
    }
    ~Logger() { thread_.join(); }

    // Lets the logger write its next step and waits until it has.
    void writeNextStep()
    {
        asked_[next_].set_value();
        done_[next_].get_future().wait();
        ++next_;
    }

private:
    std::string path_;
    std::vector<std::string> steps_;
    std::vector<std::promise<void>> asked_;
    std::vector<std::promise<void>> done_;
    std::size_t next_ = 0;
    std::thread thread_;
};

TEST(GrowingCapture, LoadsWhatWasCompleteWhenTheReaderFoundTheEnd)
{
    std::string records[6];
    for (int i = 0; i < 6; ++i)
        records[i] = FrameRecord(MessageFrame(i + 1));
    const std::size_t half4 = records[3].size() / 2;
    const std::size_t half6 = records[5].size() / 2;
    const TempDir dir;
    const std::string path = dir.write("live.kss", records[0] + records[1] + records[2] + records[3].substr(0, half4));
    Logger logger(path,
                  {records[3].substr(half4) + records[4] + records[5].substr(0, half6), records[5].substr(half6)});

    // While the reader is at its first record, the logger finishes the fourth, writes the fifth
    // and half the sixth.
    ReadCallbacks callbacks;
    bool appended = false;
    callbacks.progress = [&](std::size_t) {
        if (!std::exchange(appended, true))
            logger.writeNextStep();
    };
    CaptureData data;
    ReadResult result = ReadCaptureFile(path, data, callbacks);
    EXPECT_EQ(data.frameCount, 5u);
    EXPECT_EQ(data.Frame(4).escaped, MessageFrame(5));
    EXPECT_EQ(result.ignoredTailBytes, half6);

    logger.writeNextStep();
    result = ReadCaptureFile(path, data);
    EXPECT_EQ(data.frameCount, 6u);
    EXPECT_EQ(data.Frame(5).escaped, MessageFrame(6));
    EXPECT_EQ(result.ignoredTailBytes, 0u);
}

// A capture of identical records, 3.5 MB: more than one of the reader's blocks.
struct LongCapture
{
    static constexpr std::size_t kRecords = 100000;
    const std::string record = FrameRecord(MessageFrame(7));
    TempDir dir;
    std::string path = dir.write("long.kss", [this] {
        std::string bytes;
        for (std::size_t i = 0; i < kRecords; ++i)
            bytes += record;
        return bytes;
    }());
};

TEST(ChangingCapture, CutBeforeTheFirstReadLoadsTheRecordsBeforeTheCut)
{
    const LongCapture capture;
    const std::uint64_t cut = 3 * capture.record.size() + 5;
    ReadCallbacks callbacks;
    callbacks.started = [&] { std::filesystem::resize_file(capture.path, cut); };
    CaptureData data;
    const ReadResult result = ReadCaptureFile(capture.path, data, callbacks);
    EXPECT_EQ(data.frameCount, 3u);
    EXPECT_EQ(result.ignoredTailBytes, 5u);
}

TEST(ChangingCapture, CutWhileReadLoadsWholeRecordsOfTheFile)
{
    const LongCapture capture;
    const std::uint64_t cut = capture.record.size() * LongCapture::kRecords / 2 + 7;
    ReadCallbacks callbacks;
    bool cutDone = false;
    callbacks.progress = [&](std::size_t) {
        if (!std::exchange(cutDone, true))
            std::filesystem::resize_file(capture.path, cut);
    };
    CaptureData data;
    const ReadResult result = ReadCaptureFile(capture.path, data, callbacks);

    // Whatever the reader had read before the cut it may keep; it reads on up to the cut.
    const std::uint64_t seen = data.frameCount * capture.record.size() + result.ignoredTailBytes;
    EXPECT_GE(seen, cut);
    EXPECT_LT(result.ignoredTailBytes, capture.record.size());
    EXPECT_EQ(data.Frame(data.frameCount - 1).escaped, MessageFrame(7));
}

TEST(ChangingCapture, DeletedWhileReadIsReadToItsEnd)
{
    const LongCapture capture;
    ReadCallbacks callbacks;
    callbacks.progress = [&](std::size_t) { ::unlink(capture.path.c_str()); };
    CaptureData data;
    const ReadResult result = ReadCaptureFile(capture.path, data, callbacks);
    EXPECT_EQ(data.frameCount, LongCapture::kRecords);
    EXPECT_EQ(result.ignoredTailBytes, 0u);
}

} // namespace
} // namespace orvex
