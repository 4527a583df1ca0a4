// A session against a small server of bytes on a loopback port: what a modem sends is shown
// and logged, the log reads back as shown, and bad peers neither stop it nor lose what was
// logged.
#include "live/live_session.h"
#include "tests/live/byte_server.h"
#include "tests/live/live_test_support.h"
#include "tests/support/temp_dir.h"

#include <QDir>
#include <QSignalSpy>
#include <QTest>

#include <random>

using namespace orvex;
using namespace orvex::kiss;
using namespace orvex::test;
using namespace std::chrono_literals;

// Lets QVariant hold the list, which addColumn and QFETCH need. The macro has to stand outside any
// namespace and before the first use of the type.
Q_DECLARE_METATYPE(QList<orvex::test::ByteServer::Step>)

namespace {

constexpr int kWaitMs = 20000;

// The fixed seed gives the same bytes on every run, so a failure can be repeated.
QByteArray RandomBytes(std::size_t count)
{
    std::mt19937 random(20261214);
    QByteArray bytes;
    for (std::size_t i = 0; i < count; ++i)
        bytes.append(static_cast<char>(random() & 0xFF));
    return bytes;
}

} // namespace

class LiveSessionTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void framesAreShownAndLoggedWithTheirReceptionTimes();
    void sourceTimeRecordsAreKeptWithoutASecondOne();
    void badPeers_data();
    void badPeers();
    void peerClosingMidRecordLosesNothingLogged();
    void sourceTimeBeforeADropStandsForNoFrameAfterIt();
    void connectsWhenTheModemComesUpAndAgainAfterADrop();
    void runsWithoutALog();
    void refusesALogThatCannotBeOpened();

private:
    void startSession();

    std::unique_ptr<TempDir> dir_;
    std::unique_ptr<ByteServer> server_;
    std::unique_ptr<CaptureData> data_;
    std::unique_ptr<live::LiveSession> session_;
    QString logPath_;
};

void LiveSessionTest::init()
{
    dir_ = std::make_unique<TempDir>();
    server_ = std::make_unique<ByteServer>();
    // The server listens before any session exists, because startSession asks it for its port.
    QVERIFY(server_->listen());
    data_ = std::make_unique<CaptureData>();
    data_->startFolder = dir_->path();
    session_ = std::make_unique<live::LiveSession>(*data_);
    session_->setRetryDelays(50ms, 200ms);
    logPath_ = QString::fromStdString(dir_->file("log.kss"));
}

void LiveSessionTest::cleanup()
{
    // The session goes first: it is connected to the server, fills the data and writes its log
    // into the folder.
    session_.reset();
    server_.reset();
    data_.reset();
    dir_.reset();
}

// Only begins connecting, so tests wait for the result afterwards. They set the server's script
// and their spies before calling this, so that nothing is sent or signalled too early. An empty
// logPath_ runs the session without a log.
void LiveSessionTest::startSession()
{
    QString error;
    QVERIFY2(session_->connectToModem("127.0.0.1", server_->port(), logPath_, &error), qPrintable(error));
}

