// The pull from the SatNOGS DB against a stand-in on a loopback port, in both pagination shapes:
// what goes into the archive (merged with the station's own, as captures would be), what a second
// pull asks and adds, and what each answer does to the run. The pull's clock moves only when it
// waits, so no test waits for real seconds.
#include "archive/archive.h"
#include "share/archive_outbox.h"
#include "share/satnogs_pull.h"
#include "share/telemetry_form.h"
#include "tests/archive/archive_fixture.h"
#include "tests/share/fake_share_clock.h"
#include "tests/share/satnogs_db_server.h"
#include "tests/share/satnogs_db_shapes.h"
#include "tools/kiss_builder/kiss_builder.h"

#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QUrlQuery>

using namespace orvex;
using namespace orvex::share;
using namespace orvex::test;
using namespace std::chrono_literals;
using Answer = TelemetryServer::Answer;
using Shape = SatnogsDbServer::Shape;

Q_DECLARE_METATYPE(TelemetryServer::Answer)

namespace {

constexpr std::int64_t t0 = kPassStartMs;
constexpr std::uint32_t kNorad = 99999;
const QByteArray kToken = "0123456789abcdef0123456789abcdef01234567";
const std::string kMessage = "Hello from ORVEX! 73";

// A reception as a station heard it.
struct Heard
{
    std::string station;
    std::int64_t timeMs;
    std::string payload;
};

// The station's own, shared before and coming back; two more stations whose receptions overlap
// with it and each other: a beacon all heard, a message two heard within 10 s, beacons only one
// heard, and times with and without milliseconds.
const std::vector<Heard> kOwn{
    {"QA1AAA", t0, TrxPayload(1000)}, {"QA1AAA", t0 + 20000, kMessage}, {"QA1AAA", t0 + 40000, ObcPayload(1040)}};
const std::vector<Heard> kOthers{{"QB2BBB", t0 - 1500, TrxPayload(1000)}, {"QB2BBB", t0 + 26000, kMessage},
    {"QB2BBB", t0 + 600000 - 93, kMessage}, {"QB2BBB", t0 + 90000, TrxPayload(1090)},
    {"QC3CCC", t0 + 807, TrxPayload(1000)}, {"QC3CCC", t0 + 95000 - 93, ObcPayload(1095)},
    {"QC3CCC", t0 + 3600000 - 93, TrxPayload(1200)}};

// "2026-12-13T09:41:26.845000Z" as the DB writes it, "2026-12-13T09:41:26Z" on a whole second.
QString DbTimestamp(std::int64_t ms)
{
    std::string text = TimestampField(ms);
    if (ms % 1000 == 0)
        text.erase(19, 4);
    else
        text.insert(23, "000");
    return QString::fromStdString(text);
}

QJsonObject RowOf(const Heard& heard, bool lowerCase)
{
    const QByteArray hex = QByteArray::fromStdString(SatelliteFrame(heard.payload)).toHex();
    return SatnogsDbServer::Row(QString::fromLatin1(lowerCase ? hex : hex.toUpper()), DbTimestamp(heard.timeMs),
        QString::fromStdString(heard.station + "-GG66rl"));
}

// Every reception above, the own in upper-case hex and the others' in lower case; another
// satellite's row and a frame of another sender; two malformed rows.
QList<QJsonObject> NetworkRows()
{
    QList<QJsonObject> rows;
    for (const Heard& heard : kOwn)
        rows.append(RowOf(heard, false));
    for (const Heard& heard : kOthers)
        rows.append(RowOf(heard, true));
    QJsonObject otherSatellite = RowOf({"QB2BBB", t0 + 5000, TrxPayload(7)}, true);
    otherSatellite["norad_cat_id"] = 11111;
    rows.append(otherSatellite);
    const QByteArray notOurs = QByteArray::fromStdString(kiss::UiFrame("CQ", "QZ9ZZZ", "hello")).toHex();
    rows.append(SatnogsDbServer::Row(QString::fromLatin1(notOurs), DbTimestamp(t0 + 6000), "QB2BBB-GG66"));
    rows.append(SatnogsDbServer::Row("86A2XYZ", DbTimestamp(t0 + 7000), "QB2BBB-GG66"));
    rows.append(SatnogsDbServer::Row(QString::fromLatin1(QByteArray::fromStdString(SatelliteFrame("x")).toHex()),
        "2026-13-13T09:41:26Z", "QB2BBB-GG66"));
    return rows;
}

std::string CaptureOf(const std::vector<Heard>& heard, const std::string& station)
{
    std::string bytes;
    for (const Heard& reception : heard) {
        if (reception.station == station)
            bytes += Timed(reception.timeMs, reception.payload);
    }
    return bytes;
}

PullSettings Settings(const std::string& server)
{
    PullSettings settings;
    settings.server = server;
    settings.noradId = kNorad;
    settings.token = kToken.toStdString();
    return settings;
}

// One pull into an archive, with a clock that moves only when it waits.
struct Run
{
    explicit Run(archive::Archive& archive)
        : clock(t0 + 86400000)
        , pull(archive, &clock)
        , finished(&pull, &SatnogsPull::finished)
        , progress(&pull, &SatnogsPull::progress)
    {
        pull.setRandom([] { return 0.0; });
        pull.setRequestTimeout(2s);
    }

