// Frames sent through a real sound-card modem (Dire Wolf, fed AFSK audio made by gen_packets):
// they arrive, are decoded and logged, and the log loads back with times of the test's clock.
// The client also waits for a modem that comes up late and comes back after it stops.
#include "decode/capture_data.h"
#include "live/live_session.h"
#include "tests/live/direwolf_modem.h"
#include "tests/live/live_test_support.h"
#include "tests/support/temp_dir.h"

#include <QTest>

using namespace orvex;
using namespace orvex::test;
using namespace std::chrono_literals;

namespace {

// Generous: the machine running the tests may be loaded.
constexpr int kWaitMs = 60000;
// Bounds both helpers below. StartOnFreePort may move to another port at each attempt, while
// StartOn asks for the same port each time with a second between, so it waits at least five
// seconds before giving up.
constexpr int kStartAttempts = 5;

// Wall-clock milliseconds since 1970, the unit RecordMilliseconds gives, so a logged time can be
// compared with it directly.
std::uint64_t Now()
{
    return static_cast<std::uint64_t>(QDateTime::currentMSecsSinceEpoch());
}

// Starts the modem on a free port, trying another one when the port was taken meanwhile.
quint16 StartOnFreePort(DirewolfModem& modem)
{
    for (int attempt = 0; attempt < kStartAttempts; ++attempt) {
        // A port of 0 uses up an attempt without starting the modem.
        const quint16 port = DirewolfModem::freePort();
        if (port != 0 && modem.start(port))
            return port;
    }
    // Port 0 stands for failure here; callers check it before they connect.
    return 0;
}

// Starts the modem on the port the client uses, waiting while the port is still taken.
bool StartOn(DirewolfModem& modem, quint16 port)
{
    for (int attempt = 0; attempt < kStartAttempts; ++attempt) {
        if (modem.start(port))
            return true;
        // qWait keeps the event loop running, so a client that is retrying goes on doing so during
        // the pause, which a plain sleep would prevent.
        QTest::qWait(1000);
    }
    return false;
}

} // namespace

class DirewolfTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void framesThroughARealModemAreShownLoggedAndLoadBack();
    void clientWaitsForTheModemAndComesBackAfterItStops();

private:
    std::unique_ptr<TempDir> dir_;
    std::unique_ptr<CaptureData> data_;
    // Built on *data_ and fills it, so it is declared after data_ and must go before it.
    std::unique_ptr<live::LiveSession> session_;
    QString folder_;
    QString logPath_;
};

void DirewolfTest::init()
{
    QString missing;
    // QSKIP returns from init at once, before any of the objects below exists.
    if (!DirewolfModem::available(&missing))
        QSKIP(qPrintable(missing));
    dir_ = std::make_unique<TempDir>();
    folder_ = QString::fromStdString(dir_->path());
    data_ = std::make_unique<CaptureData>();
    data_->startFolder = dir_->path();
    session_ = std::make_unique<live::LiveSession>(*data_);
    // Short delays, so the tests do not spend their time between two connection attempts.
    session_->setRetryDelays(100ms, 500ms);
    logPath_ = folder_ + "/log.kss";
}

void DirewolfTest::cleanup()
{
    // The session goes first because it works on the data and logs into the folder. Resetting a
    // pointer that is still empty does nothing.
    session_.reset();
    data_.reset();
    dir_.reset();
}

