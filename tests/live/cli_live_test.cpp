// orvex-decode's live modes run as a user runs them: the frames printed as they arrive in the
// blocks the file decoding prints, the log where the user expects it, SIGTERM and SIGINT ending
// it with status 0, and a kill -9 at any moment leaving a log that loads.
#include "archive/archive.h"
#include "tests/live/byte_server.h"
#include "tests/live/live_test_support.h"
#include "tests/support/temp_dir.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTest>

#include <csignal>
#include <fstream>

using namespace orvex;
using namespace orvex::kiss;
using namespace orvex::test;

namespace {

// Upper limit for each wait on the program, not a delay: the waits return as soon as their
// condition holds.
constexpr int kWaitMs = 20000;

// The number makes each payload distinct, so a lost, repeated or reordered frame can be told from
// the right one.
std::string Numbered(int number)
{
    return SatelliteFrame("Hello from orbit, message " + std::to_string(number));
}

} // namespace

// Each private slot except init and cleanup is a test, run between a fresh init and a cleanup.
// ByteServer lives in this process and shares its event loop, so it accepts clients and plays its
// script only while a test waits in a QTRY macro; waitForStarted and waitForFinished do not run
// that loop.
class CliLiveTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void connectPrintsEachFrameAsItArrivesAndLogsToTheDocumentsFolder();
    void connectWithLogMinusLogsNothing();
    void followPrintsAppendedFramesAndEndsOnSigint();
    void killedAtAnyMomentLeavesALogThatLoads();
    void failedOutputEndsItWithStatusOne();
    void closedPipeEndsItQuietly();
    void connectArchivesEachFrameAndTheLogsImportAddsNothing();
    void aFailingArchiveGivesANoticeAndReceptionGoesOn();
    void followArchivesTheCaptureAsItGrows();

private:
    void start(const QStringList& arguments);
    // Adds what the program printed since the last look to out_; true once out_ holds text.
    bool printed(const char* text)
    {
        // Output is accumulated, since one read may end in the middle of the text looked for.
        out_ += program_->readAllStandardOutput();
        return out_.contains(text);
    }
    QString documents() const { return QString::fromStdString(dir_->file("home/Documents")); }
    QString defaultLog() const
    {
        // The UTC date is taken at the time of the call, so the path matches the program's log
        // only on the UTC day the log was named for.
        return documents() + "/ORVEX-" + QDateTime::currentDateTimeUtc().toString("yyyy-MM-dd") + ".kss";
    }

    std::unique_ptr<TempDir> dir_;
    std::unique_ptr<ByteServer> server_;
    std::unique_ptr<QProcess> program_;
    // What the program printed so far.
    QByteArray out_;
};

void CliLiveTest::init()
{
    dir_ = std::make_unique<TempDir>();
    // Only the home folder is made here; Documents inside it is left to the program.
    QVERIFY(QDir().mkpath(QString::fromStdString(dir_->file("home"))));
    server_ = std::make_unique<ByteServer>();
    QVERIFY(server_->listen());
    program_ = std::make_unique<QProcess>();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("HOME", QString::fromStdString(dir_->file("home")));
    environment.insert("XDG_CONFIG_HOME", QString::fromStdString(dir_->file("home/.config")));
    program_->setProcessEnvironment(environment);
    program_->setWorkingDirectory(QString::fromStdString(dir_->path()));
    out_.clear();
}

void CliLiveTest::cleanup()
{
    // The program is still running here when a check failed, since a failed check leaves the test
    // before it ends the program.
    if (program_->state() != QProcess::NotRunning) {
        program_->kill();
        program_->waitForFinished(kWaitMs);
    }
    // The process goes first, then the server it talks to, then the folder that holds its log.
    program_.reset();
    server_.reset();
    dir_.reset();
}

// Returns once the process exists, which may be before it has connected or printed anything; the
// tests wait for that themselves.
void CliLiveTest::start(const QStringList& arguments)
{
    program_->start(ORVEX_DECODE_PATH, arguments);
    QVERIFY(program_->waitForStarted(kWaitMs));
}