    // Runs the pull to its end; false when it did not end within a minute.
    bool go(const PullSettings& settings)
    {
        pull.start(settings);
        return finished.wait(60000);
    }

    FakeShareClock clock;
    SatnogsPull pull;
    QSignalSpy finished;
    QSignalSpy progress;
};

// The DB's stand-in, serving NetworkRows() to the token's holder once it listens, and a new SQLite
// archive to pull them into.
struct Network
{
    explicit Network(Shape shape, int pageSize = 25)
        : server(shape, pageSize)
    {
        server.setToken(kToken);
        server.setRows(NetworkRows());
    }

    SatnogsDbServer server;
    ArchiveLocation place{ArchiveBackendKind::Sqlite};
    archive::Archive archive{place.location()};
};

// A pull whose first answer is answer stops there, after that one request, for an answer that is
// no telemetry page: reason says why, with %1 the address it asked for.
void CheckStopsAtTheFirstAnswer(const Answer& answer, const QString& reason)
{
    TelemetryServer server;
    server.setScript({answer});
    QVERIFY(server.listen());
    ArchiveLocation place(ArchiveBackendKind::Sqlite);
    archive::Archive archive(place.location());
    Run run(archive);
    QVERIFY(run.go(Settings(server.url())));
    QCOMPARE(run.pull.summary().stop, PullStop::ServerAnswer);
    const QString asked = QString::fromStdString(server.url()) + "?satellite=99999";
    QCOMPARE(QString::fromStdString(run.pull.summary().reason), reason.arg(asked));
    QCOMPARE(server.requests().size(), 1);
}

QUrlQuery QueryOf(const TelemetryServer::Request& request)
{
    return QUrlQuery(QUrl(QString::fromLatin1(request.path)));
}

} // namespace

class SatnogsPullTest : public QObject
{
    Q_OBJECT

private slots:
    void pullsEveryPageMergedWithTheStationsOwn_data();
    void pullsEveryPageMergedWithTheStationsOwn();
    void aSecondPullAsksFromTwoDaysBeforeAndAddsNothing();
    void fromAndToAreSentInclusive();
    void waitsOutATooManyRequestsAndGoesOn();
    void backsOffAndGivesUpKeepingThePagesIn();
    void aSilentServerTimesOut();
    void aRefusedTokenStopsWithoutShowingIt();
    void stopsAtAnAnswerThatIsNoPage_data();
    void stopsAtAnAnswerThatIsNoPage();
    void aNextPageElsewhereOrTheSameIsNotFollowed_data();
    void aNextPageElsewhereOrTheSameIsNotFollowed();
    void cancelKeepsThePagesIn();
    void nothingIsAskedWithoutTheSettings();
};

