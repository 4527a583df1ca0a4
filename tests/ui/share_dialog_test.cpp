// "Share now…": the station's pending receptions to a telemetry server on a loopback port, with
// the settings of the Station dialog, which the command line reads too.
#include "tests/ui/station_test.h"

#include "archive/archive.h"
#include "cli/options.h"
#include "cli/share_mode.h"
#include "station/station_settings.h"
#include "tests/share/telemetry_server.h"
#include "tests/support/scoped_environment.h"
#include "tests/support/silent_server.h"
#include "tests/support/temp_dir.h"
#include "tests/ui/fixture_captures.h"
#include "tests/ui/program_under_test.h"
#include "tests/ui/sharing_station.h"
#include "tests/ui/station_fixture.h"
#include "ui/station/share_dialog.h"
#include "ui/station/station_dialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

#include <set>
#include <sstream>

using namespace orvex;
using namespace orvex::test;

namespace {

// This is an upper limit, not a delay: the waits end as soon as the dialog stops running.
constexpr int kWaitMs = 60000;
// Serves both as the station name when captures are imported and as the call sign in the settings,
// so that the dialog finds the imported receptions as its own.
const QString kCallSign = QStringLiteral("PY2XYZ");

// An archive holding count receptions of the station, a minute apart from kReceptionTime.
std::string ArchiveWithReceptions(const TempDir& dir, int count)
{
    const std::string archive = dir.file("archive.sqlite");
    const std::string capture = dir.write("pass.kss", BeaconCapture(kReceptionTime, count));
    // The archive object lives for this statement only and is gone before a dialog opens the same
    // file.
    archive::Archive(archive).importCapture(capture, kCallSign.toStdString());
    return archive;
}

// Gives value and maximum in one string, such as "2/3" after two of three frames, so that one
// comparison covers both.
QString Bar(const ui::ShareDialog& dialog)
{
    const auto* bar = dialog.findChild<QProgressBar*>(QStringLiteral("progress"));
    return QStringLiteral("%1/%2").arg(bar->value()).arg(bar->maximum());
}

// Shares as "Share now…" does and waits for the end; returns the summary.
QString ShareNow(const station::StationSettings& station)
{
    ui::ShareDialog dialog(station);
    return RunToEnd(dialog);
}

// Keeps the order in which the requests arrived. Comparing the list with kThreeTimes therefore
// checks the number, the order and the absence of duplicates at once.
std::vector<std::string> Timestamps(const TelemetryServer& server)
{
    std::vector<std::string> times;
    for (const auto& request : server.requests())
        times.push_back(FormField(request.body, "timestamp"));
    return times;
}

// The receptions of ArchiveWithReceptions(dir, 3), one minute apart: 09:41, 09:42 and 09:43, each
// at 07.999 s.
const std::vector<std::string> kThreeTimes{
    "2026-12-13T09:41:07.999Z", "2026-12-13T09:42:07.999Z", "2026-12-13T09:43:07.999Z"};

} // namespace

void TestStation::sharingSettingsAreTheCommandLines()
{
    {
        // The inner block destroys the dialog before the settings are read, so the command line
        // can only see what pressOk() stored.
        StationDialogUnderTest station;
        // Typed in lower case, and the longitude below with a "W" instead of a sign. The checks at
        // the end expect "PY2XYZ" and "-70.6693", so the entries must be brought into one form on
        // the way.
        station.type(QStringLiteral("callSign"), QStringLiteral("py2xyz"));
        station.type(QStringLiteral("latitude"), QStringLiteral("-33.4489"));
        station.type(QStringLiteral("longitude"), QStringLiteral("70.6693 W"));
        station.type(QStringLiteral("noradId"), QStringLiteral("99999"));
        station.click(QStringLiteral("sharing"));
        station.type(QStringLiteral("server"), QStringLiteral("http://127.0.0.1:8080/api/telemetry/"));
        station.pressOk();
        QCOMPARE(station.problem(), QString());
    }
    std::ostringstream err;
    // Default options carry no values from a command line, which leaves the stored settings as the
    // source. The error text is compared first, so that a failure shows its message before the
    // missing value is noticed.
    const std::optional<share::ShareSettings> settings = cli::SharingSettingsOf(cli::Options{}, err);
    QCOMPARE(QString::fromStdString(err.str()), QString());
    QVERIFY(settings.has_value());
    QCOMPARE(settings->noradId, std::optional<std::uint32_t>(99999));
    QCOMPARE(settings->callSign, std::string("PY2XYZ"));
    QCOMPARE(settings->server, std::string("http://127.0.0.1:8080/api/telemetry/"));
    QVERIFY(settings->location.has_value());
    // Degrees are compared as decimal text, which avoids an exact comparison of floating-point
    // numbers.
    QCOMPARE(share::DecimalDegrees(settings->location->latitude), std::string("-33.4489"));
    QCOMPARE(share::DecimalDegrees(settings->location->longitude), std::string("-70.6693"));
}

