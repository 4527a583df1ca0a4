// The sender against a scripted server on a loopback port: what each answer does to the frames
// and to the run, the pace, the back-off, and what a crash or a second sender can and cannot do.
// The sender's clock moves only when it waits, so no test waits for real seconds.
#include "orvex/version.h"
#include "share/share_sender.h"
#include "share/telemetry_form.h"
#include "tests/share/fake_share_clock.h"
#include "tests/share/memory_outbox.h"
#include "tests/share/telemetry_server.h"
#include "tests/share/test_station.h"

#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <utility>

using namespace orvex;
using namespace orvex::share;
using namespace orvex::test;
using namespace std::chrono_literals;
using Answer = TelemetryServer::Answer;

// These types travel through QVariant in the data tables: addColumn, newRow and QFETCH need them
// known to the meta-type system, which has to happen at global scope and before their first use.
Q_DECLARE_METATYPE(QList<TelemetryServer::Answer>)
Q_DECLARE_METATYPE(TelemetryServer::Answer)
Q_DECLARE_METATYPE(MemoryOutbox::Shared)

namespace {

// 2026-12-13T09:41:42.000Z, when the runs start.
constexpr std::int64_t kStart = 1'797'154'902'000;

// The last byte carries the number and the other seven stay the same, so FramesPosted can tell
// from the posted hex which frame came. n has to fit in a byte, 0 to 255.
std::vector<std::uint8_t> Frame(int n)
{
    std::vector<std::uint8_t> frame{0x86, 0xA2, 0x40, 0x00, 0x0F, 0x03, 0xF0};
    frame.push_back(static_cast<std::uint8_t>(n));
    return frame;
}

// Adds frames 1 to count, received a minute apart before the start, the first the oldest.
void AddFrames(MemoryOutbox& outbox, int count, int first = 1)
{
    // Frame n is received 100 - n minutes before the start, so frame 1 is 99 minutes old,
    // 08:02:42, and frame 3 is 97 minutes old, 08:04:42. The expected texts below contain these
    // times. Numbers from 100 on would no longer lie before the start.
    for (int n = first; n < first + count; ++n)
        outbox.add(kStation, Frame(n), kStart - (100 - n) * 60'000);
}

// The frame numbers the server got, in order.
QList<int> FramesPosted(const TelemetryServer& server)
{
    // The server's log grows over all runs against it, so a test with two runs sees the frames of
    // both in one list. A frame that is tried again appears once for each try.
    QList<int> frames;
    for (const auto& request : server.requests()) {
        // Only the last two hex digits are read: a field ending in 0A is frame 10. A field shorter
        // than two digits makes substr throw, so this works only for requests that carry at least
        // one byte of frame.
        const std::string hex = FormField(request.body, "frame");
        frames.append(std::stoi(hex.substr(hex.size() - 2), nullptr, 16));
    }
    return frames;
}

// The system picks a free port, and the server closes it again when it goes out of scope on
// return. A connection to it is then refused at once instead of timing out.
quint16 ClosedPort()
{
    QTcpServer server;
    server.listen(QHostAddress::LocalHost);
    return server.serverPort();
}

// One sender with its clock and with spies that are connected before it starts, so no signal of
// the run is missed. Making a second Run over the same outbox stands for starting the program
// again: what the outbox recorded is all that carries over.
struct Run
{
    enum class Clock { Fake, System };

    // The fake clock starts at kStart in each Run, also in a second one over the same outbox. With
    // Clock::System the sender gets no clock of ours and goes by real time.
    explicit Run(MemoryOutbox& outbox, std::chrono::milliseconds timeout = 5s, Clock kind = Clock::Fake)
        : clock(kStart)
        , sender(outbox, kind == Clock::Fake ? &clock : nullptr)
        , finished(&sender, &ShareSender::finished)
        , waiting(&sender, &ShareSender::waiting)
    {
        // Zero jitter makes the waits exact, 1 s, 2 s, 4 s and so on, so tests can compare them to
        // the millisecond. The back-off test sets its own value afterwards.
        sender.setRandom([] { return 0.0; });
        sender.setRequestTimeout(timeout);
    }

    // Runs a batch to its end; false when it did not end within a minute.
    bool batch(const ShareSettings& settings)
    {
        // The spy's wait() sees only signals emitted after it is called. The run must therefore
        // finish from the event loop, not inside start(), or this would return false after a
        // minute. That minute is real time, whatever the sender's clock says.
        sender.start(settings, ShareSender::Mode::Batch);
        return finished.wait(60000);
    }

    // The lines as a QStringList, which QCOMPARE can print when they differ from the expected
    // ones.
    QStringList lines() const
    {
        QStringList lines;
        for (const std::string& line : SummaryLines(sender.summary()))
            lines.append(QString::fromStdString(line));
        return lines;
    }

    // The waits the sender reported, in order: the signal's first argument is the reason, the
    // second the delay. The short waits that keep the pace are not among them; those are in
    // clock.waits().
    std::vector<std::chrono::milliseconds> waitDelays() const
    {
        std::vector<std::chrono::milliseconds> delays;
        for (const auto& arguments : waiting)
            delays.push_back(arguments.at(1).value<std::chrono::milliseconds>());
        return delays;
    }

    // The order of these members matters. The sender gets a pointer to the clock and the spies
    // connect to the sender, so the clock is built first and destroyed last.
    FakeShareClock clock;
    ShareSender sender;
    QSignalSpy finished;
    QSignalSpy waiting;
};

} // namespace

// Qt Test calls initTestCase() before the other slots, then runs the tests in the order declared
// here. A slot ending in _data fills the table for the test of the same name, which then runs once
// per row.
class ShareSenderTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void answers_data();
    void answers();
    void postsTheFormWithEveryField();
    void recordsTheAttemptBeforeThePostAndTheAnswerAfter();
    void sendsOldestFirstAtMostTenASecond();
    void backsOffDoublingUpToAMinuteWithJitter();
    void aSecondRunSendsNothingAndARefusedFrameNeverGoesAgain();
    void aStoppedRunIsFinishedByALaterOne();
    void firstThreeRefusedStopTheRunAndStayPending();
    void refusalsBeforeAStoredFrameAreRefusalsForGood();
    void liveSharingStopsAtTheThirdRefusalOfItsFirstFrames();
    void receptionsAddedBehindTheRunAreSentToo();
    void aCrashRepeatsOnlyTheFrameWithoutAnAnswerOnce();
    void twoSendersOfOneStationSendEachFrameOnce();
    void sendsOnlyTheStationsTimedReceptions();
    void refusesFramesThatFailTheChecksWithoutSending();
    void sendsNothingWithoutTheSettings();
    void stopsWhenTheOutboxFails();
    void cancelKeepsTheFrameInFlightForLater();
    void cancelAfterAnswerRecordsTheFrameInFlight_data();
    void cancelAfterAnswerRecordsTheFrameInFlight();
    void continuousModeSendsFramesAsTheyComeAndAfterAnOutage();
    void httpsWithATrustedCertificate();
    void httpsRefusesAnUntrustedCertificate();

private:
    // Holds the certificate and key files and deletes them with the test object. The two members
    // below are filled from these files in initTestCase() and shared by the https tests.
    QTemporaryDir certificateDir_;
    QSslCertificate certificate_;
    QSslConfiguration serverTls_;
};

