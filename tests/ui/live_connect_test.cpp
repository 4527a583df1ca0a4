// Connecting to a modem's KISS port: a small server of bytes on a loopback port stands in for
// the modem.
#include "decode/capture_reader.h"
#include "tests/live/byte_server.h"
#include "tests/support/temp_dir.h"
#include "tests/ui/live_window_test.h"

#include "station/station_settings.h"
#include "ui/live/connect_dialog.h"

#include <QDir>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTest>

#include <random>

using namespace orvex;
using namespace orvex::test;

// Runs the main window against a ByteServer that plays a script of byte chunks as the modem, and
// checks what is displayed, logged, exported and reported. The helpers build the dialog's answer
// and start the session; the bytes then arrive while the event loop runs, so the tests poll with
// the QTRY macros instead of comparing at once. The peers range from a well-behaved one to one
// that is absent at first and ones that send garbage. The metatype declaration lets badPeers_data
// pass whole scripts to badPeers through QTest's data table.
Q_DECLARE_METATYPE(QList<orvex::test::ByteServer::Step>)

namespace {

// Logging follows from the path: Settings(port) leaves the path empty and so turns logging off,
// while a non-empty path turns it on.
ui::ConnectSettings Settings(quint16 port, const QString& logPath = {})
{
    ui::ConnectSettings settings;
    settings.host = QStringLiteral("127.0.0.1");
    settings.port = port;
    settings.logging = !logPath.isEmpty();
    settings.logPath = logPath;
    return settings;
}

void Connect(ProgramUnderTest& program, const ui::ConnectSettings& settings)
{
    // The answer has to be in place before the menu item is chosen, because the prompt answers
    // with it instead of waiting for a user.
    program.mainWindow().findChild<ui::ConnectPrompt*>()->setNextAnswer(settings);
    program.choose(QStringLiteral("Connecttomodem1"));
}

// A port on which nothing listens.
quint16 RefusedPort()
{
    // Listening without a port number lets the system pick a free one. The number is read while
    // the server still listens; its destructor then closes the port, so a later connection is
    // refused.
    QTcpServer server;
    server.listen(QHostAddress::LocalHost);
    return server.serverPort();
}

QByteArray RandomBytes(int count)
{
    // The fixed seed makes each run send the same bytes, since the standard defines the output of
    // mt19937. The "random bytes" row depends on this: another seed or count may end at a
    // different place in a record.
    std::mt19937 random(20261214);
    QByteArray bytes;
    for (int i = 0; i < count; ++i)
        bytes.append(static_cast<char>(random() & 0xFF));
    return bytes;
}

} // namespace

void TestLiveWindow::connectionShowsLogsAndSendsNothing()
{
    const TempDir dir;
    ByteServer server;
    QVERIFY(server.listen());
    // Three records are received but only two come from the satellite, so the status line counts 3
    // while the message is shown as frame 2, and the HEX file and the log read back below also
    // give 2.
    server.setScript(
        Steps({Bytes(SatelliteFrameRecord(kTrx)), Bytes(OtherFrameRecord()), Bytes(MessageRecord(2))}, 20));
    const QString log = ShownPath(dir.file("log.kss"));
    ProgramUnderTest program(dir.path());
    Connect(program, Settings(server.port(), log));

    QTRY_COMPARE_WITH_TIMEOUT(FrameShown(program), QStringLiteral("2: message 2"), kWaitMs);
    const QString source = QStringLiteral("127.0.0.1:%1").arg(server.port());
    // Polled on its own, so that the check does not depend on the status line changing at the same
    // moment as the frame.
    QTRY_VERIFY_WITH_TIMEOUT(StatusShown(program).endsWith(QStringLiteral(", 3 frames received")), kWaitMs);
    QVERIFY2(StatusShown(program).startsWith(QStringLiteral("connected to %1 since ").arg(source)),
        qPrintable(StatusShown(program)));
    const QStringList shown = program.display();
    QCOMPARE(shown.constFirst(), QStringLiteral("path: ") + log);
    QVERIFY(shown.contains(QStringLiteral("header:  AX.25 header: from ORVEX to CQ    ")));
    // Each frame has the reception time the window's logger gave it.
    QVERIFY2(
        shown.filter(QRegularExpression("^reception time:  RX date: \\d\\d/\\d\\d/\\d\\d \\d\\d:\\d\\d:\\d\\d UTC$"))
                .size()
            == 1,
        qPrintable(shown.join('\n')));

    program.choose(QStringLiteral("Stoplive1"));
    QCOMPARE(StatusShown(program), QStringLiteral("stopped receiving from %1, 3 frames received").arg(source));
    QVERIFY(!StopLiveEnabled(program));
    QCOMPARE(FrameShown(program), QStringLiteral("2: message 2"));

    program.choose(QStringLiteral("Writehexfile1"));
    const std::string hex = ReadFile(dir.file("log.HEX"));
    QCOMPARE(std::count(hex.begin(), hex.end(), '\n'), 2);
    CaptureData logged;
    ReadCaptureFile(dir.file("log.kss"), logged);
    QCOMPARE(logged.frameCount, std::size_t{2});
    // The script holds no time records, so the times found in the log were added on reception.
    QVERIFY(logged.Frame(0).hasTimeRecord && logged.Frame(1).hasTimeRecord);
    QCOMPARE(server.connections(), 1);
    // A KISS link carries data both ways; receiving must not write a single byte to the modem, nor
    // open a second connection.
    QCOMPARE(server.bytesFromClients(), qint64{0});
    QVERIFY(program.messages().recorded().isEmpty());
}

