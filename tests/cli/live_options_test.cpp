// The live modes' arguments: HOST:PORT as --connect takes it, and the usage errors (exit status 2)
// for what does not go together, given before anything is started.
#include "cli/host_port.h"
#include "cli/options.h"
#include "tests/cli/cli_run.h"

#include <gtest/gtest.h>

namespace orvex::cli {
namespace {

struct HostPortCase
{
    const char* name;
    std::string text;
    // Empty when the text must be refused.
    std::optional<HostPort> expected;
};

// The accepted ports run from 1 to 65535, so 0 and 65536 are the nearest refused values on either
// side. A port must be digits alone: "+80" and "80a" fail although a lenient number parser would
// take them. Brackets belong to IPv6 addresses only and are dropped from the host, so "[::1]:8001"
// gives "::1". Without them "::1:8001" is refused, as its last colon could belong to the address.
const HostPortCase kHostPorts[] = {
    {"Ipv4", "127.0.0.1:8001", HostPort{"127.0.0.1", 8001}},
    {"HostName", "modem.local:8100", HostPort{"modem.local", 8100}},
    {"Ipv6InBrackets", "[::1]:8001", HostPort{"::1", 8001}},
    {"HighestPort", "localhost:65535", HostPort{"localhost", 65535}},
    {"PortZero", "127.0.0.1:0", std::nullopt},
    {"PortTooHigh", "127.0.0.1:65536", std::nullopt},
    {"PortNotANumber", "127.0.0.1:80a", std::nullopt},
    {"PortSigned", "127.0.0.1:+80", std::nullopt},
    {"NoPort", "127.0.0.1", std::nullopt},
    {"EmptyPort", "127.0.0.1:", std::nullopt},
    {"NoHost", ":8001", std::nullopt},
    {"Ipv6WithoutBrackets", "::1:8001", std::nullopt},
    {"EmptyBrackets", "[]:8001", std::nullopt},
    {"BracketsAroundIpv4", "[127.0.0.1]:8001", std::nullopt},
};

class ParseHostPortCases : public testing::TestWithParam<HostPortCase>
{
};

TEST_P(ParseHostPortCases, ReadsHostAndPortOrRefusesTheText)
{
    const auto parsed = ParseHostPort(GetParam().text);
    // Stops the test on a mismatch, so expected surely holds a value when it is read below.
    ASSERT_EQ(parsed.has_value(), GetParam().expected.has_value());
    if (parsed) {
        EXPECT_EQ(parsed->host, GetParam().expected->host);
        EXPECT_EQ(parsed->port, GetParam().expected->port);
    }
}

INSTANTIATE_TEST_SUITE_P(Texts, ParseHostPortCases, testing::ValuesIn(kHostPorts),
    [](const testing::TestParamInfo<HostPortCase>& info) { return std::string(info.param.name); });

struct UsageCase
{
    const char* name;
    std::vector<std::string> args;
    // Without the program name in front and the help line behind, which the test adds.
    std::string message;
};

// In the two --log cases the word after the option is its value, so "b.kss" is the capture file in
// the first. BothLiveModes writes --connect with "=", the other cases pass the value as the next
// argument.
const UsageCase kUsageErrors[] = {
    {"BadPort", {"--connect", "127.0.0.1:99999"},
        "--connect takes HOST:PORT with a port from 1 to 65535, such as 127.0.0.1:8001 or [::1]:8001, not "
        "'127.0.0.1:99999'"},
    {"ConnectWithoutValue", {"--connect"}, "--connect needs HOST:PORT, such as 127.0.0.1:8001"},
    {"FollowWithoutValue", {"--follow"}, "--follow needs a capture file"},
    {"BothLiveModes", {"--connect=127.0.0.1:8001", "--follow", "a.kss"},
        "--connect and --follow cannot be used together"},
    {"LogWithoutConnect", {"--log", "a.kss", "b.kss"}, "--log goes with --connect only"},
    {"LogWithFollow", {"--follow", "a.kss", "--log", "-"}, "--log goes with --connect only"},
    {"CaptureFileWithConnect", {"--connect", "127.0.0.1:8001", "b.kss"},
        "a capture file cannot be given with --connect or --follow"},
    {"HexWithFollow", {"--follow", "a.kss", "--hex"},
        "--frame and --hex work on a capture file, not with --connect or --follow"},
};

class LiveUsageErrors : public testing::TestWithParam<UsageCase>
{
};

TEST_P(LiveUsageErrors, ExitWithStatusTwoBeforeAnythingStarts)
{
    const test::CliRun run = test::RunWith(GetParam().args);
    EXPECT_EQ(run.status, 2);
    // The whole of stderr is compared, so a second complaint, such as one about a missing file or
    // a failed connection, would fail the test.
    EXPECT_EQ(run.err, "orvex-decode: " + GetParam().message + "\n" + test::kTryHelpLine);
    EXPECT_EQ(run.out, "");
}

INSTANTIATE_TEST_SUITE_P(Arguments, LiveUsageErrors, testing::ValuesIn(kUsageErrors),
    [](const testing::TestParamInfo<UsageCase>& info) { return std::string(info.param.name); });

} // namespace
} // namespace orvex::cli
