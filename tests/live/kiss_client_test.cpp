// The client's waits between attempts and the state texts the window and the terminal show.
#include "live/kiss_client.h"
#include "live/live_session.h"
#include "tests/live/byte_server.h"

#include <QSignalSpy>
#include <QTest>

using namespace orvex;
using namespace orvex::test;
using namespace std::chrono_literals;

class KissClientTest : public QObject
{
    Q_OBJECT

private slots:
    void waitsTwiceAsLongAfterEachFailureUpToTheLongest();
    void waitsTheFirstDelayAgainAfterAConnectionThatBroughtBytes();
    void statusTexts_data();
    void statusTexts();
};

namespace {

// The server goes out of scope on return, which leaves a port that was free a moment ago and where
// nobody listens: connecting to it is refused. Returns 0 when listening failed.
quint16 ClosedPort()
{
    ByteServer server;
    if (!server.listen())
        return 0;
    return server.port();
}

// The third argument of disconnected is the wait before the next attempt. The first is the reason,
// and the second tells whether there had been a connection.
std::vector<std::chrono::milliseconds> Delays(const QSignalSpy& spy)
{
    std::vector<std::chrono::milliseconds> delays;
    for (const auto& arguments : spy)
        delays.push_back(arguments.at(2).value<std::chrono::milliseconds>());
    return delays;
}

} // namespace

void KissClientTest::waitsTwiceAsLongAfterEachFailureUpToTheLongest()
{
    live::KissClient client;
    // The wait starts at 10 ms and doubles to 20 and 40; the next step would be 80, which the
    // longest wait cuts to 50, where it stays.
    client.setRetryDelays(10ms, 50ms);
    QSignalSpy failures(&client, &live::KissClient::disconnected);
    client.start("127.0.0.1", ClosedPort());
    // More failures may arrive before the client is stopped, so the test asks for at least five
    // and compares the first five.
    QTRY_VERIFY_WITH_TIMEOUT(failures.count() >= 5, 20000);
    client.stop();
    const auto delays = Delays(failures);
    QCOMPARE(std::vector(delays.begin(), delays.begin() + 5),
        (std::vector<std::chrono::milliseconds>{10ms, 20ms, 40ms, 50ms, 50ms}));
    QCOMPARE(failures.at(0).at(0).toString(), QStringLiteral("connection refused"));
    QCOMPARE(failures.at(0).at(1).toBool(), false);
}

void KissClientTest::waitsTheFirstDelayAgainAfterAConnectionThatBroughtBytes()
{
    ByteServer server;
    QVERIFY(server.listen());
    // The length is given because the second byte is zero, where a plain C string would end. With
    // true the server closes the connection once the script is sent, so each attempt connects,
    // gets bytes and is dropped.
    server.setScript(Steps({QByteArray("\xC0\x00x\xC0", 4)}), true);
    live::KissClient client;
    // The longest wait is far above the first, so a wait that went on growing would not be hidden
    // by the limit.
    client.setRetryDelays(10ms, 1000ms);
    QSignalSpy failures(&client, &live::KissClient::disconnected);
    QSignalSpy received(&client, &live::KissClient::received);
    client.start("127.0.0.1", server.port());
    QTRY_VERIFY_WITH_TIMEOUT(failures.count() >= 3, 20000);
    client.stop();
    // Without the return to the first delay the third wait would be 40 ms.
    QCOMPARE(Delays(failures)[2], 10ms);
    QCOMPARE(failures.at(0).at(0).toString(), QStringLiteral("the modem closed the connection"));
    QCOMPARE(failures.at(0).at(1).toBool(), true);
    // Each of the three dropped connections delivered its bytes before the close was reported.
    QVERIFY(received.count() >= 3);
    // The client just listens; it sends the modem nothing.
    QCOMPARE(server.bytesFromClients(), qint64{0});
}

void KissClientTest::statusTexts_data()
{
    QTest::addColumn<live::LiveStatus>("status");
    QTest::addColumn<QString>("stateLine");
    QTest::addColumn<QString>("statusText");

    // One status is changed step by step, and each row keeps a copy of it as it was then. Fields
    // not set again carry over to the next row, so the order of the rows matters.
    live::LiveStatus status;
    status.source = "127.0.0.1:8001";
    // The source is set already, yet a stopped session does not show it.
    QTest::newRow("stopped") << status << "stopped"
                             << "stopped";
    status.phase = live::LivePhase::Connecting;
    QTest::newRow("connecting") << status << "connecting to 127.0.0.1:8001"
                                << "connecting to 127.0.0.1:8001";
    status.phase = live::LivePhase::Connected;
    // A fixed time in UTC gives the same text in every time zone, and its single digits check the
    // leading zeros.
    status.since = QDateTime(QDate(2026, 12, 14), QTime(3, 4, 5), Qt::UTC);
    // One frame checks the singular; the later rows with 12 and 0 check the plural.
    status.framesReceived = 1;
    QTest::newRow("connected") << status << "connected to 127.0.0.1:8001"
                               << "connected to 127.0.0.1:8001 since 03:04:05 UTC, 1 frame received";
    status.phase = live::LivePhase::Retrying;
    status.since = {};
    status.retryInSeconds = 2;
    status.framesReceived = 12;
    status.lastError = "the modem closed the connection";
    status.connectionLost = true;
    QTest::newRow("lost") << status << "connection lost: the modem closed the connection; retrying in 2 s"
                          << "connection lost: the modem closed the connection; retrying in 2 s, 12 frames received";
    status.lastError = "connection refused";
    // This flag picks the wording: a lost connection is reported without the address, a failed
    // attempt with it.
    status.connectionLost = false;
    status.retryInSeconds = 30;
    QTest::newRow("refused") << status << "cannot connect to 127.0.0.1:8001: connection refused; retrying in 30 s"
                             << "cannot connect to 127.0.0.1:8001: connection refused; retrying in 30 s, 12 frames "
                                "received";
    // A fresh status, so that no error or retry time from the rows above is left in it.
    live::LiveStatus following;
    following.phase = live::LivePhase::Following;
    following.source = "/tmp/a.kss";
    QTest::newRow("following") << following << "following /tmp/a.kss"
                               << "following /tmp/a.kss, 0 frames received";
}

void KissClientTest::statusTexts()
{
    QFETCH(live::LiveStatus, status);
    QFETCH(QString, stateLine);
    QFETCH(QString, statusText);
    // StateLine() gives the state alone; StatusText() adds the frame count and, when connected,
    // the time since.
    QCOMPARE(live::StateLine(status), stateLine);
    QCOMPARE(live::StatusText(status), statusText);
}

QTEST_GUILESS_MAIN(KissClientTest)
#include "kiss_client_test.moc"
