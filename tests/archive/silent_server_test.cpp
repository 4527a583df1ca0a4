// A PostgreSQL server that never answers: one that takes the connection and keeps silent, and
// one that stops in the middle of a session. Every wait ends by itself, or at once when
// interrupted, with a message that names the server.
#include "tests/archive/archive_fixture.h"
#include "tests/cli/cli_run.h"

#include "tests/support/scoped_environment.h"
#include "tests/support/silent_server.h"
#include "tests/support/temp_dir.h"

#include <csignal>
#include <thread>

namespace orvex::test {
namespace {

using archive::Archive;
using archive::ArchiveError;

TEST(ArchiveSilentServer, ConnectingGivesUpAfterTheConnectTimeoutAndNamesTheServer)
{
    const SilentServer server;
    const ScopedEnvironment timeout("ORVEX_ARCHIVE_CONNECT_TIMEOUT", "0.3");
    struct Case
    {
        std::string uri;
        std::string seconds;
    };
    const std::vector<Case> cases = {
        // The first thing libpq sends (a request for TLS, or the startup packet) gets no answer.
        {"postgresql://station:S3cretPW@" + server.address() + "/archive", "0.3 s"},
        {"postgresql://station:S3cretPW@" + server.address() + "/archive?sslmode=disable", "0.3 s"},
        // The URI's own connect_timeout wins, with libpq's least of 2 s.
        {"postgresql://station@" + server.address() + "/archive?connect_timeout=1", "2 s"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.uri);
        EXPECT_EQ(OpenError(test.uri),
            "archive '" + archive::MaskPassword(test.uri) + "': the server " + server.address()
                + " did not answer within " + test.seconds);
    }
}

TEST(ArchiveSilentServer, AnInterruptEndsTheWaitAtOnce)
{
    const SilentServer server;
    // Far longer than the test may take.
    const ScopedEnvironment timeout("ORVEX_ARCHIVE_CONNECT_TIMEOUT", "3600");
    const std::string uri = "postgresql://station@" + server.address() + "/archive";
    auto interrupt = std::make_shared<archive::ArchiveInterrupt>();
    std::thread stopper([interrupt] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        interrupt->trigger();
    });
    const std::string error = OpenError(uri, archive::ArchiveAccess::Write, interrupt);
    stopper.join();
    EXPECT_EQ(error, "archive '" + uri + "': stopped while waiting for the server " + server.address());
    // Triggered before: nothing waits at all.
    EXPECT_EQ(OpenError(uri, archive::ArchiveAccess::Write, interrupt), error);
}

TEST(ArchiveSilentServer, TheCommandLineEndsWithTheMessage)
{
    const SilentServer server;
    const ScopedEnvironment timeout("ORVEX_ARCHIVE_CONNECT_TIMEOUT", "0.3");
    const std::string uri = "postgresql://station:S3cretPW@" + server.address() + "/archive";
    const std::string expected = "orvex-decode: archive 'postgresql://station:***@" + server.address()
        + "/archive': the server " + server.address() + " did not answer within 0.3 s\n";
    const TempDir dir;
    const std::string capture = dir.write("pass.kss", Timed(kPassStartMs, TrxPayload(1)));
    for (const std::vector<std::string>& args :
        std::vector<std::vector<std::string>>{{"--import", "--station", "QA1AAA", "--db", uri, capture},
            {"--csv", "trx", "--archive", "--db", uri}, {"--json", "--archive", "--db", uri}}) {
        SCOPED_TRACE(args[0]);
        const CliRun run = RunWith(args);
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, expected);
    }
}

// Stops the server's process for the one session on a database, and lets it go on at the end.
class StoppedSession
{
public:
    explicit StoppedSession(const std::string& database)
        : pid_(std::atoi(
            AskPostgresAdmin("SELECT pid FROM pg_stat_activity WHERE datname = '" + database + "'").value.c_str()))
    {
        stopped_ = pid_ > 0 && ::kill(pid_, SIGSTOP) == 0;
    }
    ~StoppedSession()
    {
        if (stopped_)
            ::kill(pid_, SIGCONT);
    }
    bool stopped() const { return stopped_; }

private:
    int pid_;
    bool stopped_ = false;
};

TEST(ArchiveServerSilentMidway, AStatementGivesUpAfterTheAnswerTimeoutOrAtAnInterrupt)
{
    if (!ArchiveLocation::PostgresAvailable())
        GTEST_SKIP() << "no PostgreSQL test server (run under pg_virtualenv)";
    for (const bool interrupted : {false, true}) {
        SCOPED_TRACE(interrupted ? "interrupted" : "timed out");
        ArchiveLocation place(ArchiveBackendKind::Postgres);
        Archive(place.location()).counts(); // the schema is made with the usual timeouts
        const ScopedEnvironment timeout("ORVEX_ARCHIVE_ANSWER_TIMEOUT", interrupted ? "3600" : "1");
        auto interrupt = std::make_shared<archive::ArchiveInterrupt>();
        Archive archive(place.location(), interrupt);
        const std::string database = place.location().substr(std::string("postgresql:///").size());
        const StoppedSession session(database);
        if (!session.stopped())
            GTEST_SKIP() << "cannot stop the server's process";
        std::thread stopper;
        if (interrupted) {
            stopper = std::thread([interrupt] {
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
                interrupt->trigger();
            });
        }
        std::string error;
        try {
            archive.counts();
        } catch (const ArchiveError& caught) {
            error = caught.what();
        }
        if (stopper.joinable())
            stopper.join();
        const std::string named = "archive '" + place.location() + "': ";
        EXPECT_EQ(error.substr(0, named.size()), named);
        const std::string why = interrupted ? "stopped while waiting for the server " : "the server ";
        EXPECT_EQ(error.substr(named.size(), why.size()), why) << error;
        if (!interrupted) {
            EXPECT_TRUE(error.ends_with(" did not answer within 1 s")) << error;
        }
        // The connection is closed: what comes next fails the same way, without waiting.
        try {
            archive.counts();
            ADD_FAILURE() << "read from a closed connection";
        } catch (const ArchiveError& again) {
            EXPECT_EQ(std::string(again.what()), error);
        }
    }
}

} // namespace
} // namespace orvex::test