void SatnogsPullTest::pullsEveryPageMergedWithTheStationsOwn_data()
{
    AddDbShapeRows();
}

void SatnogsPullTest::pullsEveryPageMergedWithTheStationsOwn()
{
    QFETCH(Shape, shape);
    Network db(shape, 4);
    QVERIFY(db.server.listen());
    db.archive.importCapture(db.place.dir().write("own.kss", CaptureOf(kOwn, "QA1AAA")), "QA1AAA");

    Run run(db.archive);
    QVERIFY(run.go(Settings(db.server.url())));
    const PullSummary& summary = run.pull.summary();
    QCOMPARE(summary.stop, PullStop::None);
    QCOMPARE(summary.reason, std::string());
    QCOMPARE(summary.frames, 10u);
    QCOMPARE(summary.newReceptions, 7u); // the station's own 3 were there
    QCOMPARE(summary.otherRows, 2u);
    QCOMPARE(summary.malformedRows, 2u);
    QCOMPARE(summary.pages, 4u); // 14 rows, 4 a page
    QCOMPARE(run.progress.size(), 4);
    QCOMPARE(PullEndLine(summary), std::string("SatNOGS DB: 10 frames, 7 new"));
    QCOMPARE(PullExitStatus(summary), 0);

    // Every request: the token, the satellite, no start on a first pull.
    QCOMPARE(db.server.requests().size(), 4);
    for (const auto& request : db.server.requests()) {
        QCOMPARE(request.method, QByteArray("GET"));
        QCOMPARE(request.headers.value("authorization"), "Token " + kToken);
        QCOMPARE(QueryOf(request).queryItemValue("satellite"), QString("99999"));
        QVERIFY(!QueryOf(request).hasQueryItem("start"));
    }

    // As the same receptions imported as captures give it.
    ArchiveLocation capturesPlace(ArchiveBackendKind::Sqlite);
    archive::Archive captures(capturesPlace.location());
    captures.importCapture(capturesPlace.dir().write("own.kss", CaptureOf(kOwn, "QA1AAA")), "QA1AAA");
    for (const std::string station : {"QB2BBB", "QC3CCC"})
        captures.importCapture(capturesPlace.dir().write(station + ".kss", CaptureOf(kOthers, station)), station);
    QCOMPARE(Dump(db.archive), Dump(captures));
    QCOMPARE(db.archive.counts().receptions, 10u);
    QCOMPARE(db.archive.newestPulled(db.server.url(), kNorad), std::optional<std::int64_t>(t0 + 3600000 - 93));

    // Nothing pulled is queued for sharing, not even under the station's own call sign.
    ArchiveOutbox outbox(db.archive);
    for (const std::string station : {"QA1AAA", "QB2BBB", "QC3CCC"}) {
        const ShareTarget target{db.server.url(), kNorad, station};
        QCOMPARE(outbox.Pending(target, std::nullopt, 100).size(), station == "QA1AAA" ? 3u : 0u);
    }
}

void SatnogsPullTest::aSecondPullAsksFromTwoDaysBeforeAndAddsNothing()
{
    Network db(Shape::PageNumbers);
    QVERIFY(db.server.listen());
    Run first(db.archive);
    QVERIFY(first.go(Settings(db.server.url())));
    QCOMPARE(first.pull.summary().newReceptions, 10u);
    const std::string before = Dump(db.archive);

    Run second(db.archive);
    QVERIFY(second.go(Settings(db.server.url())));
    QCOMPARE(second.pull.summary().stop, PullStop::None);
    QCOMPARE(second.pull.summary().frames, 10u);
    QCOMPARE(second.pull.summary().newReceptions, 0u);
    QCOMPARE(Dump(db.archive), before);
    QCOMPARE(db.archive.counts().receptions, 10u);
    const QUrlQuery query = QueryOf(db.server.requests().last());
    QCOMPARE(query.queryItemValue("start"), QString::fromStdString(TimestampField(t0 + 3600000 - 93 - kPullOverlapMs)));
    QVERIFY(!query.hasQueryItem("end"));
}

