// The installed programs and the bundled sample, run as a user runs them.
#include "tests/support/locale_texts.h"
#include "tests/support/temp_dir.h"
#include "tools/kiss_builder/kiss_builder.h"
#include "tools/capture_generator/capture_generator.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <memory>
#include <sstream>
#include <sys/wait.h>

namespace orvex {
namespace {

struct ProcessResult
{
    // The exit status the shell hands back, or -1 when it did not end by exiting, for example by a
    // signal.
    int status;
    // Standard output only; a command needs 2>&1 for its messages to land here as well.
    std::string out;
};

// The command goes through the shell, so redirections, pipelines and leading assignments such as
// LC_ALL=C work in it. The callers put paths in unquoted, so these must hold no spaces or shell
// characters.
ProcessResult RunProgram(const std::string& command)
{
    // Closes the pipe if appending throws before the explicit pclose below.
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen(command.c_str(), "r"), ::pclose);
    std::string out;
    char buffer[4096];
    std::size_t got = 0;
    // Reads to the end before closing: a program still writing to a closed pipe would get SIGPIPE
    // and its status would be wrong.
    while ((got = std::fread(buffer, 1, sizeof buffer, pipe.get())) > 0)
        out.append(buffer, got);
    // The status comes only from pclose, so it is called by hand; release() keeps the smart
    // pointer from closing the same pipe again.
    const int status = ::pclose(pipe.release());
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out};
}

TEST(BundledSample, IsWhatTheGeneratorMakes)
{
    // Byte for byte against the generator's default options, so a change to those defaults or to
    // the records it makes calls for a new sample file.
    EXPECT_EQ(test::ReadFile(ORVEX_SAMPLE_PATH), kiss::GenerateCapture({}))
        << "regenerate it with orvex-make-capture samples/orvex-sample.kss";
}

TEST(BundledSample, DecodesWithTheCommandLine)
{
    const ProcessResult run = RunProgram(std::string(ORVEX_DECODE_PATH) + " " + ORVEX_SAMPLE_PATH + " 2>&1");
    EXPECT_EQ(run.status, 0);
    // Standard error is merged in, so a message printed ahead of the header fails this too.
    EXPECT_TRUE(run.out.starts_with(" AX.25 header: from ORVEX to CQ    \n This file contains  27  frames\n"))
        << run.out.substr(0, 200);
    EXPECT_NE(run.out.find(" OBC beacon packet:\n"), std::string::npos);
    // \xC3\x80 is the letter À in UTF-8, the encoding the text output uses.
    EXPECT_NE(run.out.find(" Test message for radio amateurs:\n Voil\xC3\x80 ORVEX"), std::string::npos);
    EXPECT_NE(run.out.find(" RX date: 2026-12-13 11:18:24.458 UTC\n"), std::string::npos);
    EXPECT_EQ(run.out.find("unknown"), std::string::npos) << "every sample frame has its reception time";
}

TEST(CommandLine, FailureGoesToStandardErrorWithStatusOne)
{
    const test::TempDir dir;
    // The order matters: standard error is first pointed at the pipe, then standard output alone
    // goes to /dev/null. The other way round, both would be thrown away.
    const ProcessResult run = RunProgram(std::string(ORVEX_DECODE_PATH) + " " + dir.file("none.kss") + " 2>&1 >/dev/null");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "orvex-decode: cannot open capture file '" + dir.file("none.kss") + "': No such file or directory\n");
}

// The station's modes run in the station program, started in orvex-decode's place: same process,
// same arguments, same descriptors.
TEST(CommandLine, StationModesRunInTheStationProgram)
{
    const test::TempDir dir;
    // A new archive in the test's own folder, so that all 27 frames of the sample count as new.
    const std::string archive = dir.file("archive.sqlite");
    const ProcessResult imported
        = RunProgram(std::string(ORVEX_DECODE_PATH) + " --import --station DL1ABC --db " + archive + " " + ORVEX_SAMPLE_PATH + " 2>&1");
    EXPECT_EQ(imported.status, 0);
    EXPECT_EQ(imported.out, std::string(ORVEX_SAMPLE_PATH) + ": 27 satellite frames, 27 new\n");
    const ProcessResult exported
        = RunProgram(std::string(ORVEX_DECODE_PATH) + " --csv obc --archive --db " + archive + " 2>&1 | wc -l");
    EXPECT_EQ(exported.status, 0);
    EXPECT_NE(exported.out, "0\n");
    // There is no month 13. Status 2 stands for a refused command line, status 1 for a failure
    // while running.
    const ProcessResult badRange
        = RunProgram(std::string(ORVEX_DECODE_PATH) + " --csv obc --archive --from 2026-13-01 --db " + archive + " 2>&1");
    EXPECT_EQ(badRange.status, 2) << "options are checked before the station program starts";
}