void LiveSessionTest::framesAreShownAndLoggedWithTheirReceptionTimes()
{
    server_->setScript(Steps({Bytes(FrameRecord(kSatelliteFrame) + FrameRecord(kOtherFrame)),
                                 Bytes(FrameRecord(kSatelliteFrame + "\xC0\xDB"))},
        20));
    QSignalSpy added(session_.get(), &live::LiveSession::framesAdded);
    const auto before = static_cast<std::uint64_t>(QDateTime::currentMSecsSinceEpoch());
    startSession();
    // The first step brings a frame that is shown and one that is not, the second step another
    // that is shown: two shown, three received.
    QTRY_COMPARE_WITH_TIMEOUT(data_->frameCount, std::size_t{2}, kWaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(session_->status().framesReceived, std::size_t{3}, kWaitMs);
    QCOMPARE(session_->status().phase, live::LivePhase::Connected);
    QCOMPARE(added.last().at(0).value<std::size_t>(), std::size_t{2});
    // C0 and DB have a meaning of their own in KISS and travel inside a record as DB DC and DB DD.
    // The unescaped frame must hold the two original bytes again.
    QCOMPARE(data_->unescapedFrames[1], std::string_view(kSatelliteFrame + "\xC0\xDB"));
    QCOMPARE(data_->hexFilePath, dir_->file("log.HEX"));
    session_->stop();
    // Taken after stop, so the span covers everything the session could have logged.
    const auto after = static_cast<std::uint64_t>(QDateTime::currentMSecsSinceEpoch());

    const CaptureData logged = LoadLog(logPath_);
    QCOMPARE(logged.frameCount, std::size_t{2});
    // The frame that is not shown has a time record in the log too.
    QCOMPARE(logged.timeRecords.size(), std::size_t{3});
    for (std::size_t i = 0; i < logged.frameCount; ++i) {
        QCOMPARE(logged.escapedFrames[i], data_->escapedFrames[i]);
        // The log gives back the very time record shown live, not just one close to it.
        QCOMPARE(logged.timeRecords[logged.timeRecordOfFrame[i]], data_->timeRecords[data_->timeRecordOfFrame[i]]);
        const std::uint64_t time = RecordMilliseconds(logged.timeRecords[logged.timeRecordOfFrame[i]]);
        QVERIFY(time >= before && time <= after);
    }
    // The session only listens: it sends the modem nothing.
    QCOMPARE(server_->bytesFromClients(), qint64{0});
}

void LiveSessionTest::sourceTimeRecordsAreKeptWithoutASecondOne()
{
    // The second time is 192 above a multiple of 256, so its lowest byte is C0, the KISS frame
    // delimiter, and has to be escaped within a record. The first time is sent unescaped, so both
    // forms pass through.
    const std::string stream = RawTimeRecord(1'765'000'000'000) + FrameRecord(kSatelliteFrame)
        + EscapedTimeRecord(1'765'000'000'192) + FrameRecord(kOtherFrame);
    server_->setScript(Steps({Bytes(stream)}));
    startSession();
    QTRY_COMPARE_WITH_TIMEOUT(session_->status().framesReceived, std::size_t{2}, kWaitMs);
    session_->stop();
    // Comparing the bytes shows both that no reception time was added where the source gave one,
    // and that each record was logged in the form it arrived in.
    QCOMPARE(ReadFile(logPath_.toStdString()), stream);
}

void LiveSessionTest::badPeers_data()
{
    QTest::addColumn<QList<ByteServer::Step>>("steps");
    // Whether the session should report the bad input through its notice signal.
    QTest::addColumn<bool>("noticeExpected");

    const QByteArray good = Bytes(FrameRecord(kSatelliteFrame));
    // About one random byte in 256 is a C0, so 100,000 of them break into some 390 pieces. Three
    // good records follow, so that one may be lost to a piece left open without costing the last.
    QTest::newRow("random bytes") << Steps({RandomBytes(100'000), good, good, good}) << false;
    // The session must give up on the long run of x, report it, and find its place again at the
    // next C0 for the good record.
    QTest::newRow("record that never ends")
        << Steps({Bytes("\xC0\x00"), QByteArray(70'000, 'x'), Bytes("\xC0"), good}) << true;
    // One step for each byte, so the record has to be put together from many reads, its delimiters
    // apart from its content.
    QList<ByteServer::Step> trickle;
    for (const char byte : good)
        trickle.append({QByteArray(1, byte), 5});
    QTest::newRow("one byte at a time") << trickle << false;
}

// Whatever came before, the last frame arrives and the log loads as shown.
void LiveSessionTest::badPeers()
{
    QFETCH(QList<ByteServer::Step>, steps);
    QFETCH(bool, noticeExpected);
    server_->setScript(steps);
    QSignalSpy notices(session_.get(), &live::LiveSession::notice);
    startSession();
    // Random bytes can form frames of their own, so the test looks at the last frame and not at a
    // fixed count. The count is tested first because the index would wrap at 0.
    QTRY_VERIFY_WITH_TIMEOUT(
        data_->frameCount > 0 && data_->escapedFrames[data_->frameCount - 1] == kSatelliteFrame, kWaitMs);
    // Checked both ways: a notice where one is expected, and none where the input is merely odd or
    // slow.
    QCOMPARE(notices.isEmpty(), !noticeExpected);
    QCOMPARE(session_->status().phase, live::LivePhase::Connected);
    // Bad input must not make the session drop the connection and dial again.
    QCOMPARE(server_->connections(), 1);
    session_->stop();

    ReadResult read;
    const CaptureData logged = LoadLog(logPath_, &read);
    QCOMPARE(read.ignoredTailBytes, std::uint64_t{0});
    // The expected numbers are those shown live, since the random row does not fix them
    // beforehand.
    QCOMPARE(logged.frameCount, data_->frameCount);
    QCOMPARE(logged.timeRecords.size(), data_->timeRecords.size());
}

void LiveSessionTest::peerClosingMidRecordLosesNothingLogged()
{
    const std::string record = FrameRecord(kSatelliteFrame);
    // The second step is only the first 10 bytes of a record, and the connection closes after it.
    server_->setScript(Steps({Bytes(record), Bytes(record.substr(0, 10))}), true);
    QSignalSpy status(session_.get(), &live::LiveSession::statusChanged);
    startSession();
    // Each connection brings one whole frame and half of one.
    QTRY_VERIFY_WITH_TIMEOUT(server_->connections() >= 3 && data_->frameCount >= 2, kWaitMs);
    // This state lasts only until the next connection, so it is polled for, not checked once.
    QTRY_VERIFY_WITH_TIMEOUT(live::StateLine(session_->status()).startsWith("connection lost: "), kWaitMs);
    session_->stop();

    ReadResult read;
    const CaptureData logged = LoadLog(logPath_, &read);
    // The cut records never reached the log, not even the one pending when the session stopped.
    QCOMPARE(read.ignoredTailBytes, std::uint64_t{0});
    QCOMPARE(logged.frameCount, data_->frameCount);
    // Had a cut half been joined to the first bytes of the next connection, some frame here would
    // differ.
    for (std::size_t i = 0; i < logged.frameCount; ++i)
        QCOMPARE(logged.escapedFrames[i], std::string_view(kSatelliteFrame));
}

void LiveSessionTest::sourceTimeBeforeADropStandsForNoFrameAfterIt()
{
    // Five milliseconds after the start of 1970, which no reception time can be, so finding it on
    // a frame means it was carried over.
    constexpr std::uint64_t kSourceTime = 5;
    // The time record comes last, so the connection closes before any frame follows it. The next
    // frame arrives on a new connection and must get its own reception time.
    server_->setScript(Steps({Bytes(FrameRecord(kSatelliteFrame) + RawTimeRecord(kSourceTime))}), true);
    startSession();
    // The second frame is the first one to arrive after a drop.
    QTRY_VERIFY_WITH_TIMEOUT(data_->frameCount >= 2, kWaitMs);
    session_->stop();
    for (std::size_t i = 0; i < data_->frameCount; ++i) {
        // Checked before the value is used as an index on the next line.
        QVERIFY(data_->timeRecordOfFrame[i] != kNoTimeRecord);
        QVERIFY(RecordMilliseconds(data_->timeRecords[data_->timeRecordOfFrame[i]]) != kSourceTime);
    }
}

void LiveSessionTest::connectsWhenTheModemComesUpAndAgainAfterADrop()
{
    // Read while the server still listens, so that it can come back on the same port later.
    const quint16 port = server_->port();
    server_->close();
    QString error;
    QVERIFY(session_->connectToModem("127.0.0.1", port, logPath_, &error));
    // The delays set in init are below a second, yet the line says 1 s: the wait is shown in whole
    // seconds and not as 0.
    const QString refused
        = QStringLiteral("cannot connect to 127.0.0.1:%1: connection refused; retrying in 1 s").arg(port);
    QTRY_COMPARE_WITH_TIMEOUT(live::StateLine(session_->status()), refused, kWaitMs);

    // Set before listening, because the client may connect as soon as the port is open.
    server_->setScript(Steps({Bytes(FrameRecord(kSatelliteFrame))}));
    QVERIFY(server_->listen(port));
    QTRY_COMPARE_WITH_TIMEOUT(data_->frameCount, std::size_t{1}, kWaitMs);
    QCOMPARE(live::StateLine(session_->status()), QStringLiteral("connected to 127.0.0.1:%1").arg(port));
    QVERIFY(session_->status().since.isValid());

    // The server plays its script again for the new connection, so coming back shows as a second
    // copy of the frame.
    server_->dropClients();
    QTRY_COMPARE_WITH_TIMEOUT(data_->frameCount, std::size_t{2}, kWaitMs);
    // Attempts refused while the port was closed never reached the server and do not count.
    QCOMPARE(server_->connections(), 2);
}

void LiveSessionTest::runsWithoutALog()
{
    server_->setScript(Steps({Bytes(FrameRecord(kSatelliteFrame))}));
    logPath_.clear();
    startSession();
    QTRY_COMPARE_WITH_TIMEOUT(data_->frameCount, std::size_t{1}, kWaitMs);
    // The frame still has the reception time it would have been logged with.
    QCOMPARE(data_->timeRecords.size(), std::size_t{1});
    // No file at all: neither a log nor a HEX file is made.
    QCOMPARE(QDir(QString::fromStdString(dir_->path())).entryList(QDir::Files), QStringList{});
}

void LiveSessionTest::refusesALogThatCannotBeOpened()
{
    // A mark that must survive: the log is refused before the data shown is cleared.
    data_->frameCount = 7;
    QString error;
    // The folder "missing" does not exist and is not created for the log. The server is listening,
    // so the log is the only thing that can fail.
    const QString path = QString::fromStdString(dir_->file("missing/log.kss"));
    QVERIFY(!session_->connectToModem("127.0.0.1", server_->port(), path, &error));
    QCOMPARE(error, QStringLiteral("cannot open the log '%1': No such file or directory").arg(path));
    QVERIFY(!session_->isActive());
    QCOMPARE(data_->frameCount, std::size_t{7});
}

QTEST_GUILESS_MAIN(LiveSessionTest)
#include "live_session_test.moc"