// Without a log the path box names the source; the export is named after the day.
void TestLiveWindow::connectionWithoutLogNamesTheSource()
{
    const TempDir dir;
    ByteServer server;
    QVERIFY(server.listen());
    server.setScript(Steps({Bytes(SatelliteFrameRecord(kTrx))}));
    ProgramUnderTest program(dir.path());
    Connect(program, Settings(server.port()));
    // The export entry is shown only once there is a satellite frame, so its appearance also marks
    // the arrival of the record.
    QTRY_VERIFY_WITH_TIMEOUT(program.display().contains(QStringLiteral("Write .HEX file")), kWaitMs);
    QCOMPARE(program.display().constFirst(), QStringLiteral("path: 127.0.0.1:%1 (not logged)").arg(server.port()));

    program.choose(QStringLiteral("Writehexfile1"));
    const QStringList exported = QDir(ShownPath(dir.path())).entryList({QStringLiteral("ORVEX-*.HEX")});
    QCOMPARE(exported.size(), 1);
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // With logging off no capture may turn up in the documents folder either. That folder lies in
    // the temporary home that main sets up, so the user's own captures cannot disturb the check.
    QCOMPARE(QDir(documents).entryList({QStringLiteral("*.kss")}), QStringList());
    QCOMPARE(server.bytesFromClients(), qint64{0});
}

// A modem that is not there yet: the window says so and tries again, then connects.
void TestLiveWindow::refusedConnectionRetriesWithoutBlocking()
{
    const TempDir dir;
    const quint16 port = RefusedPort();
    ProgramUnderTest program(dir.path());
    Connect(program, Settings(port));
    const QString source = QStringLiteral("127.0.0.1:%1").arg(port);
    QTRY_COMPARE_WITH_TIMEOUT(StatusShown(program),
        QStringLiteral("cannot connect to %1: connection refused; retrying in 1 s, 0 frames received").arg(source),
        kWaitMs);
    QVERIFY(StopLiveEnabled(program));
    QCOMPARE(program.display(),
        (QStringList{QStringLiteral("path: %1 (not logged)").arg(source), QStringLiteral("photograph"),
            QStringLiteral("frame count: 0")}));
    // The next attempt comes by itself, and waits twice as long after it fails.
    QTRY_VERIFY_WITH_TIMEOUT(StatusShown(program).contains(QStringLiteral("; retrying in 2 s")), kWaitMs);
    QVERIFY(program.messages().recorded().isEmpty());

    ByteServer server;
    // The script is set before the port opens, because the window's next attempt may connect as
    // soon as it does.
    server.setScript(Steps({Bytes(MessageRecord(1))}));
    QVERIFY(server.listen(port));
    // The pause between attempts grows from 1 s to 2 s and on, so the connection may come well
    // after the server is up; hence twice the usual wait.
    QTRY_COMPARE_WITH_TIMEOUT(FrameShown(program), QStringLiteral("1: message 1"), kWaitMs * 2);
    QVERIFY(StatusShown(program).startsWith(QStringLiteral("connected to %1 since ").arg(source)));

    program.choose(QStringLiteral("Stoplive1"));
    QVERIFY(!StopLiveEnabled(program));
    QCOMPARE(StatusShown(program), QStringLiteral("stopped receiving from %1, 1 frame received").arg(source));
}