void CliLiveTest::connectPrintsEachFrameAsItArrivesAndLogsToTheDocumentsFolder()
{
    // The frame between the numbered ones is expected to be skipped: the second numbered one still
    // prints as Frame 2, and the log counts 2. The pause of 300 ms lets the first block print
    // while the count is still 1.
    server_->setScript(
        {{Bytes(FrameRecord(Numbered(1)) + FrameRecord(kOtherFrame)), 0}, {Bytes(FrameRecord(Numbered(2))), 300}});
    start({"--connect", QStringLiteral("127.0.0.1:%1").arg(server_->port())});
    QTRY_VERIFY_WITH_TIMEOUT(printed("\nFrame 2\n"), kWaitMs);
    // Sends SIGTERM on Unix. NormalExit with code 0 means the program handled it; dying of the
    // signal would give CrashExit.
    program_->terminate();
    QVERIFY(program_->waitForFinished(kWaitMs));
    QCOMPARE(program_->exitStatus(), QProcess::NormalExit);
    QCOMPARE(program_->exitCode(), 0);
    // The wait above ended on the heading of frame 2; the rest of its block may have arrived only
    // since then.
    out_ += program_->readAllStandardOutput();
    const QString err = program_->readAllStandardError();
    QVERIFY2(err.contains(QStringLiteral("orvex-decode: logging to %1\n").arg(defaultLog())), qPrintable(err));
    QVERIFY2(err.contains(QStringLiteral("orvex-decode: connected to 127.0.0.1:%1\n").arg(server_->port())),
        qPrintable(err));

    // The frames print as the file decoding prints the log; the count line is that of the first.
    QProcess decode;
    decode.start(ORVEX_DECODE_PATH, {defaultLog()});
    QVERIFY(decode.waitForFinished(kWaitMs));
    const QByteArray fromLog = decode.readAllStandardOutput();
    QVERIFY(fromLog.contains(" This file contains  2  frames\n"));
    QVERIFY(out_.startsWith(" AX.25 header: from ORVEX to CQ    \n This file contains  1  frame\n\nFrame 1\n"));
    QCOMPARE(out_.mid(out_.indexOf("\nFrame 1\n")), fromLog.mid(fromLog.indexOf("\nFrame 1\n")));
}

void CliLiveTest::connectWithLogMinusLogsNothing()
{
    server_->setScript({{Bytes(FrameRecord(Numbered(1))), 0}});
    start({"--connect", QStringLiteral("127.0.0.1:%1").arg(server_->port()), "--log", "-"});
    QTRY_VERIFY_WITH_TIMEOUT(printed("\nFrame 1\n"), kWaitMs);
    ::kill(static_cast<pid_t>(program_->processId()), SIGINT);
    QVERIFY(program_->waitForFinished(kWaitMs));
    QCOMPARE(program_->exitCode(), 0);
    // Without --log this path would hold the log, so the absent file and the absent notice
    // together show that "-" turned logging off.
    QVERIFY(!QFileInfo::exists(defaultLog()));
    QVERIFY(!program_->readAllStandardError().contains("logging to"));
}

void CliLiveTest::followPrintsAppendedFramesAndEndsOnSigint()
{
    // The file already holds a frame when the program starts, so Frame 1 covers existing content
    // and Frame 2 what is appended later.
    const std::string path = dir_->write("followed.kss", RawTimeRecord(1'765'000'000'000) + FrameRecord(Numbered(1)));
    const std::string db = dir_->file("station.sqlite");
    start({"--follow", QString::fromStdString(path), "--db", QString::fromStdString(db)});
    QTRY_VERIFY_WITH_TIMEOUT(printed("\nFrame 1\n"), kWaitMs);
    {
        // The inner scope closes the stream, which flushes the new records before the wait begins.
        std::ofstream file(path, std::ios::binary | std::ios::app);
        file << RawTimeRecord(1'765'000'001'000) << FrameRecord(Numbered(2));
    }
    QTRY_VERIFY_WITH_TIMEOUT(printed("\nFrame 2\n"), kWaitMs);
    QVERIFY(out_.contains("message 2"));
    ::kill(static_cast<pid_t>(program_->processId()), SIGINT);
    QVERIFY(program_->waitForFinished(kWaitMs));
    QCOMPARE(program_->exitStatus(), QProcess::NormalExit);
    QCOMPARE(program_->exitCode(), 0);
    // Without a call sign the frames are received, not archived, and that is said once.
    QCOMPARE(QString(program_->readAllStandardError()),
        QStringLiteral("orvex-decode: following %1\n"
                       "orvex-decode: no call sign: the frames are not archived; give --station or set it in the "
                       "window's Station settings\n")
            .arg(QString::fromStdString(path)));
    // --db was given, yet without a call sign the file is not even created.
    QVERIFY(!QFileInfo::exists(QString::fromStdString(db)));
}