void TestStation::shareNowSendsEachPendingReceptionOnce()
{
    const TempDir dir;
    TelemetryServer server;
    QVERIFY(server.listen());
    const std::string archive = ArchiveWithReceptions(dir, 3);
    // A reception without a reception time is never sent, and the summary says so.
    archive::Archive(archive).importCapture(
        dir.write("untimed.kss", SatelliteRecord(kTrxPayload)), kCallSign.toStdString());
    const station::StationSettings station = SharingStation(archive, server.url());

    ui::ShareDialog dialog(station);
    QCOMPARE(Shown(dialog, QStringLiteral("target")),
        QStringLiteral("From %1, PY2XYZ's receptions, NORAD ID 99999, to\n%2")
            .arg(station.archive, QString::fromStdString(server.url())));
    QCOMPARE(RunToEnd(dialog),
        QStringLiteral("shared 3 frames, 0 refused, 0 left for later\n"
                       "1 reception without a reception time was left out"));
    QCOMPARE(Shown(dialog, QStringLiteral("current")), QStringLiteral("Done."));
    QCOMPARE(Bar(dialog), QStringLiteral("3/3"));
    QVERIFY(dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Close) != nullptr);
    // Each reception once, with its own time, oldest first.
    QCOMPARE(Timestamps(server), kThreeTimes);
    QCOMPARE(FormField(server.requests().front().body, "source"), std::string("PY2XYZ"));
    QCOMPARE(FormField(server.requests().front().body, "noradID"), std::string("99999"));

    // The second press finds nothing waiting.
    ui::ShareDialog again(station);
    QCOMPARE(RunToEnd(again),
        QStringLiteral("shared 0 frames, 0 refused, 0 left for later\n"
                       "1 reception without a reception time was left out"));
    QCOMPARE(server.requests().size(), 3);
}

void TestStation::shareNowStopsWhenTheServerRefuses_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("reason");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("receptions");
    QTest::addColumn<QString>("summary");
    QTest::addColumn<int>("requests"); // before the run stops

    QTest::newRow("the settings refused")
        << 403 << QByteArray("Forbidden") << QByteArray("{\"detail\": \"Unknown satellite\"}") << 3
        << QStringLiteral("stopped: the server answered 403 Forbidden ({\"detail\": \"Unknown satellite\"}): check the "
                          "server address, the NORAD ID and the call sign; the frames not sent are kept for later\n"
                          "shared 0 frames, 0 refused, 3 left for later")
        << 1;
    // A wrong NORAD ID: every frame refused with 400. The run stops at the third and names the field.
    QTest::newRow("the first frames refused")
        << 400 << QByteArray("Bad Request") << QByteArray("{\"noradID\": [\"Unknown satellite\"]}") << 4
        << QStringLiteral("stopped: the server refused the first 3 frames and stored none (the last: the server "
                          "answered 400 Bad Request: {\"noradID\": [\"Unknown satellite\"]}): check the NORAD ID in "
                          "Station…; the frames not sent are kept for later\n"
                          "shared 0 frames, 0 refused, 4 left for later")
        << 3;
}

void TestStation::shareNowStopsWhenTheServerRefuses()
{
    QFETCH(int, status);
    QFETCH(QByteArray, reason);
    QFETCH(QByteArray, body);
    QFETCH(int, receptions);
    QFETCH(QString, summary);
    QFETCH(int, requests);
    const TempDir dir;
    TelemetryServer server;
    QVERIFY(server.listen());
    TelemetryServer::Answer refused;
    refused.status = status;
    refused.reason = reason;
    refused.body = body;
    server.setScript({refused});
    const station::StationSettings station = SharingStation(ArchiveWithReceptions(dir, receptions), server.url());

    ui::ShareDialog dialog(station);
    QCOMPARE(RunToEnd(dialog), summary);
    QCOMPARE(Shown(dialog, QStringLiteral("current")), QStringLiteral("Stopped."));
    QCOMPARE(server.requests().size(), requests);

    // Once the server takes them, all go, the first ones among them.
    server.setScript({TelemetryServer::Answer{}});
    QCOMPARE(ShareNow(station), QStringLiteral("shared %1 frames, 0 refused, 0 left for later").arg(receptions));
    QCOMPARE(server.requests().size(), requests + receptions);
}

void TestStation::cancelStopsAfterTheAnswerAndTheNextRunFinishes_data()
{
    AddCancelRows();
}

