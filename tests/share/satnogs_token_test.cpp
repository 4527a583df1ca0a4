// The SatNOGS DB API token's file: where it is, how it is read and written (mode 0600, whole or
// not at all), which one the command line takes, and that a server's echo of it is hidden.
#include "share/satnogs_token.h"

#include "tests/support/scoped_environment.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sys/stat.h>

namespace orvex::share {
namespace {

using test::ScopedEnvironment;
using test::TempDir;

// Works on real files in a temporary directory and on environment variables replaced for a scope.
// WriteTokenFile and RemoveTokenFile report by text, empty for success; reading and choosing give
// an optional token beside an error. No token with an empty error means that none is set up, which
// is no failure. The write test carries one path through writing, replacing and removing, so its
// steps depend on their order.
constexpr const char* kToken = "0123456789abcdef0123456789abcdef01234567";

// The mask drops the file type: 0100600 becomes 0600. The result of stat is not checked; the
// zeroed struct is there so that a missing file fails the comparison with mode 0.
mode_t ModeOf(const std::string& path)
{
    struct stat status
    {
    };
    ::stat(path.c_str(), &status);
    return status.st_mode & 0777;
}

TEST(SatnogsToken, TheDefaultFileIsUnderXdgConfigHome)
{
    const ScopedEnvironment config("XDG_CONFIG_HOME", "/srv/config");
    EXPECT_EQ(DefaultTokenPath(), "/srv/config/orvex/satnogs-db-token");
    // A relative XDG_CONFIG_HOME is ignored, and the path falls back to .config under HOME.
    const ScopedEnvironment relative("XDG_CONFIG_HOME", "relative");
    const ScopedEnvironment home("HOME", "/home/station");
    EXPECT_EQ(DefaultTokenPath(), "/home/station/.config/orvex/satnogs-db-token");
}

TEST(SatnogsToken, IsWrittenWithMode0600WholeAndReadBack)
{
    const TempDir dir;
    const std::string path = dir.file("config/orvex/satnogs-db-token");
    // With a mask of 0 the process takes no permission bits away, so 0600 and 0700 must come from
    // WriteTokenFile itself.
    const mode_t oldMask = ::umask(0);
    EXPECT_EQ(WriteTokenFile(path, std::string(kToken) + "\n"), "");
    ::umask(oldMask);
    EXPECT_EQ(ModeOf(path), 0600u);
    EXPECT_EQ(ModeOf(dir.file("config/orvex")), 0700u);
    EXPECT_EQ(ReadTokenFile(path).token, std::optional<std::string>(kToken));
    // Replaced whole: nothing of the old one, and no file left beside it.
    EXPECT_EQ(WriteTokenFile(path, "short"), "");
    EXPECT_EQ(ReadTokenFile(path).token, std::optional<std::string>("short"));
    EXPECT_FALSE(std::ifstream(path + ".new").good());
    EXPECT_EQ(ModeOf(path), 0600u);
    EXPECT_EQ(RemoveTokenFile(path), "");
    // Removing a file that is already gone counts as success.
    EXPECT_EQ(RemoveTokenFile(path), "");
    EXPECT_EQ(ReadTokenFile(path).token, std::nullopt);
    EXPECT_EQ(ReadTokenFile(path).error, "");
}

TEST(SatnogsToken, AFileThatCannotBeReadIsNamedWithoutItsContent)
{
    const TempDir dir;
    const std::string blank = dir.write("blank", " \n\t\n");
    EXPECT_EQ(ReadTokenFile(blank).token, std::nullopt);
    // 5000 bytes are more than a token file may hold; the error has to name the path and quote
    // none of the bytes.
    const std::string big = dir.write("big", std::string(5000, 'a'));
    const TokenRead read = ReadTokenFile(big);
    EXPECT_EQ(read.token, std::nullopt);
    EXPECT_EQ(read.error.find("aaaa"), std::string::npos);
    EXPECT_NE(read.error.find(big), std::string::npos);
    const TokenRead folder = ReadTokenFile(dir.file(""));
    EXPECT_NE(folder.error, "");
    // big is a regular file, so no directory can be made in its place.
    EXPECT_NE(WriteTokenFile(big + "/x", kToken), "");
}

TEST(SatnogsToken, TheCommandLineTakesTheFileGivenThenTheVariableThenTheDefault)
{
    const TempDir dir;
    const ScopedEnvironment config("XDG_CONFIG_HOME", dir.file("config").c_str());
    ASSERT_EQ(WriteTokenFile(DefaultTokenPath(), "from-default"), "");
    const std::string given = dir.write("given", "from-file\n");
    {
        const ScopedEnvironment variable("SATNOGS_DB_TOKEN", "from-variable");
        EXPECT_EQ(ChooseToken(given).token, std::optional<std::string>("from-file"));
        EXPECT_EQ(ChooseToken(std::nullopt).token, std::optional<std::string>("from-variable"));
        EXPECT_EQ(ChooseToken(std::nullopt).source, "SATNOGS_DB_TOKEN");
    }
    const ScopedEnvironment unset("SATNOGS_DB_TOKEN", nullptr);
    EXPECT_EQ(ChooseToken(std::nullopt).token, std::optional<std::string>("from-default"));
    EXPECT_EQ(ChooseToken(std::nullopt).source, "the file " + DefaultTokenPath());
    // A file asked for by name must exist. The default file may be missing without an error, as
    // the last two checks show.
    const TokenChoice missing = ChooseToken(dir.file("missing"));
    EXPECT_EQ(missing.token, std::nullopt);
    EXPECT_EQ(missing.error, "cannot read the token file '" + dir.file("missing") + "': No such file or directory");
    ASSERT_EQ(RemoveTokenFile(DefaultTokenPath()), "");
    EXPECT_EQ(ChooseToken(std::nullopt).token, std::nullopt);
    EXPECT_EQ(ChooseToken(std::nullopt).error, "");
}

TEST(SatnogsToken, AServersEchoOfTheTokenIsHidden)
{
    EXPECT_EQ(
        HideToken(std::string("Invalid token ") + kToken + " (" + kToken + ")", kToken), "Invalid token *** (***)");
    // Matches do not overlap: "aaaa" holds "aa" twice, hence two times three stars.
    EXPECT_EQ(HideToken("aaaa", "aa"), "******");
    // An empty token hides nothing; a plain search would find it at every position.
    EXPECT_EQ(HideToken("nothing", ""), "nothing");
}

} // namespace
} // namespace orvex::share