// The modem streams numbered frames without a pause; the log is loaded after a SIGKILL.
void CliLiveTest::killedAtAnyMomentLeavesALogThatLoads()
{
    int next = 0;
    QTimer streamer;
    QObject::connect(&streamer, &QTimer::timeout, [&] {
        std::string burst;
        for (int i = 0; i < 50; ++i)
            burst += FrameRecord(Numbered(next++));
        server_->send(Bytes(burst));
    });
    const QString log = QString::fromStdString(dir_->file("killed.kss"));
    start({"--connect", QStringLiteral("127.0.0.1:%1").arg(server_->port()), "--log", log});
    // Bytes sent before the client is connected would reach nobody, and the log would then not
    // start with frame 0, as the loop at the end expects.
    QTRY_COMPARE_WITH_TIMEOUT(server_->connections(), 1, kWaitMs);
    streamer.start(1);
    // This wait also runs the event loop that fires the streamer; without it the log would not
    // grow.
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(log).size() > 500'000, kWaitMs);
    // SIGKILL cannot be caught, so the program gets no chance to flush or close the log. What
    // loads below had already been handed to the system.
    program_->kill();
    QVERIFY(program_->waitForFinished(kWaitMs));
    streamer.stop();

    ReadResult read;
    // The ignored tail is measured against a record made with next, whose number has at least as
    // many digits as that of any frame sent.
    const CaptureData logged = LoadLog(log, &read);
    // At most the record being written is missing.
    QVERIFY(read.ignoredTailBytes <= FrameRecord(Numbered(next)).size());
    // Keeps the loop from passing on an almost empty log: 500,000 bytes hold this many frames even
    // at 500 bytes each.
    QVERIFY(logged.frameCount > 1000);
    for (std::size_t i = 0; i < logged.frameCount; ++i) {
        QCOMPARE(logged.unescapedFrames[i], std::string_view(Numbered(static_cast<int>(i))));
        // Frame i pairs with time record i, so each logged frame has a time record of its own.
        QCOMPARE(logged.timeRecordOfFrame[i], i);
    }
}

void CliLiveTest::failedOutputEndsItWithStatusOne()
{
    server_->setScript({{Bytes(FrameRecord(Numbered(1))), 0}});
    // Writes to /dev/full fail with ENOSPC, whose text is the "No space left on device" expected
    // below. With the output redirected there is nothing for printed() to read, so the test waits
    // for the exit instead.
    program_->setStandardOutputFile("/dev/full");
    const QString log = QString::fromStdString(dir_->file("full.kss"));
    start({"--connect", QStringLiteral("127.0.0.1:%1").arg(server_->port()), "--log", log});
    // The server plays its script on this event loop.
    QTRY_COMPARE_WITH_TIMEOUT(program_->state(), QProcess::NotRunning, kWaitMs);
    QCOMPARE(program_->exitCode(), 1);
    QVERIFY(
        program_->readAllStandardError().endsWith("orvex-decode: cannot write the output: No space left on device\n"));
    // The frame that could not be printed is in the log.
    QCOMPARE(LoadLog(log).frameCount, std::size_t{1});
}

// The reader of the output went away (orvex-decode --connect ... | head): no message, status 1,
// and the log keeps what came.
void CliLiveTest::closedPipeEndsItQuietly()
{
    // The second frame comes 500 ms later so that head has gone by then and printing it meets a
    // closed pipe.
    server_->setScript({{Bytes(FrameRecord(Numbered(1))), 0}, {Bytes(FrameRecord(Numbered(2))), 500}});
    const QString log = QString::fromStdString(dir_->file("piped.kss"));
    // head takes the header, the count line and the empty line before "Frame 1", then goes.
    program_->start("/bin/bash",
        {"-c", "\"$0\" --connect \"$1\" --log \"$2\" | head -n 3 > /dev/null; echo \"status ${PIPESTATUS[0]}\"",
            ORVEX_DECODE_PATH, QStringLiteral("127.0.0.1:%1").arg(server_->port()), log});
    QTRY_COMPARE_WITH_TIMEOUT(program_->state(), QProcess::NotRunning, kWaitMs);
    // PIPESTATUS[0] is the status of orvex-decode, not that of head. A program killed by SIGPIPE
    // would show 141 here, 128 + 13.
    QCOMPARE(program_->readAllStandardOutput(), QByteArray("status 1\n"));
    QVERIFY(!program_->readAllStandardError().contains("cannot write"));
    // The second frame is in the log although printing it failed.
    QCOMPARE(LoadLog(log).frameCount, std::size_t{2});
}

// Runs on QCoreApplication, so no display is needed. The moc include needs only the class
// definition above it, so slots may be defined further down.
QTEST_GUILESS_MAIN(CliLiveTest)
#include "cli_live_test.moc"