// Each row is a batch of two frames: what the server answers, whether anything listens, the
// request timeout, the frames posted and the summary. The values of a row must follow the order of
// the columns.
void ShareSenderTest::answers_data()
{
    QTest::addColumn<QList<Answer>>("script");
    QTest::addColumn<bool>("listening");
    QTest::addColumn<int>("timeoutMs");
    QTest::addColumn<QList<int>>("posted");
    QTest::addColumn<QStringList>("lines");

    const QString kept = "; the frames not sent are kept for later";
    // The last answer of a script repeats, so one 201 serves both frames. In the same way the row
    // "503 once, then 201" answers its three POSTs with 503, 201 and 201.
    QTest::newRow("201 stored") << QList<Answer>{Answer{}} << true << 5000 << QList<int>{1, 2}
                                << QStringList{"shared 2 frames, 0 refused, 0 left for later"};
    // Two refusals are fewer than the three that would stop the run, so at the batch's end both
    // count as refused for good, although the server stored nothing.
    QTest::newRow("400 refused with a reply")
        << QList<Answer>{Reply(400, "Bad Request", "{\"frame\": [\"Not a valid frame\"]}")} << true << 5000
        << QList<int>{1, 2}
        << QStringList{"shared 0 frames, 2 refused, 0 left for later",
               "first refused frame, received 2026-12-13T08:02:42.000Z: {\"frame\": [\"Not a valid frame\"]}"};
    QTest::newRow("503 once, then 201") << QList<Answer>{Reply(503, "Service Unavailable"), Answer{}} << true << 5000
                                        << QList<int>{1, 1, 2}
                                        << QStringList{"shared 2 frames, 0 refused, 0 left for later"};
    // One 403 ends the run without trying frame 2. Frame 1 does not count as refused: both frames
    // stay pending, hence 2 left for later.
    QTest::newRow("403 stops the run")
        << QList<Answer>{Reply(403, "Forbidden", "{\"detail\": \"Authentication credentials were not provided.\"}")}
        << true << 5000 << QList<int>{1}
        << QStringList{"stopped: the server answered 403 Forbidden ({\"detail\": \"Authentication credentials were "
                       "not provided.\"}): check the server address, the NORAD ID and the call sign"
                   + kept,
               "shared 0 frames, 0 refused, 2 left for later"};
    // The single POST shows that the sender neither goes to the new address nor tries the old one
    // again. The address from the answer is shown to the user, who has to correct the setting.
    QTest::newRow("redirect not followed")
        << QList<Answer>{Reply(301, "Moved Permanently", "", "https://db.example/api/telemetry/")} << true << 5000
        << QList<int>{1}
        << QStringList{"stopped: the server answered 301 Moved Permanently, a redirect to "
                       "https://db.example/api/telemetry/, which a POST does not follow: check the server address"
                   + kept,
               "shared 0 frames, 0 refused, 2 left for later"};
    // The server logs a request even when it never answers it, so the eight tries show as eight
    // posts of frame 1; frame 2 is never reached. The 300 ms timeout keeps the tries short and is
    // where the "0.3 s" in the text comes from.
    QTest::newRow("never answers") << QList<Answer>{Silent()} << true << 300 << QList<int>{1, 1, 1, 1, 1, 1, 1, 1}
                                   << QStringList{"stopped: no answer that stored a frame after 8 tries (the last: no "
                                                  "answer within 0.3 s)",
                                          "shared 0 frames, 0 refused, 2 left for later"};
    // A batch gives up after the same eight tries when there is no connection at all, but then
    // nothing reaches a server and the list of posts stays empty.
    QTest::newRow("connection refused")
        << QList<Answer>{} << false << 5000 << QList<int>{}
        << QStringList{"stopped: no answer that stored a frame after 8 tries (the last: cannot reach the server: "
                       "connection refused)",
               "shared 0 frames, 0 refused, 2 left for later"};
}

void ShareSenderTest::answers()
{
    QFETCH(QList<Answer>, script);
    QFETCH(bool, listening);
    QFETCH(int, timeoutMs);
    QFETCH(QList<int>, posted);
    QFETCH(QStringList, lines);

    TelemetryServer server;
    QVERIFY(server.listen());
    // In the row without a listener the server still runs, with plain 201 answers, so that an
    // unexpected POST would be logged. Because it already holds its own port, ClosedPort() cannot
    // return that one.
    server.setScript(script.isEmpty() ? QList<Answer>{Answer{}} : script);
    const std::string url = listening ? server.url() : "http://127.0.0.1:" + std::to_string(ClosedPort()) + "/api/";
    MemoryOutbox outbox;
    AddFrames(outbox, 2);
    Run run(outbox, std::chrono::milliseconds(timeoutMs));
    QVERIFY(run.batch(TestStationSettings(url)));
    QCOMPARE(FramesPosted(server), posted);
    QCOMPARE(run.lines(), lines);
    // In this table a row with one line is a run that reached its end, exit status 0; a "stopped"
    // or a "first refused frame" line adds a second, and the status is 1. Other tests show that a
    // second line alone does not always mean 1.
    QCOMPARE(ExitStatus(run.sender.summary()), lines.size() == 1 ? 0 : 1);
}