void SatnogsPullTest::fromAndToAreSentInclusive()
{
    Network db(Shape::Cursor);
    QVERIFY(db.server.listen());
    // A complete pull first: a range after it then leaves a gap, and does not move its start.
    Run whole(db.archive);
    PullSettings early = Settings(db.server.url());
    early.toMs = t0;
    QVERIFY(whole.go(early));
    QCOMPARE(whole.pull.summary().frames, 1u); // t0 - 1500; t0 is not in
    QCOMPARE(db.archive.newestPulled(db.server.url(), kNorad), std::optional<std::int64_t>(t0 - 1500));

    Run ranged(db.archive);
    PullSettings settings = Settings(db.server.url());
    settings.fromMs = t0 + 20000;
    settings.toMs = t0 + 95000 - 93;
    QVERIFY(ranged.go(settings));
    const QUrlQuery query = QueryOf(db.server.requests().last());
    QCOMPARE(query.queryItemValue("start"), QString("2026-12-13T09:42:02.093Z"));
    QCOMPARE(query.queryItemValue("end"), QString("2026-12-13T09:43:16.999Z"));
    QCOMPARE(ranged.pull.summary().frames, 4u); // the message twice, the OBC beacon, the TRX beacon of QB2BBB
    QCOMPARE(db.archive.newestPulled(db.server.url(), kNorad), std::optional<std::int64_t>(t0 - 1500));
}

void SatnogsPullTest::waitsOutATooManyRequestsAndGoesOn()
{
    Network db(Shape::PageNumbers, 4);
    Answer throttled = Reply(429, "Too Many Requests", R"({"detail":"Request was throttled."})");
    throttled.headers.append(std::pair<QByteArray, QByteArray>("Retry-After", "7"));
    db.server.answerRequest(2, throttled);
    db.server.answerRequest(3, Reply(429, "Too Many Requests"));
    QVERIFY(db.server.listen());
    Run run(db.archive);
    QSignalSpy waiting(&run.pull, &SatnogsPull::waiting);
    // What the archive holds as each page comes: the rows wait for a write until 5 s went by.
    QList<std::uint64_t> held;
    QObject::connect(&run.pull, &SatnogsPull::progress, &run.pull,
        [&](std::uint64_t, std::uint64_t) { held.append(db.archive.counts().receptions); });
    QVERIFY(run.go(Settings(db.server.url())));
    QCOMPARE(run.pull.summary().stop, PullStop::None);
    QCOMPARE(run.pull.summary().frames, 10u);
    QCOMPARE(held, (QList<std::uint64_t>{0, 7, 7, 7}));
    QCOMPARE(db.archive.counts().receptions, 10u);
    // Its Retry-After, then the back-off's first step when it gives none.
    QCOMPARE(run.clock.waits(), (std::vector<std::chrono::milliseconds>{7000ms, 1000ms}));
    QCOMPARE(waiting.at(0).at(0).toString(), QString("the server answered 429 Too Many Requests"));
    QCOMPARE(db.server.requests().size(), 6);
    QCOMPARE(db.server.requests()[1].path, db.server.requests()[2].path);
}

