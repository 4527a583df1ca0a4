// What goes wrong around the archive: files that are not archives, a server that is not there,
// passwords in messages, two writers at once, a kill in the middle of an import, a server that
// stops during one.
#include "tests/archive/archive_fixture.h"

#include "archive/backend.h"
#include "tests/cli/cli_run.h"
#include "tests/support/child_process.h"
#include "tests/support/scoped_environment.h"
#include "tests/support/temp_dir.h"
#include "tools/capture_generator/capture_generator.h"

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace orvex::test {
namespace {

using archive::Archive;
using archive::ArchiveError;

TEST(ArchiveFiles, AFileThatIsNoArchiveIsRefusedAndLeftAsItIs)
{
    const TempDir dir;
    const std::string capture = dir.write("pass.kss", Timed(kPassStartMs, TrxPayload(1)));
    const std::string text = dir.write("notes.txt", "73 de QA1AAA\n");
    const std::string other = dir.file("other.sqlite");
    ASSERT_EQ(std::system(("sqlite3 " + other + " 'CREATE TABLE contacts (call TEXT)'").c_str()), 0);
    const std::string otherBytes = ReadFile(other);
    const std::string damaged = dir.file("damaged.sqlite");
    {
        Archive archive(damaged);
        archive.importCapture(capture, "QA1AAA");
    }
    std::string damagedBytes = ReadFile(damaged);
    // The first page's header survives; the pages of the tables do not.
    std::fill(damagedBytes.begin() + 100, damagedBytes.end(), '\x5A');
    dir.write("damaged.sqlite", damagedBytes);

    struct Case
    {
        std::string path;
        std::string bytes;
        std::string error;
    };
    const std::vector<Case> cases = {
        {capture, ReadFile(capture), "archive '" + capture + "': file is not a database"},
        {text, ReadFile(text), "archive '" + text + "': file is not a database"},
        {other, otherBytes, "archive '" + other + "': this SQLite file is not a station archive; it was left as it is"},
        {damaged, damagedBytes, "archive '" + damaged + "': database disk image is malformed"},
        {dir.path(), "", "archive '" + dir.path() + "': unable to open database file"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.path);
        EXPECT_EQ(OpenError(test.path), test.error);
        if (test.path != dir.path()) {
            EXPECT_EQ(ReadFile(test.path), test.bytes);
        }
    }
}

TEST(ArchiveFiles, TheDefaultArchiveIsMadeUnderXdgDataHome)
{
    const TempDir dir;
    const char* old = std::getenv("XDG_DATA_HOME");
    const std::string saved = old ? old : "";
    ::setenv("XDG_DATA_HOME", dir.path().c_str(), 1);
    EXPECT_EQ(archive::DefaultArchivePath(), dir.path() + "/orvex/archive.sqlite");
    // Reading makes neither the archive nor its folder.
    EXPECT_EQ(OpenError("", archive::ArchiveAccess::Read), "no station archive at " + dir.path() + "/orvex/archive.sqlite");
    EXPECT_FALSE(std::filesystem::exists(dir.path() + "/orvex"));
    {
        Archive archive("");
        EXPECT_EQ(archive.name(), dir.path() + "/orvex/archive.sqlite");
    }
    EXPECT_EQ(ReadFile(dir.path() + "/orvex/archive.sqlite").substr(0, 15), "SQLite format 3");
    ::setenv("XDG_DATA_HOME", saved.c_str(), 1);
}

// Files in a folder, by name.
std::vector<std::string> FilesIn(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// An archive at station/archive.sqlite in dir, which another user may enter, holding one reception
// imported from dir's pass.kss; returns its path.
std::string OneReceptionArchive(const TempDir& dir)
{
    ::chmod(dir.path().c_str(), 0755);
    const std::string folder = dir.file("station");
    std::filesystem::create_directory(folder);
    const std::string path = folder + "/archive.sqlite";
    Archive(path).importCapture(dir.write("pass.kss", Timed(kPassStartMs, TrxPayload(1))), "QA1AAA");
    return path;
}

// Another user's archive, or one whose file and folder are read-only: it is read, and nothing is
// made beside it; an import says that it is read-only. The child gives up root where the suite runs
// as root, to whom no mode applies.
TEST(ArchiveFiles, AReadOnlyArchiveIsReadAndAWriteSaysItIsReadOnly)
{
    const TempDir dir;
    const std::string folder = dir.file("station");
    const std::string path = OneReceptionArchive(dir);
    const std::string capture = dir.file("pass.kss");
    const std::string more = dir.write("more.kss", Timed(kPassStartMs + 60000, TrxPayload(61)));
    ::chmod(path.c_str(), 0444);
    ::chmod(folder.c_str(), 0555);
    const std::vector<std::string> before = FilesIn(folder);
    ASSERT_EQ(before, std::vector<std::string>{"archive.sqlite"});

    const auto runAsOther = [](const std::vector<std::string>& args) {
        return RunInChild([&] {
            if (!DropRootPrivileges())
                return std::string("cannot give up root");
            const CliRun run = RunWith(args);
            return std::to_string(run.status) + "\n" + run.out + run.err;
        });
    };
    EXPECT_EQ(runAsOther({"--csv", "trx", "--archive", "--db", path}).substr(0, 20), "0\ntime_utc,stations,");
    EXPECT_NE(runAsOther({"--json", "--archive", "--db", path}).find("\"QA1AAA\""), std::string::npos);
    EXPECT_EQ(runAsOther({"--import", "--station", "QA1AAA", "--db", path, more}),
        "1\norvex-decode: archive '" + path
            + "': the archive is read-only (this user may not write the file or its folder); nothing was written\n");
    EXPECT_EQ(runAsOther({"--forget", "--db", path, capture}).substr(0, 2), "1\n");
    EXPECT_EQ(FilesIn(folder), before);
    ::chmod(folder.c_str(), 0755);
    EXPECT_EQ(Archive(path, archive::ArchiveAccess::Read).counts().receptions, 1U);
}

// What reading the archive at path gives a user who may not write it: its count of receptions, or
// why it cannot be read.
std::string ReadAsOther(const std::string& path)
{
    return RunInChild([&] {
        if (!DropRootPrivileges())
            return std::string("cannot give up root");
        try {
            return std::to_string(Archive(path, archive::ArchiveAccess::Read).counts().receptions);
        } catch (const ArchiveError& error) {
            return std::string(error.what());
        }
    });
}

// An archive of an older schema that cannot be written is not upgraded in place: it is refused,
// and stays as it was, until it is opened where it can be written.
TEST(ArchiveFiles, AReadOnlyArchiveOfAnOlderVersionIsRefusedAndLeftAsItIs)
{
    const TempDir dir;
    const std::string folder = dir.file("station");
    const std::string path = OneReceptionArchive(dir);
    const std::string older = std::to_string(archive::kSqliteSchemaVersion - 1);
    ASSERT_EQ(std::system(("sqlite3 " + path + " 'PRAGMA user_version = " + older + "'").c_str()), 0);
    ::chmod(path.c_str(), 0444);
    ::chmod(folder.c_str(), 0555);
    const std::string bytes = ReadFile(path);

    EXPECT_EQ(ReadAsOther(path),
        "archive '" + path + "': made by an older version of the decoder (schema version " + older
            + "), and read-only: it is brought up to version " + std::to_string(archive::kSqliteSchemaVersion)
            + " once it is opened where it can be written");
    EXPECT_EQ(ReadFile(path), bytes);
    EXPECT_EQ(FilesIn(folder), std::vector<std::string>{"archive.sqlite"});
    ::chmod(folder.c_str(), 0755);
}

// A reader that may not write the archive, while a writer has it open, reads through the writer's
// log what the writer committed and has not yet copied into the archive's file.
TEST(ArchiveFiles, AReadOnlyReaderSeesWhatAWriterStillOpenCommitted)
{
    const TempDir dir;
    const std::string folder = dir.file("station");
    const std::string path = OneReceptionArchive(dir);
    Archive writer(path);
    writer.importCapture(dir.write("more.kss", Timed(kPassStartMs + 60000, TrxPayload(61))), "QA1AAA");
    ASSERT_TRUE(std::filesystem::exists(path + "-wal"));
    ::chmod(path.c_str(), 0444);
    ::chmod(folder.c_str(), 0555);

    EXPECT_EQ(ReadAsOther(path), "2");
    ::chmod(folder.c_str(), 0755);
    ::chmod(path.c_str(), 0644);
}

// Live reception opens its archive twice at once, for the archiver and the sharer: on a new file
// the two connections meet where SQLite says "database is locked" at once, and neither may fail.
TEST(ArchiveFiles, TwoConnectionsMakingANewArchiveAtOnceBothOpenIt)
{
    const TempDir dir;
    for (int round = 0; round < 60; ++round) {
        const std::string path = dir.file("new-" + std::to_string(round) + ".sqlite");
        std::atomic<int> ready{0};
        std::string errors[2];
        const auto open = [&](std::string& error) {
            ++ready;
            while (ready < 2) { }
            try {
                const Archive archive(path);
            } catch (const ArchiveError& e) {
                error = e.what();
            }
        };
        std::thread first(open, std::ref(errors[0]));
        open(errors[1]);
        first.join();
        ASSERT_EQ(errors[0] + errors[1], "") << "round " << round;
    }
}

TEST(ArchiveServer, AServerThatIsNotThereGivesLibpqsReasonWithThePasswordMasked)
{
    // Port 1 on loopback: nothing listens there.
    const std::string error = OpenError("postgresql://station:s3cret@127.0.0.1:1/archive?sslmode=disable");
    EXPECT_EQ(error.find("s3cret"), std::string::npos) << error;
    const std::string named = "archive 'postgresql://station:***@127.0.0.1:1/archive?sslmode=disable': ";
    EXPECT_EQ(error.substr(0, named.size()), named);
    EXPECT_NE(error.find("Connection refused"), std::string::npos) << error;
}

TEST(ArchiveServer, PasswordsAreMaskedAndLeftOutWherever)
{
    struct Case
    {
        std::string uri;
        std::string masked;
        std::string removed;
    };
    const std::vector<Case> cases = {
        {"postgresql://u:pw@host/db", "postgresql://u:***@host/db", "postgresql://u@host/db"},
        {"postgres://u:p@ss:w@rd@host:5432/db?sslmode=require", "postgres://u:***@host:5432/db?sslmode=require",
            "postgres://u@host:5432/db?sslmode=require"},
        {"postgresql://host/db?password=pw&sslmode=verify-full",
            "postgresql://host/db?password=***&sslmode=verify-full", "postgresql://host/db?sslmode=verify-full"},
        {"postgresql://host/db?sslmode=require&password=pw", "postgresql://host/db?sslmode=require&password=***",
            "postgresql://host/db?sslmode=require"},
        {"postgresql://host/db?password=pw", "postgresql://host/db?password=***", "postgresql://host/db"},
        {"postgresql://u@host/db", "postgresql://u@host/db", "postgresql://u@host/db"},
        {"postgresql:///db", "postgresql:///db", "postgresql:///db"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.uri);
        EXPECT_EQ(archive::MaskPassword(test.uri), test.masked);
        EXPECT_EQ(archive::RemovePassword(test.uri), test.removed);
    }
}

// URIs written wrongly in every way that reaches a message, each with a password whose pieces
// must appear nowhere: not in the error, not in the name a window shows, not in what is stored.
TEST(ArchiveServer, NoPasswordAppearsWhateverTheUriLooksLike)
{
    // Nothing listens on port 1 of loopback; nothing is ever looked up by name.
    const std::string server = "127.0.0.1:1";
    struct Case
    {
        std::string uri;
        std::vector<std::string> secrets;
        std::string error; // the error's end
    };
    const std::vector<Case> cases = {
        {"postgresql://u:S3cret%PW@" + server + "/db", {"S3cret", "%PW"}, "': invalid percent-encoded token"},
        {"postgresql://u:S3cretPW@[::1/db", {"S3cretPW"},
            "': end of string reached when looking for matching \"]\" in IPv6 host address in URI"},
        {"postgresql://u:S3cretPW@[::1]x/db", {"S3cretPW"}, "in URI (expected \":\" or \"/\")"},
        {"postgresql://u:S3cretPW@" + server + "/db?sslmode=bogus", {"S3cretPW"}, "invalid sslmode value: \"bogus\""},
        {"postgresql://u:S3cretPW@" + server + "/db?bogus=1", {"S3cretPW"}, "': invalid URI query parameter"},
        {"postgresql://u:S3cretPW@127.0.0.1:xyz/db", {"S3cretPW"}, "for connection option \"port\""},
        {"postgresql://u:S3cretPW@" + server + "/db?connect_timeout=soon", {"S3cretPW"},
            "invalid integer value \"soon\" for connection option \"connect_timeout\""},
        {"postgresql://" + server + "/db?sslmode=bogus&password=S3cretPW", {"S3cretPW"}, "invalid sslmode value"},
        {"postgresql://" + server + "/db?Password=S3cretPW", {"S3cretPW"}, "': invalid URI query parameter"},
        {"postgresql://u:S3cret%2FPW@" + server + "/db", {"S3cret"}, "Connection refused"},
        {"postgresql://u:S3cret?PW9@" + server + "/db", {"S3cret", "PW9"}, "Connection refused"},
        // An '@' or a '/' written as it is would put pieces of the password into the host, the
        // port or the database.
        {"postgresql://u:S3cret@PW9@" + server + "/db", {"S3cret", "PW9"},
            "is to be written as %40 or %2F (the URI's user part ends at its first '@')"},
        {"postgresql://u:S3cret/PW9@" + server + "/db", {"S3cret", "PW9"},
            "is to be written as %40 or %2F (the URI's user part ends at its first '@')"},
        {"mysql://u:S3cretPW@" + server + "/db", {"S3cretPW"},
            "': mysql:// is no kind of archive this program knows: an archive is an SQLite file, named by its "
            "path, or a PostgreSQL database, named by a postgresql:// or postgres:// URI"},
        {"sqlite://u:S3cretPW@localhost/archive.sqlite", {"S3cretPW"}, "': sqlite:// is no kind of archive"},
    };
    const ScopedEnvironment timeout("ORVEX_ARCHIVE_CONNECT_TIMEOUT", "5");
    for (const Case& test : cases) {
        SCOPED_TRACE(test.uri);
        const std::string error = OpenError(test.uri);
        EXPECT_NE(error.find(test.error), std::string::npos) << error;
        EXPECT_EQ(
            error.substr(0, 9 + archive::MaskPassword(test.uri).size()), "archive '" + archive::MaskPassword(test.uri));
        for (const std::string& secret : test.secrets) {
            EXPECT_EQ(error.find(secret), std::string::npos) << error;
            EXPECT_EQ(archive::MaskPassword(test.uri).find(secret), std::string::npos);
            EXPECT_EQ(archive::RemovePassword(test.uri).find(secret), std::string::npos)
                << archive::RemovePassword(test.uri);
        }
    }
}

// A capture of about the given size, made by the project's generator.
std::string MakeCapture(const TempDir& dir, const std::string& name, std::uint32_t seed, std::uint64_t bytes,
    std::int64_t clockOffsetMs = 0)
{
    kiss::GeneratorOptions options;
    options.seed = seed;
    options.clockOffsetMs = clockOffsetMs;
    options.passes = 1;
    options.minimumBytes = bytes;
    return dir.write(name, kiss::GenerateCapture(options));
}

class ArchiveConcurrencyTest : public ArchiveTest
{
};

TEST_P(ArchiveConcurrencyTest, TwoWritersAtOnceGiveWhatOneAfterTheOtherGives)
{
    const std::string one = MakeCapture(place().dir(), "one.kss", 1, 2'000'000);
    const std::string two = MakeCapture(place().dir(), "two.kss", 2, 2'000'000);
    // The first passes heard by a second station, whose clock is 1.5 s fast.
    const std::string heard = MakeCapture(place().dir(), "heard.kss", 1, 2'000'000, 1500);
    const std::string location = place().location();
    // Each writer's own connection imports its captures in turn; what went wrong goes to its error.
    const auto importAll = [&location](std::vector<std::string> captures, std::string station, std::string& error) {
        try {
            Archive archive(location);
            for (const std::string& capture : captures)
                archive.importCapture(capture, station);
        } catch (const std::exception& e) {
            error = e.what();
        }
    };
    std::string errors[2];
    std::thread first(importAll, std::vector{one, two}, "QA1AAA", std::ref(errors[0]));
    std::thread second(importAll, std::vector{heard, heard}, "QB2BBB", std::ref(errors[1]));
    first.join();
    second.join();
    EXPECT_EQ(errors[0] + errors[1], "");
    const std::string together = Dump(archive());

    ArchiveLocation sequential(GetParam());
    Archive alone(sequential.location());
    alone.importCapture(one, "QA1AAA");
    alone.importCapture(two, "QA1AAA");
    alone.importCapture(heard, "QB2BBB");
    EXPECT_EQ(Dump(alone), together);
    EXPECT_EQ(alone.counts().receptions, archive().counts().receptions);
}

TEST_P(ArchiveConcurrencyTest, AKilledImportIsCompletedByTheNextWithNothingLostOrDoubled)
{
    const std::string capture = MakeCapture(place().dir(), "big.kss", 3, 12'000'000);
    const std::string location = place().location();
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Tells the parent after the first batch is in, then goes on until it is killed.
        try {
            Archive archive(location);
            bool told = false;
            archive.importCapture(capture, "QA1AAA", [&](std::uint64_t, std::uint64_t) {
                if (!told && ::write(ready[1], "x", 1) == 1)
                    told = true;
                return true;
            });
        } catch (...) {
        }
        ::_exit(0);
    }
    ::close(ready[1]);
    char byte = 0;
    ASSERT_EQ(::read(ready[0], &byte, 1), 1);
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    ::close(ready[0]);
    ASSERT_TRUE(WIFSIGNALED(status));
    const std::uint64_t framesBefore = archive().counts().frames;

    const archive::ImportResult again = archive().importCapture(capture, "QA1AAA");
    ArchiveLocation clean(GetParam());
    Archive once(clean.location());
    const archive::ImportResult whole = once.importCapture(capture, "QA1AAA");
    EXPECT_GT(framesBefore, 0u);
    EXPECT_LT(framesBefore, whole.newFrames);
    EXPECT_EQ(again.satelliteFrames, whole.satelliteFrames);
    EXPECT_EQ(framesBefore + again.newFrames, whole.newFrames);
    EXPECT_EQ(Dump(archive()), Dump(once));
    EXPECT_EQ(archive().counts().receptions, once.counts().receptions);
}

INSTANTIATE_TEST_SUITE_P(Backends, ArchiveConcurrencyTest,
    testing::Values(ArchiveBackendKind::Sqlite, ArchiveBackendKind::Postgres), BackendName);

// Stops and starts the test server that pg_virtualenv made (cluster "PGVERSION/regress").
int ControlServer(const std::string& action)
{
    const char* version = std::getenv("PGVERSION");
    const std::string command = "pg_ctlcluster " + std::string(version ? version : "15") + " regress " + action
        + (action == "stop" ? " -m immediate" : "") + " >/dev/null 2>&1";
    return std::system(command.c_str());
}

TEST(ArchiveServerStopped, AnImportFailsWithTheReasonAndTheNextOneCompletesIt)
{
    if (!ArchiveLocation::PostgresAvailable())
        GTEST_SKIP() << "no PostgreSQL test server (run under pg_virtualenv)";
    ArchiveLocation place(ArchiveBackendKind::Postgres);
    const std::string capture = MakeCapture(place.dir(), "big.kss", 4, 12'000'000);
    std::string error;
    {
        Archive archive(place.location());
        bool stopped = false;
        try {
            archive.importCapture(capture, "QA1AAA", [&](std::uint64_t, std::uint64_t) {
                if (!stopped)
                    stopped = ControlServer("stop") == 0;
                return true;
            });
        } catch (const ArchiveError& caught) {
            error = caught.what();
        }
        ASSERT_TRUE(stopped);
    }
    ASSERT_EQ(ControlServer("start"), 0);
    EXPECT_EQ(error.substr(0, ("archive '" + place.location() + "': ").size()), "archive '" + place.location() + "': ");
    EXPECT_NE(error.find("server"), std::string::npos) << error;

    Archive archive(place.location());
    const std::uint64_t before = archive.counts().frames;
    const archive::ImportResult again = archive.importCapture(capture, "QA1AAA");
    ArchiveLocation clean(ArchiveBackendKind::Postgres);
    Archive once(clean.location());
    const archive::ImportResult whole = once.importCapture(capture, "QA1AAA");
    EXPECT_GT(before, 0u);
    EXPECT_EQ(before + again.newFrames, whole.newFrames);
    EXPECT_EQ(archive.counts().receptions, once.counts().receptions);
}

} // namespace
} // namespace orvex::test
