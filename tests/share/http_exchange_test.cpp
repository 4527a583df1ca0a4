// HttpExchange on its own against the scripted server on a loopback port: what becomes of a body
// longer than the limit.
#include "share/http_exchange.h"
#include "tests/share/telemetry_server.h"

#include <QNetworkRequest>
#include <QSignalSpy>
#include <QTest>

using namespace orvex::share;
using namespace orvex::test;
using namespace std::chrono_literals;

// Makes the enum a meta-type, so that the data table can hold it as a column and QFETCH can read
// it back.
Q_DECLARE_METATYPE(orvex::share::HttpExchange::BodyLimit)

class HttpExchangeTest : public QObject
{
    Q_OBJECT

private slots:
    void bodyLimit_data();
    void bodyLimit();
};

void HttpExchangeTest::bodyLimit_data()
{
    QTest::addColumn<HttpExchange::BodyLimit>("overLimit");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("tooLong");
    QTest::addColumn<QByteArray>("kept");

    // 36 bytes against the limit of 10 that bodyLimit() gives the exchange.
    const QByteArray longer = "0123456789abcdefghijklmnopqrstuvwxyz";
    QTest::newRow("keep a longer body: its first 10 bytes")
        << HttpExchange::BodyLimit::Keep << longer << false << QByteArray("0123456789");
    QTest::newRow("refuse a longer body: too long") << HttpExchange::BodyLimit::Refuse << longer << true << QByteArray();
    // The limit itself is allowed: a body of exactly 10 bytes comes through whole in both modes.
    QTest::newRow("keep a body of the limit: whole")
        << HttpExchange::BodyLimit::Keep << QByteArray("0123456789") << false << QByteArray("0123456789");
    QTest::newRow("refuse a body of the limit: whole")
        << HttpExchange::BodyLimit::Refuse << QByteArray("0123456789") << false << QByteArray("0123456789");
}

void HttpExchangeTest::bodyLimit()
{
    QFETCH(HttpExchange::BodyLimit, overLimit);
    QFETCH(QByteArray, body);
    QFETCH(bool, tooLong);
    QFETCH(QByteArray, kept);

    TelemetryServer server;
    QVERIFY(server.listen());
    TelemetryServer::Answer answer;
    answer.status = 200;
    answer.reason = "OK";
    answer.body = body;
    server.setScript({answer});

    HttpExchange exchange(5s, 10, overLimit);
    HttpReply reply;
    // The spy and the copying slot are both connected before get(), so the answer cannot come
    // before someone listens. The spy runs the event loop that the server on this thread needs
    // too; the lambda keeps a copy of the reply to check afterwards.
    QSignalSpy answered(&exchange, &HttpExchange::answered);
    connect(&exchange, &HttpExchange::answered, this, [&reply](const HttpReply& got) { reply = got; });
    exchange.get(QNetworkRequest(QUrl(QString::fromStdString(server.url()))));
    QVERIFY(answered.wait(10000));

    QCOMPARE(reply.failure, std::string());
    QCOMPARE(reply.tooLong, tooLong);
    // For a refused body the row's kept column means nothing, and neither status nor body is
    // checked.
    if (!tooLong) {
        QCOMPARE(reply.status, 200);
        QCOMPARE(reply.body, kept);
    }
    // A body over the limit must not make the exchange ask again.
    QCOMPARE(server.requests().size(), 1);
}

QTEST_GUILESS_MAIN(HttpExchangeTest)

#include "http_exchange_test.moc"