void SatnogsPullTest::backsOffAndGivesUpKeepingThePagesIn()
{
    Network db(Shape::PageNumbers, 4);
    for (int n = 2; n <= 20; ++n)
        db.server.answerRequest(n, Reply(503, "Service Unavailable", "<html>down</html>"));
    QVERIFY(db.server.listen());
    Run run(db.archive);
    run.pull.setRandom([] { return 0.5; });
    QVERIFY(run.go(Settings(db.server.url())));
    const PullSummary& summary = run.pull.summary();
    QCOMPARE(summary.stop, PullStop::Unreachable);
    QCOMPARE(PullExitStatus(summary), 1);
    QCOMPARE(summary.reason,
        std::string("stopped: no page after 8 tries (the last: the server answered 503 Service Unavailable); "
                    "the pages already in are kept"));
    // Doubling from 1 s, each an eighth shorter; 7 waits between 8 tries.
    QCOMPARE(run.clock.waits(),
        (std::vector<std::chrono::milliseconds>{875ms, 1750ms, 3500ms, 7000ms, 14000ms, 28000ms, 52500ms}));
    // The first page is in; the next pull starts where the last complete one did (none).
    QCOMPARE(summary.pages, 1u);
    QCOMPARE(db.archive.counts().receptions, summary.frames);
    QVERIFY(summary.frames > 0);
    QCOMPARE(db.archive.newestPulled(db.server.url(), kNorad), std::nullopt);
}

void SatnogsPullTest::aSilentServerTimesOut()
{
    Network db(Shape::Cursor);
    db.server.answerRequest(1, Silent());
    QVERIFY(db.server.listen());
    Run run(db.archive);
    run.pull.setRequestTimeout(200ms);
    QSignalSpy waiting(&run.pull, &SatnogsPull::waiting);
    QVERIFY(run.go(Settings(db.server.url())));
    QCOMPARE(run.pull.summary().stop, PullStop::None);
    QCOMPARE(run.pull.summary().frames, 10u);
    QCOMPARE(waiting.at(0).at(0).toString(), QString("no answer within 0.2 s"));
}

void SatnogsPullTest::aRefusedTokenStopsWithoutShowingIt()
{
    SatnogsDbServer server(Shape::PageNumbers);
    server.setToken("another-token");
    server.setRows(NetworkRows());
    QVERIFY(server.listen());
    ArchiveLocation place(ArchiveBackendKind::Sqlite);
    archive::Archive archive(place.location());
    Run run(archive);
    QVERIFY(run.go(Settings(server.url())));
    const PullSummary& summary = run.pull.summary();
    QCOMPARE(summary.stop, PullStop::TokenRefused);
    QCOMPARE(PullExitStatus(summary), 1);
    QCOMPARE(summary.reason,
        std::string("stopped: the server answered 401 Unauthorized: the API token was refused; check it on your "
                    "SatNOGS DB profile page"));
    QCOMPARE(server.requests().size(), 1);
    QCOMPARE(archive.counts().receptions, 0u);
}

void SatnogsPullTest::stopsAtAnAnswerThatIsNoPage_data()
{
    QTest::addColumn<Answer>("answer");
    QTest::addColumn<QString>("reason");
    // The server echoes the token: it must not show.
    QTest::newRow("bad_request") << Reply(
        400, "Bad Request", R"({"satellite":["bad"], "sent": "Token )" + kToken + "\"}")
                                 << "stopped: the server answered 400 Bad Request for %1: {\"satellite\":[\"bad\"], "
                                    "\"sent\": \"Token ***\"}";
    QTest::newRow("not_json") << Reply(200, "OK", "<html>a login page</html>")
                              << "stopped: the answer is not JSON (illegal value at byte 1) for %1: check the server "
                                 "address";
    QTest::newRow("no_list") << Reply(200, "OK", R"({"detail": "nothing"})")
                             << "stopped: the answer is neither a list of telemetry nor a page of results for %1: "
                                "check the server address";
    Answer redirect = Reply(302, "Found");
    redirect.location = "https://elsewhere.example/login";
    QTest::newRow("redirect") << redirect
                              << "stopped: the server answered 302 Found for %1, a redirect to "
                                 "https://elsewhere.example/login, which is not followed: check the server address";
    QTest::newRow("first_page_missing") << Reply(404, "Not Found", R"({"detail":"Not found."})")
                                        << "stopped: the server answered 404 Not Found for %1: "
                                           "{\"detail\":\"Not found.\"}";
}

