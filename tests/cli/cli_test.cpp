#include "cli/cli.h"
#include "tests/cli/cli_run.h"
#include "tests/support/temp_dir.h"
#include "tools/kiss_builder/kiss_builder.h"

#include <gtest/gtest.h>

namespace orvex::cli {
namespace {

using test::CliRun;
using test::RunWith;

TEST(Cli, NoFileIsAUsageError)
{
    const CliRun run = RunWith({});
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find("usage: orvex-decode"), std::string::npos);
}

TEST(Cli, TestMessageIsPrintedAsUtf8)
{
    const test::TempDir dir;
    const std::string path = dir.write("m.kss", kiss::FrameRecord(kiss::UiFrame("CQ", kiss::kSatelliteCall, "Voil\xC0")));
    const CliRun run = RunWith({path});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, " AX.25 header: from ORVEX to CQ    \n"
                       " This file contains  1  frame\n"
                       "\nFrame 1\n"
                       " RX date: unknown\n"
                       " Test message for radio amateurs:\n"
                       " Voil\xC3\x80\n");
}

} // namespace
} // namespace orvex::cli