// Without its station program (a broken install), orvex-decode still decodes, and a station mode
// says what is missing.
TEST(CommandLine, MissingStationProgramIsReported)
{
    const test::TempDir dir;
    // The copy stands alone in its folder. The path in the message expected below shows that the
    // station program is looked for beside the running program, not beside the installed one.
    const std::string program = dir.file("bin/orvex-decode");
    ASSERT_EQ(RunProgram("mkdir " + dir.file("bin") + " && cp " + ORVEX_DECODE_PATH + " " + program).status, 0);
    EXPECT_EQ(RunProgram(program + " --frame 1 " + ORVEX_SAMPLE_PATH + " >/dev/null").status, 0);
    const ProcessResult run = RunProgram(program + " --import " + ORVEX_SAMPLE_PATH + " 2>&1");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "orvex-decode: cannot start the station program " + dir.file("bin/") + ORVEX_STATION_PROGRAM
            + ": No such file or directory\n");
}

// A user's locale with a decimal comma changes neither the numbers nor the times of the exports.
TEST(CommandLine, ExportsAreTheSameInEveryLocale)
{
    for (const char* format : {"--csv obc", "--json"}) {
        SCOPED_TRACE(format);
        const std::string command = std::string(ORVEX_DECODE_PATH) + " " + format + " " + ORVEX_SAMPLE_PATH;
        const ProcessResult plain = RunProgram("LC_ALL=C " + command);
        // Berlin is an hour ahead of UTC in December, so a time written in local time would read
        // 10:41:42 instead of 09:41:42.
        const ProcessResult german = RunProgram("LC_ALL=de_DE.UTF-8 TZ=Europe/Berlin " + command);
        EXPECT_EQ(plain.status, 0);
        EXPECT_EQ(german.status, 0);
        EXPECT_EQ(german.out, plain.out);
        // These two keep the comparison above from passing on empty output, and pin the UTC time
        // and the decimal point.
        EXPECT_NE(plain.out.find("2026-12-13T09:41:42.093Z"), std::string::npos);
        EXPECT_NE(plain.out.find("-11.58"), std::string::npos);
    }
}

TEST(CommandLine, ExportThatCannotBeWrittenIsReported)
{
    for (const char* format : {"--csv trx", "--json"}) {
        SCOPED_TRACE(format);
        // Each write to /dev/full fails with "No space left on device"; the message still arrives
        // because 2>&1 comes first.
        const ProcessResult run
            = RunProgram(std::string(ORVEX_DECODE_PATH) + " " + format + " " + ORVEX_SAMPLE_PATH + " 2>&1 >/dev/full");
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.out, "orvex-decode: cannot write the output: No space left on device\n");
    }
}

struct UnwritableCase
{
    const char* name;
    // Placed after 2>&1, so it changes standard output only and the message still reaches the
    // pipe.
    const char* redirection;
    const char* reason;
};

class UnwritableStandardOutput : public testing::TestWithParam<UnwritableCase>
{
};

TEST_P(UnwritableStandardOutput, IsReportedWithStatusOne)
{
    const ProcessResult run
        = RunProgram(std::string(ORVEX_DECODE_PATH) + " " + ORVEX_SAMPLE_PATH + " 2>&1 " + GetParam().redirection);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, std::string("orvex-decode: cannot write the output: ") + GetParam().reason + "\n");
}

// The >&- case starts the program with descriptor 1 closed, so writing fails as a bad descriptor
// and not as a full device.
INSTANTIATE_TEST_SUITE_P(CommandLine, UnwritableStandardOutput,
    testing::Values(UnwritableCase{"DevFull", ">/dev/full", "No space left on device"},
        UnwritableCase{"Closed", ">&-", "Bad file descriptor"}),
    [](const testing::TestParamInfo<UnwritableCase>& info) { return info.param.name; });

struct ClosedPipeCase
{
    const char* name;
    // Shell commands run before the pipeline; the program inherits an ignored SIGPIPE.
    const char* setup;
    // What the shell sees as the status of orvex-decode itself, not of the pipeline.
    int status;
};

class PipeClosedEarly : public testing::TestWithParam<ClosedPipeCase>
{
};