// Cancel, Escape and closing the window alike: the dialog stays and shows the end.
void TestStation::cancelStopsAfterTheAnswerAndTheNextRunFinishes()
{
    QFETCH(QString, how);
    const TempDir dir;
    TelemetryServer server;
    QVERIFY(server.listen());
    const station::StationSettings station = SharingStation(ArchiveWithReceptions(dir, 3), server.url());
    ui::ShareDialog dialog(station);
    // Cancelled while the second frame waits for its answer.
    server.setOnRequest([&](const TelemetryServer::Request&) {
        if (server.requests().size() == 2)
            CancelAsUser(dialog, how);
    });
    QCOMPARE(RunToEnd(dialog),
        QStringLiteral("stopped: cancelled; the frames not sent are kept for later\n"
                       "shared 2 frames, 0 refused, 1 left for later"));
    QCOMPARE(Shown(dialog, QStringLiteral("current")), QStringLiteral("Cancelled."));
    QCOMPARE(Bar(dialog), QStringLiteral("2/3"));
    QVERIFY(dialog.isVisible());

    server.setOnRequest({});
    QCOMPARE(ShareNow(station), QStringLiteral("shared 1 frame, 0 refused, 0 left for later"));
    QCOMPARE(Timestamps(server), kThreeTimes);
}

void TestStation::incompleteSettingsSendNothing_data()
{
    // The values of each row below follow this order, and the test fetches them by these names.
    QTest::addColumn<QString>("noradId");
    QTest::addColumn<QString>("callSign");
    QTest::addColumn<bool>("located");
    QTest::addColumn<bool>("sharing");
    QTest::addColumn<QString>("missing");

    QTest::newRow("sharing off") << "99999" << kCallSign << true << false
                                 << "sharing is off: turn on \"Share frames with the SatNOGS DB\" in Station…";
    QTest::newRow("no NORAD ID") << "" << kCallSign << true << true << "no NORAD ID: set the NORAD ID in Station…";
    // 0 lies just below the accepted range. The message quotes the value, unlike the one for an
    // empty field.
    QTest::newRow("NORAD ID 0")
        << "0" << kCallSign << true << true
        << "the NORAD ID '0' in the window's Station settings is not a catalogue number from 1 to 2147483647: "
           "correct it in Station…";
    QTest::newRow("no call sign") << "99999"
                                  << "" << true << true << "no call sign: set the call sign in Station…";
    QTest::newRow("no location") << "99999" << kCallSign << false << true
                                 << "no location: set the latitude and longitude in Station…";
    // With several gaps each gets its own line, in a fixed order: sharing, NORAD ID, call sign,
    // location.
    QTest::newRow("nothing set") << ""
                                 << "" << false << false
                                 << "sharing is off: turn on \"Share frames with the SatNOGS DB\" in Station…\n"
                                    "no NORAD ID: set the NORAD ID in Station…\n"
                                    "no call sign: set the call sign in Station…\n"
                                    "no location: set the latitude and longitude in Station…";
}

void TestStation::incompleteSettingsSendNothing()
{
    QFETCH(QString, noradId);
    QFETCH(QString, callSign);
    QFETCH(bool, located);
    QFETCH(bool, sharing);
    QFETCH(QString, missing);
    const TempDir dir;
    TelemetryServer server;
    QVERIFY(server.listen());
    station::StationSettings station = SharingStation(ArchiveWithReceptions(dir, 2), server.url());
    station.noradId = noradId;
    station.callSign = callSign;
    station.sharing = sharing;
    if (!located)
        station.latitude = station.longitude = std::nullopt;

    ui::ShareDialog dialog(station);
    QCOMPARE(RunToEnd(dialog), missing);
    // Sharing switched off is no setting left out: it is said first.
    QCOMPARE(Shown(dialog, QStringLiteral("current")),
        sharing ? QStringLiteral("Nothing was sent: the station settings are incomplete.")
                : QStringLiteral("Nothing was sent: sharing is off."));
    QVERIFY(dialog.findChild<QProgressBar*>()->isHidden());
    QTest::qWait(300);
    QCOMPARE(server.requests().size(), 0);
}

void TestStation::serverAddressIsNeverBrokenMidWord()
{
    const TempDir dir;
    station::StationSettings station = SharingStation(ArchiveWithReceptions(dir, 1),
        "http://127.0.0.1:9/api/telemetry/of-a-station-with-a-rather-long-path/and-some-more/?source=PY2XYZ");
    station.sharing = false;
    ui::ShareDialog dialog(station);
    dialog.start();
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    dialog.resize(dialog.minimumSize());
    QTest::qWait(50);
    auto* target = dialog.findChild<QLabel*>(QStringLiteral("target"));
    const QString server = target->text().section(QLatin1Char('\n'), -1);
    QCOMPARE(server, station.server);
    // The server has a line of its own, as wide as it needs.
    QVERIFY2(target->contentsRect().width() >= target->fontMetrics().horizontalAdvance(server),
        qPrintable(QStringLiteral("%1 < %2")
                       .arg(target->contentsRect().width())
                       .arg(target->fontMetrics().horizontalAdvance(server))));
}

