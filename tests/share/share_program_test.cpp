// orvex-decode --share as the program itself: killed with SIGKILL in the middle of a run, sharing
// during live reception while the server is down and once it is back, and two stations sharing
// one PostgreSQL archive at the same time.
#include "archive/archive.h"
#include "archive/capture_scan.h"
#include "decode/telemetry_text.h"
#include "tests/cli/cli_run.h"
#include "tests/share/share_cli_support.h"
#include "tests/support/temp_dir.h"
#include "tools/capture_generator/capture_generator.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTest>

#include <csignal>
#include <fstream>

using namespace orvex;
using namespace orvex::test;
using Answer = TelemetryServer::Answer;

namespace {

constexpr int kWaitMs = 20000;
// A run that finds an attempt of a killed one waits out the attempt's lease first (30 s).
constexpr int kLeaseWaitMs = 60000;

void Append(const std::string& path, const std::string& bytes)
{
    std::ofstream file(path, std::ios::binary | std::ios::app);
    file << bytes;
}

quint16 ClosedPort()
{
    QTcpServer server;
    server.listen(QHostAddress::LocalHost);
    return server.serverPort();
}

// "SOURCE TIMESTAMP FRAME" of each timed satellite frame of a capture, by time: what sharing
// the capture's receptions must send.
QStringList Expected(const std::string& station, const std::string& path)
{
    std::vector<std::pair<std::int64_t, std::string>> frames;
    archive::ScanCapture(path, 0, [&frames](const archive::ScannedFrame& frame) {
        if (frame.timeMs != archive::kScanNoTime)
            frames.emplace_back(frame.timeMs, std::string(frame.bytes));
    });
    std::sort(frames.begin(), frames.end());
    QStringList posted;
    for (const auto& [time, bytes] : frames) {
        std::string iso;
        AppendIsoTime(time, iso);
        posted.append(QString::fromStdString(station + ' ' + iso + ' ' + FrameHex(bytes)));
    }
    return posted;
}

QStringList From(const QStringList& posted, const std::string& station)
{
    return posted.filter(QRegularExpression("^" + QRegularExpression::escape(QString::fromStdString(station)) + " "));
}

} // namespace

class ShareProgramTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void aKilledRunRepeatsOnlyTheFrameInFlightOnce();
    void liveReceptionSharesEachFrameAndWaitsOutTheServer();
    void twoStationsShareOnePostgresArchiveAtOnce();

private:
    QProcess& start(const std::vector<std::string>& arguments);

    std::unique_ptr<TempDir> dir_;
    std::unique_ptr<QProcess> program_;
};

void ShareProgramTest::init()
{
    dir_ = std::make_unique<TempDir>();
    program_ = std::make_unique<QProcess>();
    // Station settings of its own: none.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("HOME", QString::fromStdString(dir_->path()));
    environment.insert("XDG_CONFIG_HOME", QString::fromStdString(dir_->file("config")));
    environment.insert("XDG_DATA_HOME", QString::fromStdString(dir_->file("data")));
    program_->setProcessEnvironment(environment);
    program_->setWorkingDirectory(QString::fromStdString(dir_->path()));
}

void ShareProgramTest::cleanup()
{
    if (program_->state() != QProcess::NotRunning) {
        program_->kill();
        program_->waitForFinished(kWaitMs);
    }
    program_.reset();
    dir_.reset();
}

QProcess& ShareProgramTest::start(const std::vector<std::string>& arguments)
{
    QStringList list;
    for (const std::string& argument : arguments)
        list.append(QString::fromStdString(argument));
    program_->start(ORVEX_DECODE_PATH, list);
    return *program_;
}

// Killed while the server holds back the answer to frame 11: the frames answered before are
// never sent again, frame 11 once more (the server may have stored it), the rest once.
void ShareProgramTest::aKilledRunRepeatsOnlyTheFrameInFlightOnce()
{
    TelemetryServer server;
    QVERIFY(server.listen());
    QList<Answer> script(10, Answer{});
    script << Silent() << Answer{};
    server.setScript(script);
    const std::string db = dir_->file("archive.sqlite");
    const std::string path = dir_->write("year.kss", Beacons(30));

    QProcess& first = start(ShareArgs(db, server.url(), {path}));
    QTRY_COMPARE_WITH_TIMEOUT(server.requests().size(), 11, kWaitMs);
    first.kill();
    QVERIFY(first.waitForFinished(kWaitMs));
    QCOMPARE(first.exitStatus(), QProcess::CrashExit);
    {
        // On disk: ten sent, the eleventh attempted without an answer.
        archive::Archive archive(db);
        const archive::ShareKey key{server.url(), 99999, kStation};
        const auto pending = archive.pendingShares(key, std::nullopt, 100);
        QCOMPARE(pending.size(), std::size_t{20});
        QVERIFY(pending.front().attemptMs.has_value());
        QVERIFY(!pending.at(1).attemptMs.has_value());
    }

    QProcess& second = start(ShareArgs(db, server.url()));
    QVERIFY(second.waitForStarted(kWaitMs));
    QTRY_VERIFY_WITH_TIMEOUT(second.state() == QProcess::NotRunning, kLeaseWaitMs);
    QCOMPARE(second.exitCode(), 0);
    const QString err = second.readAllStandardError();
    QVERIFY2(QRegularExpression("^orvex-decode: the frame received 2026-12-13T09:51:42.000Z has an attempt without an "
                                "answer for up to \\d+ s more \\(another sender's, or a run's that stopped\\)\n"
                                "shared 20 frames, 0 refused, 0 left for later\n$")
                 .match(err)
                 .hasMatch(),
        qPrintable(err));
    QList<int> expected;
    for (int n = 1; n <= 30; ++n)
        expected << n << (n == 11 ? 11 : -1);
    expected.removeAll(-1);
    QCOMPARE(BeaconsPosted(server), expected);
}