void DirewolfTest::framesThroughARealModemAreShownLoggedAndLoadBack()
{
    const QByteArray audio = DirewolfModem::packetAudio(
        folder_, {"QZ5XVR>CQ:Hello from orbit 1", "DL1ABC>APRS:!4800.00N/01100.00E-", "QZ5XVR>CQ:OBC,12,34,56"});
    QVERIFY(!audio.isEmpty());
    DirewolfModem modem(folder_);
    const quint16 port = StartOnFreePort(modem);
    QVERIFY2(port != 0, qPrintable(modem.log()));
    QString error;
    QVERIFY2(session_->connectToModem("127.0.0.1", port, logPath_, &error), qPrintable(error));
    // The audio is held back until the client is connected, so that a client is there when the
    // frames are decoded.
    QTRY_COMPARE_WITH_TIMEOUT(session_->status().phase, live::LivePhase::Connected, kWaitMs);

    // Together with the time taken after the third frame, this brackets the reception times that
    // the log must hold.
    const std::uint64_t before = Now();
    modem.play(audio);
    QTRY_VERIFY2_WITH_TIMEOUT(session_->status().framesReceived == 3, qPrintable(modem.log()), kWaitMs);
    const std::uint64_t after = Now();
    // Three frames are received but two are shown: the one from DL1ABC counts in framesReceived
    // only. Shown frame 1 is therefore the third packet.
    QCOMPARE(data_->frameCount, std::size_t{2});
    // gen_packets keeps each line's end in the information field.
    QCOMPARE(data_->PayloadText(0), std::string_view("Hello from orbit 1\n"));
    QCOMPARE(data_->PayloadText(1), std::string_view("OBC,12,34,56\n"));
    // An AX.25 frame starts with the destination address, six callsign characters and an SSID
    // byte, so the source callsign begins at byte 7.
    QCOMPARE(HexToCallsign(data_->unescapedFrames[0].substr(7), 6), std::string("QZ5XVR"));
    // Stopped before the modem, so the modem's end is not met as a lost connection, and before the
    // log is read back.
    session_->stop();
    modem.stop();

    ReadResult read;
    const CaptureData logged = LoadLog(logPath_, &read);
    QCOMPARE(read.ignoredTailBytes, std::uint64_t{0});
    QCOMPARE(logged.frameCount, std::size_t{2});
    // One time record more than there are frames shown: the frame that is not shown is logged with
    // its time as well. Times must therefore be looked up through timeRecordOfFrame, not by frame
    // number.
    QCOMPARE(logged.timeRecords.size(), std::size_t{3});
    for (std::size_t i = 0; i < logged.frameCount; ++i) {
        QCOMPARE(logged.escapedFrames[i], data_->escapedFrames[i]);
        const std::uint64_t time = RecordMilliseconds(logged.timeRecords[logged.timeRecordOfFrame[i]]);
        QVERIFY2(time >= before && time <= after, qPrintable(QString::number(time)));
    }
}

void DirewolfTest::clientWaitsForTheModemAndComesBackAfterItStops()
{
    const QByteArray first = DirewolfModem::packetAudio(folder_, {"QZ5XVR>CQ:Before the stop"});
    const QByteArray second = DirewolfModem::packetAudio(folder_, {"QZ5XVR>CQ:After the start"});
    QVERIFY(!first.isEmpty() && !second.isEmpty());
    // Nothing listens on this port yet, so loopback refuses the connection at once. The client is
    // told the port only once, which is why the modem is started with StartOn here and not on
    // whichever port is free.
    const quint16 port = DirewolfModem::freePort();
    QVERIFY(port != 0);

    QString error;
    QVERIFY2(session_->connectToModem("127.0.0.1", port, logPath_, &error), qPrintable(error));
    QTRY_COMPARE_WITH_TIMEOUT(session_->status().phase, live::LivePhase::Retrying, kWaitMs);
    QCOMPARE(session_->status().lastError, QStringLiteral("connection refused"));

    DirewolfModem modem(folder_);
    QVERIFY2(StartOn(modem, port), qPrintable(modem.log()));
    QTRY_COMPARE_WITH_TIMEOUT(session_->status().phase, live::LivePhase::Connected, kWaitMs);
    modem.play(first);
    QTRY_VERIFY2_WITH_TIMEOUT(data_->frameCount == 1, qPrintable(modem.log()), kWaitMs);

    modem.stop();
    // Leaving Connected has to be seen before the modem is started again, or the next wait for
    // Connected could be met by the old connection.
    QTRY_VERIFY_WITH_TIMEOUT(session_->status().phase != live::LivePhase::Connected, kWaitMs);
    QVERIFY(session_->status().connectionLost);

    QVERIFY2(StartOn(modem, port), qPrintable(modem.log()));
    QTRY_COMPARE_WITH_TIMEOUT(session_->status().phase, live::LivePhase::Connected, kWaitMs);
    modem.play(second);
    // The frame from before the stop stays, and the new one is added after it at index 1.
    QTRY_VERIFY2_WITH_TIMEOUT(data_->frameCount == 2, qPrintable(modem.log()), kWaitMs);
    QCOMPARE(data_->PayloadText(1), std::string_view("After the start\n"));
    session_->stop();
    // Both connections went into one log: coming back did not start it afresh.
    QCOMPARE(LoadLog(logPath_).frameCount, std::size_t{2});
}

QTEST_GUILESS_MAIN(DirewolfTest)
#include "direwolf_test.moc"