void TestStation::shareNowNamesAnArchiveThatCannotBeOpened()
{
    const TempDir dir;
    TelemetryServer server;
    QVERIFY(server.listen());
    // A folder where the archive file should be.
    const std::string folder = dir.file("archive.sqlite");
    QVERIFY(QDir().mkpath(QString::fromStdString(folder)));
    QString reason;
    try {
        archive::Archive opened(folder);
    } catch (const archive::ArchiveError& error) {
        reason = QString::fromUtf8(error.what());
    }
    QVERIFY(!reason.isEmpty());

    ui::ShareDialog dialog(SharingStation(folder, server.url()));
    QCOMPARE(RunToEnd(dialog), reason + QStringLiteral("\nNothing was sent."));
    QCOMPARE(Shown(dialog, QStringLiteral("current")), QStringLiteral("Stopped."));
    QVERIFY(dialog.findChild<QProgressBar*>()->isHidden());
    QCOMPARE(server.requests().size(), 0);
}

// An archive on a server that takes the connection and never answers, with far more time to
// answer than the test waits: Cancel, and the dialog's end, give it up at once.
void TestStation::shareNowGivesUpASilentArchiveServer()
{
    TelemetryServer server;
    QVERIFY(server.listen());
    const SilentServer silent;
    const ScopedEnvironment timeout("ORVEX_ARCHIVE_CONNECT_TIMEOUT", "120");
    const std::string archive = "postgresql://station@" + silent.address() + "/archive";
    constexpr int kAtOnceMs = 10000;

    ui::ShareDialog dialog(SharingStation(archive, server.url()));
    dialog.show();
    dialog.start();
    dialog.reject();
    QVERIFY(QTest::qWaitFor([&] { return !dialog.isRunning(); }, kAtOnceMs));
    QCOMPARE(dialog.summary(),
        QStringLiteral("archive '%1': stopped while waiting for the server %2\nNothing was sent.")
            .arg(QString::fromStdString(archive), QString::fromStdString(silent.address())));
    QCOMPARE(Shown(dialog, QStringLiteral("current")), QStringLiteral("Stopped."));

    auto* closed = new ui::ShareDialog(SharingStation(archive, server.url()));
    closed->show();
    closed->start();
    delete closed;
    QCOMPARE(server.requests().size(), 0);
}

void TestStation::menuAndStationDialogShareNow()
{
    const TempDir dir;
    TelemetryServer server;
    QVERIFY(server.listen());
    const std::string archive = ArchiveWithReceptions(dir, 3);
    station::StationSettings station = SharingStation(archive, server.url());
    station.sharing = false;
    station::StoreStationSettings(station);
    ProgramUnderTest program(dir.path());

    // With sharing off the menu's dialog names it and sends nothing.
    program.choose(QStringLiteral("Sharenow1"));
    auto* dialog = program.mainWindow().findChild<ui::ShareDialog*>();
    QVERIFY(dialog != nullptr);
    QVERIFY(dialog->isModal());
    QTRY_VERIFY_WITH_TIMEOUT(!dialog->isRunning(), kWaitMs);
    QCOMPARE(
        dialog->summary(), QStringLiteral("sharing is off: turn on \"Share frames with the SatNOGS DB\" in Station…"));
    dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Close)->click();
    QTRY_VERIFY(program.mainWindow().findChild<ui::ShareDialog*>() == nullptr);

    // The Station dialog's "Share now…" stores what it shows, then shares with it.
    program.choose(QStringLiteral("Station1"));
    auto* stationDialog = program.mainWindow().findChild<ui::StationDialog*>();
    QVERIFY(stationDialog != nullptr);
    stationDialog->findChild<QCheckBox*>(QStringLiteral("sharing"))->click();
    stationDialog->findChild<QPushButton*>(QStringLiteral("shareNow"))->click();
    QVERIFY(station::LoadStationSettings().sharing);
    QTRY_VERIFY(program.mainWindow().findChild<ui::StationDialog*>() == nullptr);
    QTRY_VERIFY(program.mainWindow().findChild<ui::ShareDialog*>() != nullptr);
    dialog = program.mainWindow().findChild<ui::ShareDialog*>();
    QTRY_VERIFY_WITH_TIMEOUT(!dialog->isRunning(), kWaitMs);
    QCOMPARE(dialog->summary(), QStringLiteral("shared 3 frames, 0 refused, 0 left for later"));
    QCOMPARE(Timestamps(server), kThreeTimes);
}