void ShareSenderTest::postsTheFormWithEveryField()
{
    TelemetryServer server;
    QVERIFY(server.listen());
    MemoryOutbox outbox;
    // The frame has a zero byte in the middle, so the test would notice a frame cut off there: all
    // five bytes must arrive as 86000FC0DB.
    outbox.add(kStation, {0x86, 0x00, 0x0F, 0xC0, 0xDB}, kStart);
    Run run(outbox);
    QVERIFY(run.batch(TestStationSettings(server.url())));

    QCOMPARE(server.requests().size(), 1);
    const TelemetryServer::Request& request = server.requests().front();
    QCOMPARE(request.method, QByteArray("POST"));
    QCOMPARE(request.path, QByteArray("/api/telemetry/"));
    QCOMPARE(request.headers.value("content-type"), QByteArray("application/x-www-form-urlencoded"));
    QCOMPARE(request.headers.value("user-agent"), QByteArray("orvex-decoder/" ORVEX_VERSION));
    // A list of pairs, not a map: the order of the fields is checked too, and a field sent twice
    // or one too many fails. South and west are written as a letter after the number, without a
    // minus sign.
    const std::vector<std::pair<std::string, std::string>> expected{{"noradID", "99999"}, {"source", "PY2XYZ"},
        {"timestamp", "2026-12-13T09:41:42.000Z"}, {"frame", "86000FC0DB"}, {"locator", "longLat"},
        {"latitude", "33.4489S"}, {"longitude", "70.6693W"}, {"version", "orvex-decoder " ORVEX_VERSION}};
    QVERIFY(FormFields(request.body) == expected);
    // Ties the sender to TelemetryFormBody: the body on the wire must be byte for byte what that
    // function returns for the same settings and reception.
    QCOMPARE(request.body.toStdString(),
        TelemetryFormBody(TestStationSettings(server.url()), {1, {0x86, 0x00, 0x0F, 0xC0, 0xDB}, kStart, {}}));
}

void ShareSenderTest::recordsTheAttemptBeforeThePostAndTheAnswerAfter()
{
    TelemetryServer server;
    QVERIFY(server.listen());
    // Frame 1 is stored, frame 2 refused, and frame 3 gets the last two answers. Because frame 1
    // was stored first, the 400 for frame 2 is a refusal for good right away.
    server.setScript({Answer{}, Reply(400, "Bad Request", "why"), Reply(503, "Service Unavailable"), Answer{}});
    MemoryOutbox outbox;
    AddFrames(outbox, 3);
    const ShareTarget target = TargetOf(TestStationSettings(server.url()));
    QStringList seenByServer;
    // The hook runs when a request has arrived but is not yet answered, so it sees the outbox as a
    // crash at that moment would leave it. The form carries no reception id, so the id is looked
    // up by the frame's bytes. Without an open attempt the time would be a large negative number.
    server.setOnRequest([&](const TelemetryServer::Request& request) {
        const std::string hex = FormField(request.body, "frame");
        const ReceptionId id = outbox.idOfFrame(Frame(std::stoi(hex.substr(hex.size() - 2), nullptr, 16)));
        const MemoryOutbox::Answer answer = outbox.answer(target, id);
        seenByServer.append(QStringLiteral("%1 pending %2 attempt %3")
                                .arg(id)
                                .arg(answer.state == MemoryOutbox::Shared::Pending)
                                .arg(answer.openAttemptAtMs.value_or(-1) - kStart));
    });
    Run run(outbox);
    QVERIFY(run.batch(TestStationSettings(server.url())));

    // Frame 3 first gets 503, then, after a wait of 1 s, 201.
    QCOMPARE(seenByServer,
        (QStringList{"1 pending 1 attempt 0", "2 pending 1 attempt 101", "3 pending 1 attempt 202",
            "3 pending 1 attempt 1202"}));
    // The clock stands still while a request is under way, so the time of sending equals the time
    // of the attempt: kStart for frame 1.
    QCOMPARE(outbox.answer(target, 1).state, MemoryOutbox::Shared::Sent);
    QCOMPARE(outbox.answer(target, 1).sentAtMs, kStart);
    QCOMPARE(outbox.answer(target, 2).state, MemoryOutbox::Shared::Refused);
    QCOMPARE(outbox.answer(target, 2).reply, std::string("why"));
    QCOMPARE(outbox.answer(target, 3).state, MemoryOutbox::Shared::Sent);
    QCOMPARE(outbox.answer(target, 3).attempts, 2);
    // An answer closes the attempt. One left open would look like another sender still at work,
    // and later runs would wait for it.
    for (ReceptionId id : {1, 2, 3})
        QVERIFY(!outbox.answer(target, id).openAttemptAtMs);
}