void CliLiveTest::connectArchivesEachFrameAndTheLogsImportAddsNothing()
{
    server_->setScript({{Bytes(FrameRecord(Numbered(1)) + FrameRecord(kOtherFrame)), 0},
        {Bytes(FrameRecord(Numbered(2))), 300}});
    const QString log = QString::fromStdString(dir_->file("pass.kss"));
    const std::string db = dir_->file("station.sqlite");
    start({"--connect", QStringLiteral("127.0.0.1:%1").arg(server_->port()), "--log", log, "--db",
        QString::fromStdString(db), "--station", "QA1AAA"});
    QTRY_VERIFY_WITH_TIMEOUT(printed("\nFrame 2\n"), kWaitMs);
    program_->terminate();
    QVERIFY(program_->waitForFinished(kWaitMs));
    QCOMPARE(program_->exitCode(), 0);

    // Opened only after the program has ended, so the checks see the finished database.
    archive::Archive archive(db);
    // kOtherFrame is not archived, hence 2 for the 3 frames sent.
    QCOMPARE(archive.counts().frames, std::uint64_t{2});
    // Frames are asked for by number, counted from 1; the follow test passes 2 to get the appended
    // one.
    const std::vector<archive::Reception> receptions = archive.receptions(1);
    QCOMPARE(receptions.size(), std::size_t{1});
    QVERIFY(receptions[0].live);
    QCOMPARE(receptions[0].station, std::string("QA1AAA"));
    QCOMPARE(receptions[0].sourcePath, log.toStdString());
    QVERIFY(receptions[0].timeMs != archive::kNoTime);
    // The log holds the same receptions: importing it adds nothing.
    const archive::ImportResult imported = archive.importCapture(log.toStdString(), "QA1AAA");
    // satelliteFrames counts what the log holds, so 2 shows that the import did read the frames,
    // and 0 new receptions that each was already there for this station.
    QCOMPARE(imported.satelliteFrames, std::uint64_t{2});
    QCOMPARE(imported.newReceptions, std::uint64_t{0});
}

void CliLiveTest::aFailingArchiveGivesANoticeAndReceptionGoesOn()
{
    server_->setScript({{Bytes(FrameRecord(Numbered(1))), 0}, {Bytes(FrameRecord(Numbered(2))), 300}});
    const QString log = QString::fromStdString(dir_->file("pass.kss"));
    // A folder is no archive: every frame fails to go in.
    const QString db = QString::fromStdString(dir_->path());
    start({"--connect", QStringLiteral("127.0.0.1:%1").arg(server_->port()), "--log", log, "--db", db, "--station",
        "QA1AAA"});
    QTRY_VERIFY_WITH_TIMEOUT(printed("\nFrame 2\n"), kWaitMs);
    program_->terminate();
    QVERIFY(program_->waitForFinished(kWaitMs));
    // Trouble with the archive is only a notice: unlike output that cannot be written, it leaves
    // the status at 0.
    QCOMPARE(program_->exitCode(), 0);
    const QString err = program_->readAllStandardError();
    const QString notice = QStringLiteral("orvex-decode: cannot archive the received frames: archive '%1': unable to "
                                          "open database file; reception and the log go on, and importing the log "
                                          "later adds what is missing\n")
                               .arg(db);
    // Once, not once per frame.
    QCOMPARE(err.count(notice), 1);
    // Both frames are logged though neither was archived, which is what lets a later import add
    // them.
    QCOMPARE(LoadLog(log).frameCount, std::size_t{2});
}

void CliLiveTest::followArchivesTheCaptureAsItGrows()
{
    const std::string path = dir_->write("followed.kss", RawTimeRecord(1'765'000'000'000) + FrameRecord(Numbered(1)));
    const std::string db = dir_->file("station.sqlite");
    start({"--follow", QString::fromStdString(path), "--db", QString::fromStdString(db), "--station", "QB2BBB"});
    QTRY_VERIFY_WITH_TIMEOUT(printed("\nFrame 1\n"), kWaitMs);
    {
        std::ofstream file(path, std::ios::binary | std::ios::app);
        file << RawTimeRecord(1'765'000'001'000) << FrameRecord(Numbered(2));
    }
    QTRY_VERIFY_WITH_TIMEOUT(printed("\nFrame 2\n"), kWaitMs);
    ::kill(static_cast<pid_t>(program_->processId()), SIGINT);
    QVERIFY(program_->waitForFinished(kWaitMs));
    QCOMPARE(program_->exitCode(), 0);

    archive::Archive archive(db);
    QCOMPARE(archive.counts().frames, std::uint64_t{2});
    const std::vector<archive::Reception> second = archive.receptions(2);
    QCOMPARE(second.size(), std::size_t{1});
    QCOMPARE(second[0].station, std::string("QB2BBB"));
    // The time comes from the appended time record, one second after the first, not from the clock
    // when the frame was read.
    QCOMPARE(second[0].timeMs, std::int64_t{1'765'000'001'000});
    QCOMPARE(second[0].sourcePath, path);
    // A reception read from a growing file is not marked live, unlike those that arrive over
    // --connect.
    QVERIFY(!second[0].live);
}