// orvex-decode big.kss | head: the program ends at the closed pipe without a message, like cat.
TEST_P(PipeClosedEarly, EndsTheProgramQuietly)
{
    const test::TempDir dir;
    // Megabytes of text: far more than the pipe holds, so the program is still writing when head ends.
    const std::string capture = dir.write("big.kss", kiss::GenerateCapture({.minimumBytes = 2 << 20}));
    // A pipeline gives the status of its last command, here head, so the braces save the program's
    // own status to a file. Its messages go to another file, to prove there are none.
    const ProcessResult run = RunProgram(std::string(GetParam().setup) + "{ " + ORVEX_DECODE_PATH + " " + capture
        + " 2>" + dir.file("err") + "; echo $? >" + dir.file("status") + "; } | head -c 100 >/dev/null");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(test::ReadFile(dir.file("status")), std::to_string(GetParam().status) + "\n");
    EXPECT_EQ(test::ReadFile(dir.file("err")), "");
}

// The shell gives 128 + 13 for a program that SIGPIPE ended.
INSTANTIATE_TEST_SUITE_P(CommandLine, PipeClosedEarly,
    testing::Values(ClosedPipeCase{"SigpipeAtItsDefault", "", 128 + SIGPIPE},
        ClosedPipeCase{"SigpipeIgnored", "trap '' PIPE; ", 1}),
    [](const testing::TestParamInfo<ClosedPipeCase>& info) { return info.param.name; });
// Returns the lines of text that do not start with prefix.
std::string LinesWithout(const std::string& text, const std::string& prefix)
{
    // Each kept line gets a newline, even a last one that had none; both texts compared below pass
    // through here, so they stay comparable.
    std::istringstream lines(text);
    std::string kept;
    for (std::string line; std::getline(lines, line);) {
        if (!line.starts_with(prefix))
            kept += line + '\n';
    }
    return kept;
}

class CommandLineInLocale : public testing::TestWithParam<const char*>
{
};

TEST_P(CommandLineInLocale, WritesTheReceptionTimeInUtf8)
{
    using namespace orvex::kiss;
    // 2026-12-13 09:41:07 UTC.
    constexpr std::int64_t kSeconds = 1797154867;
    // 00:00:00 on the same day, the hour that a 12-hour clock writes as 12.
    constexpr std::int64_t kMidnight = 1797120000;
    std::string expectedTime;
    std::string expectedMidnight;
    {
        // The block ends this locale before the programs start; they get theirs from LC_ALL.
        const test::ScopedLocale locale(GetParam());
        ASSERT_TRUE(locale.ok()) << locale.message();
        expectedTime = test::StrftimeAsUtf8(kSeconds);
        expectedMidnight = test::StrftimeAsUtf8(kMidnight);
    }
    const std::string frame = SatelliteRecord(kSampleTrx);
    const test::TempDir dir;
    // A text stamp is shown as recorded, Windows-1252 (0xB0 the degree sign), in any locale.
    const std::string capture = dir.write("capture.kss",
        RawTimeRecord(kSeconds * 1000 + 999) + frame + RawTimeRecord(kMidnight * 1000) + frame
            + TextTimeRecord("2026-12-14 05:10:34.123\xB0UTC") + frame);
    const std::string command = std::string(ORVEX_DECODE_PATH) + " " + capture + " 2>&1";

    const ProcessResult run = RunProgram("LC_ALL=" + std::string(GetParam()) + " " + command);
    const ProcessResult inC = RunProgram("LC_ALL=C " + command);

    ASSERT_EQ(run.status, 0) << run.out;
    // The record holds 999 ms more than kSeconds, so the time must be cut to the second: rounding
    // would show 09:41:08.
    EXPECT_NE(run.out.find("\nFrame 1\n RX date: " + expectedTime + " UTC\n"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("\nFrame 2\n RX date: " + expectedMidnight + " UTC\n"), std::string::npos) << run.out;
    // The single byte 0xB0 of the record comes out as \xC2\xB0, the same sign in UTF-8.
    EXPECT_NE(run.out.find("\nFrame 3\n RX date: 2026-12-14 05:10:34.123\xC2\xB0UTC\n"), std::string::npos) << run.out;
    EXPECT_EQ(LinesWithout(run.out, " RX date: "), LinesWithout(inC.out, " RX date: "))
        << "only the reception times depend on the locale";
}

// Test names allow only letters, digits and underscores, so a name like de_DE.UTF-8 has to be
// converted.
INSTANTIATE_TEST_SUITE_P(Locales, CommandLineInLocale, testing::ValuesIn(test::kReceptionTimeLocales),
    [](const testing::TestParamInfo<const char*>& info) { return test::LocaleTestName(info.param); });

} // namespace
} // namespace orvex