void SatnogsPullTest::stopsAtAnAnswerThatIsNoPage()
{
    QFETCH(Answer, answer);
    QFETCH(QString, reason);
    CheckStopsAtTheFirstAnswer(answer, reason);
}

void SatnogsPullTest::aNextPageElsewhereOrTheSameIsNotFollowed_data()
{
    QTest::addColumn<QString>("next");
    QTest::addColumn<QString>("reason");
    QTest::newRow("another server") << "http://127.0.0.2:9/api/telemetry/?page=2"
                                    << "stopped: the next page is on another server "
                                       "(http://127.0.0.2:9/api/telemetry/?page=2), where the API token is not sent";
    QTest::newRow("the token in it") << "http://127.0.0.2:9/?key=" + QString::fromLatin1(kToken)
                                     << "stopped: the next page is on another server (http://127.0.0.2:9/?key=***), "
                                        "where the API token is not sent";
    QTest::newRow("the same page") << "?satellite=99999"
                                   << "stopped: the server gives %1 as its own next page";
}

void SatnogsPullTest::aNextPageElsewhereOrTheSameIsNotFollowed()
{
    QFETCH(QString, next);
    QFETCH(QString, reason);
    Answer page = Reply(200, "OK", "[]");
    page.headers.append(std::pair<QByteArray, QByteArray>("Link", "<" + next.toLatin1() + ">; rel=\"next\""));
    CheckStopsAtTheFirstAnswer(page, reason);
}

void SatnogsPullTest::cancelKeepsThePagesIn()
{
    Network db(Shape::PageNumbers, 4);
    db.server.answerRequest(3, Silent());
    QVERIFY(db.server.listen());
    Run run(db.archive);
    run.pull.setRequestTimeout(60s);
    QObject::connect(&run.pull, &SatnogsPull::progress, &run.pull, [&](std::uint64_t pages, std::uint64_t) {
        if (pages == 2)
            QTimer::singleShot(100, &run.pull, [&] { run.pull.cancel(); });
    });
    QVERIFY(run.go(Settings(db.server.url())));
    const PullSummary& summary = run.pull.summary();
    QCOMPARE(summary.stop, PullStop::Cancelled);
    QCOMPARE(summary.pages, 2u);
    QCOMPARE(db.archive.counts().receptions, summary.frames);
    QVERIFY(summary.frames >= 6);
    QCOMPARE(db.archive.newestPulled(db.server.url(), kNorad), std::nullopt);
}

void SatnogsPullTest::nothingIsAskedWithoutTheSettings()
{
    TelemetryServer server;
    QVERIFY(server.listen());
    ArchiveLocation place(ArchiveBackendKind::Sqlite);
    archive::Archive archive(place.location());
    const auto reasonOf = [&](PullSettings settings) {
        Run run(archive);
        run.go(settings);
        if (PullExitStatus(run.pull.summary()) != 2)
            return std::string("exit status ") + std::to_string(PullExitStatus(run.pull.summary()));
        return run.pull.summary().reason;
    };
    PullSettings noToken = Settings(server.url());
    noToken.token.clear();
    QVERIFY(reasonOf(noToken).starts_with("no SatNOGS DB API token: put it in "));
    PullSettings noNorad = Settings(server.url());
    noNorad.noradId = 0;
    QCOMPARE(reasonOf(noNorad), std::string("no NORAD ID: give --norad-id or set it in the window's Station settings"));
    PullSettings ftp = Settings("ftp://127.0.0.1/");
    QCOMPARE(reasonOf(ftp),
        std::string("the server address 'ftp://127.0.0.1/' is not an https:// or http:// address: give --server or "
                    "set it in the window's Station settings"));
    QCOMPARE(server.requests().size(), 0);
}

QTEST_GUILESS_MAIN(SatnogsPullTest)
#include "satnogs_pull_test.moc"