void ShareSenderTest::sendsOldestFirstAtMostTenASecond()
{
    TelemetryServer server;
    QVERIFY(server.listen());
    MemoryOutbox outbox;
    // Added newest first: the order of sending is the reception time's.
    for (int n = 25; n >= 1; --n)
        outbox.add(kStation, Frame(n), kStart - (100 - n) * 60'000);
    Run run(outbox);
    std::vector<std::int64_t> postedAt;
    server.setOnRequest([&](const TelemetryServer::Request&) { postedAt.push_back(run.clock.nowMs()); });
    QVERIFY(run.batch(TestStationSettings(server.url())));

    QList<int> oldestFirst;
    for (int n = 1; n <= 25; ++n)
        oldestFirst.append(n);
    QCOMPARE(FramesPosted(server), oldestFirst);
    // 25 frames have 24 gaps, and there is no wait before the first or after the last.
    QCOMPARE(run.clock.waits(), std::vector<std::chrono::milliseconds>(24, 101ms));
    // Compares each request with the tenth before it. Ten gaps of 101 ms are 1010 ms, just over
    // the second; with gaps of 100 ms the eleventh request would come at exactly 1000 ms and fail
    // this check.
    for (std::size_t i = 10; i < postedAt.size(); ++i)
        QVERIFY2(postedAt[i] - postedAt[i - 10] > 1000, "more than 10 requests within a second");
    // Keeping the pace is not reported as waiting; that signal is for waits that have a reason to
    // tell the user.
    QVERIFY(run.waiting.isEmpty());
}

void ShareSenderTest::backsOffDoublingUpToAMinuteWithJitter()
{
    const quint16 port = ClosedPort();
    for (const double random : {0.0, 0.5}) {
        MemoryOutbox outbox;
        AddFrames(outbox, 1);
        Run run(outbox);
        run.sender.setRandom([random] { return random; });
        // Continuous, because a batch stops after eight tries and nine waits are needed here.
        // Nothing listens on the port, so each try fails quickly, and the long waits pass on the
        // fake clock.
        run.sender.start(
            TestStationSettings("http://127.0.0.1:" + std::to_string(port) + "/"), ShareSender::Mode::Continuous);
        QTRY_VERIFY_WITH_TIMEOUT(run.waiting.count() >= 9, 20000);
        run.sender.cancel();
        const std::vector<std::chrono::milliseconds> delays = run.waitDelays();
        // The seventh wait would be 64 s and is capped at 60 s. A random value of 0.5 then takes
        // an eighth off each: 1000 becomes 875. The cap comes before the jitter: 60000 less an
        // eighth is 52500, whereas 64000 less an eighth would be 56000.
        const std::vector<std::chrono::milliseconds> expected = random == 0.0
            ? std::vector{1000ms, 2000ms, 4000ms, 8000ms, 16000ms, 32000ms, 60000ms, 60000ms, 60000ms}
            : std::vector{875ms, 1750ms, 3500ms, 7000ms, 14000ms, 28000ms, 52500ms, 52500ms, 52500ms};
        // More waits may have been reported before cancel(), so only the first nine are compared.
        QCOMPARE(std::vector(delays.begin(), delays.begin() + 9), expected);
        QCOMPARE(run.waiting.at(0).at(0).toString(), QStringLiteral("cannot reach the server: connection refused"));
    }

    // An answer that stores a frame starts the waits over.
    TelemetryServer server;
    QVERIFY(server.listen());
    // Frame 1 gets 503, 502 and 201, frame 2 gets 503 and 201. The third wait is 1 s again and not
    // 4 s, because frame 1 was stored in between.
    server.setScript(
        {Reply(503, "Service Unavailable"), Reply(502, "Bad Gateway"), Answer{}, Reply(503, ""), Answer{}});
    MemoryOutbox outbox;
    AddFrames(outbox, 2);
    Run run(outbox);
    QVERIFY(run.batch(TestStationSettings(server.url())));
    QCOMPARE(run.waitDelays(), (std::vector{1000ms, 2000ms, 1000ms}));
    QCOMPARE(run.waiting.at(1).at(0).toString(), QStringLiteral("the server answered 502 Bad Gateway"));
    QCOMPARE(FramesPosted(server), (QList<int>{1, 1, 1, 2, 2}));
}

void ShareSenderTest::aSecondRunSendsNothingAndARefusedFrameNeverGoesAgain()
{
    TelemetryServer server;
    QVERIFY(server.listen());
    // The repeating 201 would store anything sent later, so a frame sent again would show both in
    // the server's list and in the second run's count.
    server.setScript({Answer{}, Reply(400, "Bad Request", "no"), Answer{}});
    MemoryOutbox outbox;
    AddFrames(outbox, 3);
    {
        Run first(outbox);
        QVERIFY(first.batch(TestStationSettings(server.url())));
        QCOMPARE(first.lines().front(), QStringLiteral("shared 2 frames, 1 refused, 0 left for later"));
    }
    // A new sender that knows only the outbox: the refusal of frame 2 must have been recorded
    // there. An earlier run's refusal does not count against this one, so its exit status is 0.
    Run second(outbox);
    QVERIFY(second.batch(TestStationSettings(server.url())));
    QCOMPARE(FramesPosted(server), (QList<int>{1, 2, 3}));
    QCOMPARE(second.lines(), QStringList{"shared 0 frames, 0 refused, 0 left for later"});
    QCOMPARE(ExitStatus(second.sender.summary()), 0);
}

void ShareSenderTest::aStoppedRunIsFinishedByALaterOne()
{
    TelemetryServer server;
    QVERIFY(server.listen());
    server.setScript({Answer{}, Reply(403, "Forbidden")});
    MemoryOutbox outbox;
    AddFrames(outbox, 3);
    {
        Run stopped(outbox);
        QVERIFY(stopped.batch(TestStationSettings(server.url())));
        QCOMPARE(stopped.sender.summary().stop, StopKind::Settings);
        // Frame 2, which got the 403, and frame 3, which was never tried.
        QCOMPARE(stopped.sender.summary().leftForLater, std::size_t{2});
    }
    server.setScript({Answer{}});
    Run later(outbox);
    QVERIFY(later.batch(TestStationSettings(server.url())));
    // Both runs in one list: 1 and 2 from the stopped run, 2 and 3 from the later one. The stored
    // frame 1 is not repeated.
    QCOMPARE(FramesPosted(server), (QList<int>{1, 2, 2, 3}));
    QCOMPARE(later.lines(), QStringList{"shared 2 frames, 0 refused, 0 left for later"});
}

// A wrong NORAD ID gets every frame refused with 400: the run stops at the third, and the
// backlog, those three included, stays pending.
void ShareSenderTest::firstThreeRefusedStopTheRunAndStayPending()
{
    TelemetryServer server;
    QVERIFY(server.listen());
    server.setScript({Reply(400, "Bad Request", "{\"noradID\": [\"Unknown satellite\"]}")});
    MemoryOutbox outbox;
    AddFrames(outbox, 5);
    const ShareTarget target = TargetOf(TestStationSettings(server.url()));
    {
        Run stopped(outbox);
        QVERIFY(stopped.batch(TestStationSettings(server.url())));
        // Frames 4 and 5 are not even tried. The three refusals are taken back, so the summary
        // says 0 refused and 5 left.
        QCOMPARE(FramesPosted(server), (QList<int>{1, 2, 3}));
        QCOMPARE(stopped.sender.summary().stop, StopKind::Settings);
        QCOMPARE(stopped.lines(),
            (QStringList{"stopped: the server refused the first 3 frames and stored none (the last: the server "
                         "answered 400 Bad Request: {\"noradID\": [\"Unknown satellite\"]}): check the NORAD ID "
                         "(--norad-id, or the window's Station settings); the frames not sent are kept for later",
                "shared 0 frames, 0 refused, 5 left for later"}));
        QCOMPARE(ExitStatus(stopped.sender.summary()), 1);
    }
    // The attempts must be closed as well as the frames pending, or the next run would first have
    // to wait for them to expire.
    for (ReceptionId id : {1, 2, 3, 4, 5}) {
        QCOMPARE(outbox.answer(target, id).state, MemoryOutbox::Shared::Pending);
        QVERIFY(!outbox.answer(target, id).openAttemptAtMs);
    }
    // The same settings, once the server takes them, send the whole backlog.
    server.setScript({Answer{}});
    Run again(outbox);
    QVERIFY(again.batch(TestStationSettings(server.url())));
    QCOMPARE(FramesPosted(server), (QList<int>{1, 2, 3, 1, 2, 3, 4, 5}));
    QCOMPARE(again.lines(), QStringList{"shared 5 frames, 0 refused, 0 left for later"});
}

// Once the server stored a frame of the run, the settings are right: a 400 before it, and each
// after it, refuses that frame for good. So do fewer than three at a batch's end.
void ShareSenderTest::refusalsBeforeAStoredFrameAreRefusalsForGood()
{
    TelemetryServer server;
    QVERIFY(server.listen());
    // Frames 1 and 2 are refused while it is still open whether the settings are right, and frame
    // 3 decides it. Frames 4 to 6 are then three refusals in a row and do not stop the run,
    // because only the ones before the first stored frame count towards the limit.
    server.setScript({Reply(400, "Bad Request", "one"), Reply(400, "Bad Request", "two"), Answer{},
        Reply(400, "Bad Request", "four"), Reply(400, "Bad Request", "five"), Reply(400, "Bad Request", "six"),
        Answer{}});
    MemoryOutbox outbox;
    AddFrames(outbox, 7);
    Run run(outbox);
    QVERIFY(run.batch(TestStationSettings(server.url())));
    QCOMPARE(FramesPosted(server), (QList<int>{1, 2, 3, 4, 5, 6, 7}));
    QCOMPARE(run.lines(),
        (QStringList{"shared 2 frames, 5 refused, 0 left for later",
            "first refused frame, received 2026-12-13T08:02:42.000Z: one"}));
    const ShareTarget target = TargetOf(TestStationSettings(server.url()));
    for (ReceptionId id : {1, 2, 4, 5, 6})
        QCOMPARE(outbox.answer(target, id).state, MemoryOutbox::Shared::Refused);
    // A refusal that was held back keeps its own server reply, not that of the last one.
    QCOMPARE(outbox.answer(target, 2).reply, std::string("two"));
}

// Live reception shares frame by frame: the refusals count across the frames as they come.
void ShareSenderTest::liveSharingStopsAtTheThirdRefusalOfItsFirstFrames()
{
    TelemetryServer server;
    QVERIFY(server.listen());
    server.setScript({Reply(400, "Bad Request")});
    MemoryOutbox outbox;
    AddFrames(outbox, 1);
    Run run(outbox);
    run.sender.start(TestStationSettings(server.url()), ShareSender::Mode::Continuous);
    // The server counts a request when it arrives, before the sender has handled the answer. The
    // pause in the loop below gives it time for that, so the check for an unfinished run means
    // something.
    QTRY_COMPARE(server.requests().size(), 1);
    for (int n = 2; n <= 3; ++n) {
        QTest::qWait(50);
        QVERIFY(run.finished.isEmpty());
        AddFrames(outbox, 1, n);
        // The sender has run out of frames and is told of the new one. The count of refusals has
        // to survive this idle time, or three single frames would never reach the limit.
        run.sender.sendPending();
        QTRY_COMPARE(server.requests().size(), n);
    }
    // The third refusal ends even a continuous run, which otherwise goes on until it is cancelled.
    QTRY_COMPARE(run.finished.size(), 1);
    QCOMPARE(run.sender.summary().stop, StopKind::Settings);
    QCOMPARE(run.sender.summary().leftForLater, std::size_t{3});
    QCOMPARE(FramesPosted(server), (QList<int>{1, 2, 3}));
}

// The run looks for the next frame after the last one answered; an older one added meanwhile (an
// import of an old capture) is found when nothing is left after it.
void ShareSenderTest::receptionsAddedBehindTheRunAreSentToo()
{
    TelemetryServer server;
    QVERIFY(server.listen());
    MemoryOutbox outbox;
    // Three frames starting at number 2, so that number 1, the oldest, is free to be added later.
    AddFrames(outbox, 3, 2);
    server.setOnRequest([&](const TelemetryServer::Request&) {
        // The request is already in the log when the hook runs. Frame 1 is thus added while frame
        // 3 waits for its answer, when the run has already passed its reception time. Frame 4
        // still goes first, then the run looks back.
        if (server.requests().size() == 2)
            AddFrames(outbox, 1, 1);
    });
    Run run(outbox);
    QVERIFY(run.batch(TestStationSettings(server.url())));
    QCOMPARE(FramesPosted(server), (QList<int>{2, 3, 4, 1}));
    QCOMPARE(run.lines(), QStringList{"shared 4 frames, 0 refused, 0 left for later"});
}

// A kill -9 while frame 3 waits for its answer: what was on disk then is all the next run has.
void ShareSenderTest::aCrashRepeatsOnlyTheFrameWithoutAnAnswerOnce()
{
    TelemetryServer server;
    QVERIFY(server.listen());
    server.setScript({Answer{}, Answer{}, Silent(), Answer{}});
    MemoryOutbox outbox;
    AddFrames(outbox, 5);
    // A copy of the outbox, taken when the third request arrives. Ending the first sender may
    // still change the original, which a killed process could not do, so the next run works on the
    // copy.
    std::optional<MemoryOutbox> onDisk;
    server.setOnRequest([&](const TelemetryServer::Request&) {
        // Equality matters here: the next run's requests are numbers 4 to 6, and with >= they
        // would overwrite the outbox that run is using.
        if (server.requests().size() == 3)
            onDisk = outbox;
    });
    {
        Run crashed(outbox);
        crashed.sender.start(TestStationSettings(server.url()), ShareSender::Mode::Batch);
        QTRY_VERIFY(onDisk.has_value());
    }

    Run next(*onDisk);
    // A new Run starts at kStart again. Two seconds are added so that it starts after the open
    // attempt at 202 ms, as a real restart would.
    next.clock.advance(2s);
    QVERIFY(next.batch(TestStationSettings(server.url())));
    QCOMPARE(FramesPosted(server), (QList<int>{1, 2, 3, 3, 4, 5}));
    QCOMPARE(next.lines(), QStringList{"shared 3 frames, 0 refused, 0 left for later"});
    // It waited until the open attempt, made at 202 ms, could no longer be a live sender's.
    const ShareTarget target = TargetOf(TestStationSettings(server.url()));
    // The attempt expires 30 s after it was made, at 30202 ms. The run starts at 2000 ms and so
    // waits 28202 ms, which the message rounds up to 29 s. Only then does frame 3 go out again.
    QCOMPARE(onDisk->answer(target, 3).sentAtMs, kStart + 202 + 30000);
    QCOMPARE(next.waiting.size(), 1);
    QCOMPARE(next.waiting.front().at(0).toString(),
        QStringLiteral("the frame received 2026-12-13T08:04:42.000Z has an attempt without an answer for up to 29 s "
                       "more (another sender's, or a run's that stopped)"));

    // The repeated frame now has its answer, so a third run sends nothing and the server's count
    // stays at six.
    Run again(*onDisk);
    QVERIFY(again.batch(TestStationSettings(server.url())));
    QCOMPARE(server.requests().size(), 6);
}

void ShareSenderTest::twoSendersOfOneStationSendEachFrameOnce()
{
    TelemetryServer server;
    QVERIFY(server.listen());
    MemoryOutbox outbox;
    AddFrames(outbox, 10);
    // On the real clock: each must see the other's attempts open for as long as they really are.
    Run window(outbox, 1s, Run::Clock::System);
    Run commandLine(outbox, 1s, Run::Clock::System);
    // The lease has to be longer than the request timeout, here 3 s against 1 s. Otherwise one
    // sender could take an attempt for abandoned while the other's request is still under way, and
    // send the frame twice.
    window.sender.setAttemptLease(3s);
    commandLine.sender.setAttemptLease(3s);
    window.sender.start(TestStationSettings(server.url()), ShareSender::Mode::Batch);
    commandLine.sender.start(TestStationSettings(server.url()), ShareSender::Mode::Batch);
    QVERIFY(window.finished.wait(60000) || window.finished.count() == 1);
    // The second sender may finish while the first is being waited for. Its count is checked
    // first, because wait() would miss the signal that has already come and run for the full
    // minute.
    QVERIFY(commandLine.finished.count() == 1 || commandLine.finished.wait(60000));

    QList<int> posted = FramesPosted(server);
    // Which sender takes which frame is a matter of timing, so the list is sorted. A frame sent
    // twice would still show up as a duplicate.
    std::sort(posted.begin(), posted.end());
    QCOMPARE(posted, (QList<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
    // The split between the two is left open; only the sum is fixed.
    QCOMPARE(window.sender.summary().shared + commandLine.sender.summary().shared, std::size_t{10});
}

void ShareSenderTest::sendsOnlyTheStationsTimedReceptions()
{
    TelemetryServer server;
    QVERIFY(server.listen());
    MemoryOutbox outbox;
    AddFrames(outbox, 1);
    // Two receptions without a time are counted in the summary's second line. The other station's
    // reception below is not mentioned at all, and neither kind changes the exit status.
    outbox.add(kStation, Frame(2), std::nullopt);
    outbox.add(kStation, Frame(3), std::nullopt);
    outbox.add("DL1ABC", Frame(4), kStart);
    Run run(outbox);
    QVERIFY(run.batch(TestStationSettings(server.url())));
    QCOMPARE(FramesPosted(server), QList<int>{1});
    QCOMPARE(run.lines(),
        (QStringList{
            "shared 1 frame, 0 refused, 0 left for later", "2 receptions without a reception time were left out"}));
    QCOMPARE(ExitStatus(run.sender.summary()), 0);
}

void ShareSenderTest::refusesFramesThatFailTheChecksWithoutSending()
{
    TelemetryServer server;
    QVERIFY(server.listen());
    MemoryOutbox outbox;
    // Added first, so its id is 1, but received a second before the start and thus after frame 1,
    // which is 99 minutes old. Frame 1 is sent first.
    outbox.add(kStation, {}, kStart - 1000);
    AddFrames(outbox, 1);
    Run run(outbox);
    QVERIFY(run.batch(TestStationSettings(server.url())));
    // The empty frame is refused without a request, and the refusal is recorded in the outbox like
    // one from the server, so later runs do not meet it again.
    QCOMPARE(FramesPosted(server), QList<int>{1});
    QCOMPARE(run.lines(),
        (QStringList{"shared 1 frame, 1 refused, 0 left for later",
            "first refused frame, received 2026-12-13T09:41:41.000Z: not sent: the frame is empty"}));
    QCOMPARE(outbox.answer(TargetOf(TestStationSettings(server.url())), 1).state, MemoryOutbox::Shared::Refused);
}

void ShareSenderTest::sendsNothingWithoutTheSettings()
{
    TelemetryServer server;
    QVERIFY(server.listen());
    MemoryOutbox outbox;
    AddFrames(outbox, 2);
    ShareSettings settings = TestStationSettings(server.url());
    // A missing setting is found before any request. The run still ends through finished, so the
    // caller handles it like any other stop.
    settings.noradId.reset();
    Run run(outbox);
    QVERIFY(run.batch(settings));
    QCOMPARE(server.requests().size(), 0);
    QCOMPARE(run.sender.summary().stop, StopKind::Settings);
    QCOMPARE(run.lines().front(),
        QStringLiteral("stopped: no NORAD ID: give --norad-id or set it in the window's Station settings"));
}

void ShareSenderTest::stopsWhenTheOutboxFails()
{
    TelemetryServer server;
    QVERIFY(server.listen());
    {
        MemoryOutbox outbox;
        AddFrames(outbox, 2);
        // The attempt has to be on record before the POST. If that fails nothing may be sent,
        // since a crash would then leave no trace of the request.
        outbox.failFrom("RecordAttempt");
        Run run(outbox);
        QVERIFY(run.batch(TestStationSettings(server.url())));
        QCOMPARE(server.requests().size(), 0);
        QCOMPARE(run.lines(),
            (QStringList{"stopped: cannot write the archive: No space left on device",
                "shared 0 frames, 0 refused, 2 left for later"}));
    }
    MemoryOutbox outbox;
    AddFrames(outbox, 2);
    // The failure is switched on only once the first request has arrived, so its attempt was still
    // recorded. The server has the frame but the outbox cannot say so, and the run stops before it
    // sends more frames in this state.
    server.setOnRequest([&](const TelemetryServer::Request&) { outbox.failFrom("RecordAnswer"); });
    Run run(outbox);
    QVERIFY(run.batch(TestStationSettings(server.url())));
    QCOMPARE(server.requests().size(), 1);
    QCOMPARE(run.sender.summary().stop, StopKind::Outbox);
    QCOMPARE(run.lines().front(),
        QStringLiteral("stopped: the server stored the frame received 2026-12-13T08:02:42.000Z, but its answer "
                       "could not be recorded, so the next run may send it once more: cannot write the archive: No "
                       "space left on device"));
    QCOMPARE(ExitStatus(run.sender.summary()), 1);
}

void ShareSenderTest::cancelKeepsTheFrameInFlightForLater()
{
    TelemetryServer server;
    QVERIFY(server.listen());
    server.setScript({Silent()});
    MemoryOutbox outbox;
    AddFrames(outbox, 2);
    Run run(outbox);
    run.sender.start(TestStationSettings(server.url()), ShareSender::Mode::Batch);
    QTRY_COMPARE(server.requests().size(), 1);
    run.sender.cancel();
    // cancel() emits finished before it returns, so the test checks the count without running the
    // event loop.
    QCOMPARE(run.finished.count(), 1);
    QCOMPARE(run.lines(),
        (QStringList{"stopped: cancelled; the frames not sent are kept for later",
            "shared 0 frames, 0 refused, 2 left for later"}));
    const MemoryOutbox::Answer answer = outbox.answer(TargetOf(TestStationSettings(server.url())), 1);
    QCOMPARE(answer.state, MemoryOutbox::Shared::Pending);
    // The cancelled attempt is closed, so a later run can send the frame without waiting for the
    // lease to end.
    QVERIFY(!answer.openAttemptAtMs);
    QVERIFY(!run.sender.isRunning());
}

// Two answers to a request that is under way when the stop is asked for: one that stores the frame
// and one that would otherwise lead to a retry. In both rows frame 2 is never sent.
void ShareSenderTest::cancelAfterAnswerRecordsTheFrameInFlight_data()
{
    QTest::addColumn<Answer>("answer");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<MemoryOutbox::Shared>("firstFrame");

    QTest::newRow("stored") << Reply(201, "Created")
                            << QStringList{"stopped: cancelled; the frames not sent are kept for later",
                                   "shared 1 frame, 0 refused, 1 left for later"}
                            << MemoryOutbox::Shared::Sent;
    // No wait before the next try: the run ends at the answer.
    QTest::newRow("server failed") << Reply(503, "Service Unavailable")
                                   << QStringList{"stopped: cancelled; the frames not sent are kept for later",
                                          "shared 0 frames, 0 refused, 2 left for later"}
                                   << MemoryOutbox::Shared::Pending;
}

void ShareSenderTest::cancelAfterAnswerRecordsTheFrameInFlight()
{
    QFETCH(Answer, answer);
    QFETCH(QStringList, lines);
    QFETCH(MemoryOutbox::Shared, firstFrame);
    TelemetryServer server;
    QVERIFY(server.listen());
    MemoryOutbox outbox;
    AddFrames(outbox, 2);
    Run run(outbox);
    bool cancelled = false;
    server.setScript({answer});
    // Asked for while the first POST waits for its answer.
    server.setOnRequest([&](const TelemetryServer::Request&) {
        // Only the first request asks for the stop; should a second one come, the count below
        // shows it.
        if (!std::exchange(cancelled, true))
            run.sender.cancelAfterAnswer();
    });
    run.sender.start(TestStationSettings(server.url()), ShareSender::Mode::Batch);
    QVERIFY(run.finished.wait(10000));
    QCOMPARE(server.requests().size(), 1);
    QCOMPARE(run.lines(), lines);
    QCOMPARE(run.sender.summary().stop, StopKind::Cancelled);
    // After a 503 the sender would normally report a wait of 1 s and try again. No wait may be
    // reported once the stop has been asked for.
    QVERIFY(run.waiting.isEmpty());
    const MemoryOutbox::Answer recorded = outbox.answer(TargetOf(TestStationSettings(server.url())), 1);
    QCOMPARE(recorded.state, firstFrame);
    QVERIFY(!recorded.openAttemptAtMs);

    // Idle, it stops at once.
    run.sender.start(TestStationSettings(server.url()), ShareSender::Mode::Batch);
    // No request is under way yet, so there is no answer to wait for: finished comes inside this
    // call and the server's count stays at one.
    run.sender.cancelAfterAnswer();
    QCOMPARE(run.finished.count(), 2);
    QCOMPARE(server.requests().size(), 1);
}

void ShareSenderTest::continuousModeSendsFramesAsTheyComeAndAfterAnOutage()
{
    const quint16 port = ClosedPort();
    MemoryOutbox outbox;
    Run run(outbox);
    QSignalSpy progress(&run.sender, &ShareSender::progress);
    run.sender.start(TestStationSettings("http://127.0.0.1:" + std::to_string(port) + "/api/telemetry/"),
        ShareSender::Mode::Continuous);
    // With nothing to send the sender reports its progress once and stays idle, where a batch
    // would finish.
    QTRY_COMPARE(progress.count(), 1);
    QVERIFY(run.finished.isEmpty());

    // The server is down: the frames wait, retried after a minute at most.
    AddFrames(outbox, 1, 2);
    run.sender.sendPending();
    AddFrames(outbox, 1, 1);
    run.sender.sendPending();
    QTRY_VERIFY(run.waiting.count() >= 3);
    TelemetryServer server;
    // The server now opens the very port that was closed until here, so the sender's next try
    // reaches it with unchanged settings and without another sendPending().
    QVERIFY(server.listen(std::nullopt, port));
    QTRY_COMPARE(server.requests().size(), 2);
    QCOMPARE(FramesPosted(server), (QList<int>{1, 2}));
    // The third argument is the number left for later, the first the number shared so far. The
    // server sees a request before the sender has its answer, so this is waited for and not
    // checked at once.
    QTRY_COMPARE(progress.last().at(2).value<std::size_t>(), std::size_t{0});

    AddFrames(outbox, 1, 3);
    run.sender.sendPending();
    QTRY_COMPARE(server.requests().size(), 3);
    QTRY_COMPARE(progress.last().at(0).value<std::size_t>(), std::size_t{3});
    QVERIFY(run.finished.isEmpty());
    run.sender.cancel();
    QCOMPARE(run.finished.count(), 1);
}

// Needs the openssl command on the path. If a check here fails, Qt Test runs none of the other
// tests.
void ShareSenderTest::initTestCase()
{
    // A certificate for localhost, made for this run.
    QVERIFY(certificateDir_.isValid());
    QProcess openssl;
    openssl.setWorkingDirectory(certificateDir_.path());
    // The key is written without a passphrase, so QSslKey can read it without asking. The
    // alternative name has to be localhost, the host in the server's https address, because the
    // client compares the two.
    openssl.start("openssl",
        {"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes", "-keyout", "key.pem",
            "-out", "certificate.pem", "-days", "2", "-subj", "/CN=localhost", "-addext",
            "subjectAltName=DNS:localhost"});
    // waitForFinished() also returns false when the program could not be started; the error output
    // is then empty.
    QVERIFY2(openssl.waitForFinished(60000) && openssl.exitCode() == 0, openssl.readAllStandardError().constData());
    QFile certificate(certificateDir_.filePath("certificate.pem"));
    QFile key(certificateDir_.filePath("key.pem"));
    QVERIFY(certificate.open(QIODevice::ReadOnly) && key.open(QIODevice::ReadOnly));
    certificate_ = QSslCertificate(certificate.readAll());
    QVERIFY(!certificate_.isNull());
    serverTls_ = QSslConfiguration::defaultConfiguration();
    serverTls_.setLocalCertificate(certificate_);
    // The algorithm has to match the key made above, an elliptic curve one; otherwise the key is
    // null and the next check fails.
    serverTls_.setPrivateKey(QSslKey(key.readAll(), QSsl::Ec));
    QVERIFY(!serverTls_.privateKey().isNull());
    // The server does not ask the client for a certificate. How the sender checks the server is
    // not affected.
    serverTls_.setPeerVerifyMode(QSslSocket::VerifyNone);
}

void ShareSenderTest::httpsWithATrustedCertificate()
{
    TelemetryServer server;
    QVERIFY(server.listen(serverTls_));
    // The default configuration belongs to the whole process. It is changed before the sender is
    // made, and the old one is kept to be put back.
    const QSslConfiguration system = QSslConfiguration::defaultConfiguration();
    QSslConfiguration trusting = system;
    trusting.addCaCertificate(certificate_);
    QSslConfiguration::setDefaultConfiguration(trusting);
    MemoryOutbox outbox;
    AddFrames(outbox, 2);
    Run run(outbox);
    // The result is only stored here and checked after the configuration is restored. QVERIFY
    // returns from the function when it fails, and the next test would then run with this
    // certificate still trusted.
    const bool finished = run.batch(TestStationSettings(server.url()));
    QSslConfiguration::setDefaultConfiguration(system);
    QVERIFY(finished);
    QVERIFY(server.url().starts_with("https://localhost:"));
    QCOMPARE(FramesPosted(server), (QList<int>{1, 2}));
    QCOMPARE(run.lines(), QStringList{"shared 2 frames, 0 refused, 0 left for later"});
}

void ShareSenderTest::httpsRefusesAnUntrustedCertificate()
{
    TelemetryServer server;
    QVERIFY(server.listen(serverTls_));
    MemoryOutbox outbox;
    AddFrames(outbox, 1);
    Run run(outbox);
    // One reported wait is enough to see the reason, so the run is cancelled there and does not go
    // through a batch's eight tries.
    run.sender.start(TestStationSettings(server.url()), ShareSender::Mode::Continuous);
    QTRY_VERIFY_WITH_TIMEOUT(!run.waiting.isEmpty(), 20000);
    run.sender.cancel();
    const QString reason = run.waiting.front().at(0).toString();
    // Only the start of the text is compared, since the rest depends on the TLS library. No
    // request is logged because the handshake fails before any HTTP is sent.
    QVERIFY2(reason.startsWith("no secure connection to the server: "), qPrintable(reason));
    QCOMPARE(server.requests().size(), 0);
}

// An application object without a GUI is enough for the event loop that sockets and spies need.
// The moc output is included at the end because the Q_OBJECT class is defined in this source file
// and not in a header.
QTEST_GUILESS_MAIN(ShareSenderTest)
#include "share_sender_test.moc"