void TestLiveWindow::badPeers_data()
{
    QTest::addColumn<QList<ByteServer::Step>>("steps");
    // An empty notice means that none may be shown. The %1 in a notice stands for the port, which
    // is known only when badPeers has started its server.
    QTest::addColumn<QString>("notice");

    const QByteArray last = Bytes(MessageRecord(7));
    // The random bytes end inside a record, which the next record's first byte closes.
    QTest::newRow("random bytes") << Steps({RandomBytes(200'000), last, last}) << QString();
    // 0xC0 is the KISS frame delimiter, so 70,000 bytes of 'x' run on without an end. The script
    // sends three of these, which gives the "3 times" in the notice, and message 7 must still get
    // through after them.
    const QByteArray endless = Bytes("\xC0\x00") + QByteArray(70'000, 'x') + Bytes("\xC0");
    QTest::newRow("records that never end")
        << Steps({endless, endless, endless, last}) << QStringLiteral("bytes from 127.0.0.1:%1 was dropped (3 times)");
    QList<ByteServer::Step> trickle;
    // Each byte gets a step of its own, so the record has to be put together across many small
    // arrivals.
    for (const char byte : last)
        trickle.append({QByteArray(1, byte), 5});
    QTest::newRow("one byte at a time") << trickle << QString();
}

// Whatever a peer sends, the window stays usable and shows the frame that comes after it.
void TestLiveWindow::badPeers()
{
    QFETCH(QList<ByteServer::Step>, steps);
    QFETCH(QString, notice);
    const TempDir dir;
    ByteServer server;
    QVERIFY(server.listen());
    server.setScript(steps);
    // A station whose frames are archived: no notice but the peer's own.
    station::StationSettings station;
    station.callSign = QStringLiteral("DL1ABC");
    station.archive = QString::fromStdString(dir.file("station.sqlite"));
    station::StoreStationSettings(station);
    ProgramUnderTest program(dir.path());
    Connect(program, Settings(server.port(), ShownPath(dir.file("log.kss"))));

    // The frame number is left open, because message 7 is sent twice after the random bytes and
    // once in the other rows.
    QTRY_VERIFY_WITH_TIMEOUT(FrameShown(program).endsWith(QStringLiteral(": message 7")), kWaitMs);
    if (notice.isEmpty()) {
        QCOMPARE(NoticeShown(program), QString());
    } else {
        QTRY_VERIFY2_WITH_TIMEOUT(
            NoticeShown(program).endsWith(notice.arg(server.port())), qPrintable(NoticeShown(program)), kWaitMs);
    }
    QVERIFY(program.messages().recorded().isEmpty());
    // Bad input must not make the window drop the connection and start again.
    QCOMPARE(server.connections(), 1);
    program.choose(QStringLiteral("Stoplive1"));
    // Takes the number before the colon, so "2: message 7" gives 2. Text that is no number gives
    // 0, which the next check catches.
    const auto framesShown = FrameShown(program).section(QLatin1Char(':'), 0, 0).toULongLong();
    QVERIFY(framesShown >= 1);
    CaptureData logged;
    // No bytes left over at the end means that the log closes on a whole record, whatever the peer
    // sent.
    QCOMPARE(ReadCaptureFile(dir.file("log.kss"), logged).ignoredTailBytes, std::uint64_t{0});
    QCOMPARE(logged.frameCount, std::size_t{framesShown});
}

// A log that cannot be opened stops nothing; one that fails later is a notice, not a box.
void TestLiveWindow::unwritableLogIsReportedAndKeepsTheSession()
{
    const TempDir dir;
    const std::string followed = dir.write("pass.kss", MessageRecord(1));
    ByteServer server;
    QVERIFY(server.listen());
    server.setScript(Steps({Bytes(MessageRecord(2))}));
    ProgramUnderTest program(dir.path());
    program.openDialog().setNextAnswer(ShownPath(followed));
    program.choose(QStringLiteral("Followcapture1"));

    // The folder does not exist, so opening the log fails before the running session is given up;
    // the record appended below still arrives as frame 2 of the followed file.
    Connect(program, Settings(server.port(), ShownPath(dir.file("no-such-folder/log.kss"))));
    QCOMPARE(program.messages().recorded().size(), 1);
    QVERIFY(program.messages().recorded().constFirst().startsWith(QStringLiteral("cannot open the log")));
    QVERIFY(StatusShown(program).startsWith(QStringLiteral("following ")));
    AppendFile(followed, MessageRecord(3));
    QTRY_COMPARE_WITH_TIMEOUT(FrameShown(program), QStringLiteral("2: message 3"), kWaitMs);

    // On Linux /dev/full can be opened but refuses each write as if the disk were full, so the
    // failure comes only after the session has begun. The frame number starts again at 1 because
    // the connection has replaced the followed capture.
    Connect(program, Settings(server.port(), QStringLiteral("/dev/full")));
    QTRY_COMPARE_WITH_TIMEOUT(FrameShown(program), QStringLiteral("1: message 2"), kWaitMs);
    QTRY_VERIFY2_WITH_TIMEOUT(NoticeShown(program).contains(QStringLiteral("cannot write the log '/dev/full'")),
        qPrintable(NoticeShown(program)), kWaitMs);
    QVERIFY(StatusShown(program).startsWith(QStringLiteral("connected to ")));
    QCOMPARE(program.messages().recorded().size(), 1);
}