// --follow --share with the server down: reception and printing go on, the frames wait, and
// once the server is there they go out oldest first, then each new one as it is archived.
void ShareProgramTest::liveReceptionSharesEachFrameAndWaitsOutTheServer()
{
    const quint16 port = ClosedPort();
    const std::string url = "http://127.0.0.1:" + std::to_string(port) + "/api/telemetry/";
    const std::string db = dir_->file("archive.sqlite");
    const std::string path = dir_->write("followed.kss", Beacons(2, 2, kFirstMs + 60'000));
    QProcess& program = start(ShareArgs(db, url, {"--follow", path}));
    QByteArray err;
    const auto errHas = [&](const QByteArray& text) { return (err += program.readAllStandardError()).contains(text); };
    QTRY_VERIFY2_WITH_TIMEOUT(errHas("orvex-decode: shared 0, 2 waiting, 0 refused\n"), err.constData(), kWaitMs);
    QTRY_VERIFY2_WITH_TIMEOUT(
        errHas("orvex-decode: cannot reach the server: connection refused; sending again in 1 s\n"), err.constData(),
        kWaitMs);

    // An older frame comes in while the server is down: it goes first.
    Append(path, Beacons(1, 1));
    QByteArray out;
    QTRY_VERIFY_WITH_TIMEOUT((out += program.readAllStandardOutput()).contains("\nFrame 3\n"), kWaitMs);
    TelemetryServer server;
    QVERIFY(server.listen(std::nullopt, port));
    QTRY_COMPARE_WITH_TIMEOUT(server.requests().size(), 3, 4 * kWaitMs);
    QCOMPARE(BeaconsPosted(server), (QList<int>{1, 2, 3}));

    Append(path, Beacons(1, 4, kFirstMs + 180'000));
    QTRY_COMPARE_WITH_TIMEOUT(server.requests().size(), 4, kWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(errHas("orvex-decode: shared 4, 0 waiting, 0 refused\n"), kWaitMs);
    program.terminate();
    QVERIFY(program.waitForFinished(kWaitMs));
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 0);
    QVERIFY((out += program.readAllStandardOutput()).contains("\nFrame 4\n"));
    QCOMPARE(BeaconsPosted(server), (QList<int>{1, 2, 3, 4}));
}

// Two stations heard the same passes, the second with its clock 1.5 s fast; both share from one
// server's archive at the same moment (one as the program, one in this process). Each sends its
// own receptions with its own times, once; a second run of either sends nothing.
void ShareProgramTest::twoStationsShareOnePostgresArchiveAtOnce()
{
    if (!ArchiveLocation::PostgresAvailable())
        QSKIP("no PostgreSQL test server (run under pg_virtualenv)");
    const ArchiveLocation place(ArchiveBackendKind::Postgres);
    kiss::GeneratorOptions options;
    options.passes = 1;
    const std::string first = dir_->write("a.kss", kiss::GenerateCapture(options));
    options.clockOffsetMs = 1500;
    options.missEvery = 3;
    const std::string second = dir_->write("b.kss", kiss::GenerateCapture(options));
    TelemetryServer server;
    QVERIFY(server.listen());

    std::vector<std::string> theirs = ShareArgs(place.location(), server.url(), {second});
    theirs[8] = "QB2BBB";
    QProcess& program = start(theirs);
    QVERIFY(program.waitForStarted(kWaitMs));
    const CliRun ours = RunWith(ShareArgs(place.location(), server.url(), {first}));
    QTRY_VERIFY_WITH_TIMEOUT(program.state() == QProcess::NotRunning, 4 * kWaitMs);
    QCOMPARE(ours.status, 0);
    QCOMPARE(program.exitCode(), 0);

    const QStringList posted = Posted(server);
    QCOMPARE(From(posted, kStation), Expected(kStation, first));
    QCOMPARE(From(posted, "QB2BBB"), Expected("QB2BBB", second));
    QCOMPARE(posted.size(), From(posted, kStation).size() + From(posted, "QB2BBB").size());

    QCOMPARE(RunWith(ShareArgs(place.location(), server.url())).err,
        std::string("shared 0 frames, 0 refused, 0 left for later\n"));
    start(theirs).waitForFinished(kWaitMs);
    QCOMPARE(server.requests().size(), posted.size());
}

QTEST_GUILESS_MAIN(ShareProgramTest)
#include "share_program_test.moc"
