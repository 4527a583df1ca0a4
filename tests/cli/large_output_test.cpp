// orvex-decode collects its output and writes it a megabyte at a time: a capture whose text
// runs over several such pieces must print every line once, in order.
#include "cli/cli.h"
#include "tests/support/temp_dir.h"
#include "tools/kiss_builder/kiss_builder.h"

#include <gtest/gtest.h>

#include <sstream>

namespace orvex::cli {
namespace {

using namespace orvex::kiss;

std::string TwoDigits(std::size_t value)
{
    return (value < 10 ? "0" : "") + std::to_string(value);
}

TEST(Cli, OutputLargerThanItsBufferIsPrintedWhole)
{
    constexpr std::size_t kFrames = 6000;
    const std::string message = "Voil\xC0 " + std::string(200, 'x');
    std::string capture;
    for (std::size_t i = 0; i < kFrames; ++i)
        capture += RawTimeRecord(1797154867000 + 1000 * i) + FrameRecord(UiFrame("CQ", kSatelliteCall, message));
    const test::TempDir dir;
    const std::string path = dir.write("many.kss", capture);

    std::ostringstream out;
    std::ostringstream err;
    ASSERT_EQ(RunCli({path}, out, err), 0) << err.str();

    std::string expected = " AX.25 header: from ORVEX to CQ    \n This file contains  6000  frames\n";
    for (std::size_t i = 0; i < kFrames; ++i) {
        const std::size_t second = 9 * 3600 + 41 * 60 + 7 + i;
        const std::string time
            = TwoDigits(second / 3600) + ":" + TwoDigits(second / 60 % 60) + ":" + TwoDigits(second % 60);
        expected += "\nFrame " + std::to_string(i + 1) + "\n RX date: 12/13/26 " + time
            + " UTC\n Test message for radio amateurs:\n Voil\xC3\x80 " + std::string(200, 'x') + "\n";
    }
    ASSERT_GT(expected.size(), std::size_t{1} << 20);
    EXPECT_EQ(out.str(), expected);
    EXPECT_EQ(err.str(), "");
}

TEST(Cli, MessageLongerThanTheBufferIsPrintedWhole)
{
    // 0xE9 (é) takes two bytes in UTF-8, so the printed line is twice the message.
    const std::string message = "M" + std::string(1500000, '\xE9') + "!";
    const test::TempDir dir;
    const std::string path = dir.write("long.kss", FrameRecord(UiFrame("CQ", kSatelliteCall, message)));

    std::ostringstream out;
    std::ostringstream err;
    ASSERT_EQ(RunCli({path}, out, err), 0) << err.str();

    std::string expected = " AX.25 header: from ORVEX to CQ    \n This file contains  1  frame\n\nFrame 1\n"
                           " RX date: unknown\n Test message for radio amateurs:\n M";
    for (std::size_t i = 0; i < 1500000; ++i)
        expected += "\xC3\xA9";
    expected += "!\n";
    EXPECT_EQ(out.str(), expected);
}

} // namespace
} // namespace orvex::cli
