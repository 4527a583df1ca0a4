// "Get frames from the SatNOGS DB…": the network's receptions from a stand-in for the DB on a
// loopback port, with the station settings and the token the Station dialog writes.
#include "tests/ui/station_test.h"

#include "archive/archive.h"
#include "share/satnogs_token.h"
#include "station/station_settings.h"
#include "tests/share/satnogs_db_server.h"
#include "tests/share/satnogs_db_shapes.h"
#include "tests/support/scoped_environment.h"
#include "tests/support/silent_server.h"
#include "tests/support/temp_dir.h"
#include "tests/ui/fixture_captures.h"
#include "tests/ui/program_under_test.h"
#include "tests/ui/station_fixture.h"
#include "ui/station/pull_dialog.h"
#include "ui/telemetry/archive_snapshot.h"
#include "ui/telemetry/source_bar.h"
#include "ui/telemetry/telemetry_window.h"

#include <QCheckBox>
#include <QDateTime>
#include <QDialogButtonBox>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimeZone>
#include <QUrlQuery>

using namespace orvex;
using namespace orvex::test;

namespace {

using Shape = SatnogsDbServer::Shape;

constexpr int kWaitMs = 60000;
constexpr std::int64_t kMinute = 60000;
const QByteArray kToken = "0123456789abcdef0123456789abcdef01234567";
const QString kOwnCall = QStringLiteral("DL1ABC");

QString DbTime(std::int64_t ms)
{
    // The DB writes microseconds.
    return QDateTime::fromMSecsSinceEpoch(ms, QTimeZone::utc()).toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz000Z"));
}

QJsonObject BeaconRow(int beacon, std::int64_t timeMs, const QString& observer)
{
    const QByteArray hex = QByteArray::fromStdString(kiss::UiFrame("CQ", kiss::kSatelliteCall, BeaconPayload(beacon)));
    return SatnogsDbServer::Row(QString::fromLatin1(hex.toHex().toUpper()), DbTime(timeMs), observer);
}

const std::int64_t kStart = static_cast<std::int64_t>(kReceptionTime);

// The network's receptions of beacons 0 to 4 (a minute apart, as BeaconCapture has them): the
// station's own of beacon 0, shared earlier, coming back; QB2BBB's of 0 to 3, 1.5 s late;
// OK2XYZ's of 3 and 4.
QList<QJsonObject> NetworkRows()
{
    QList<QJsonObject> rows{BeaconRow(0, kStart, kOwnCall + QStringLiteral("-JN58td"))};
    for (int beacon = 0; beacon < 4; ++beacon)
        rows.append(BeaconRow(beacon, kStart + beacon * kMinute + 1500, QStringLiteral("QB2BBB-GG66")));
    for (int beacon = 3; beacon < 5; ++beacon)
        rows.append(BeaconRow(beacon, kStart + beacon * kMinute + 2500, QStringLiteral("OK2XYZ-JO70")));
    return rows;
}

// A stand-in for the DB that takes kToken and holds the network's receptions (NetworkRows), in
// pages of pageSize rows.
class NetworkDb : public SatnogsDbServer
{
public:
    explicit NetworkDb(Shape shape, int pageSize = 25)
        : SatnogsDbServer(shape, pageSize)
    {
        setToken(kToken);
        setRows(NetworkRows());
    }
};

// An archive holding the station's own capture of beacons 0 to 2, and settings that pull into it.
struct PullingStation
{
    explicit PullingStation(const std::string& server)
        : archive(dir.file("archive.sqlite"))
    {
        const std::string capture = dir.write("own.kss", BeaconCapture(kReceptionTime, 3));
        archive::Archive(archive).importCapture(capture, kOwnCall.toStdString());
        settings.callSign = kOwnCall;
        settings.archive = QString::fromStdString(archive);
        settings.noradId = QStringLiteral("99999");
        settings.server = QString::fromStdString(server);
    }

    TempDir dir;
    std::string archive;
    station::StationSettings settings;
};

void WriteToken(const QByteArray& token = kToken)
{
    QCOMPARE(share::WriteTokenFile(share::DefaultTokenPath(), token.toStdString()), std::string());
}

// Each frame's call signs, by time.
QStringList StationsOfFrames(const std::string& location)
{
    QStringList stations;
    archive::Archive(location).forEachFrame({}, [&](const archive::ArchivedFrame& frame) {
        stations << QString::fromUtf8(frame.stations.data(), static_cast<qsizetype>(frame.stations.size()));
        return true;
    });
    return stations;
}

} // namespace

void TestStation::pullBringsTheNetworksFramesOnce_data()
{
    AddDbShapeRows();
}

void TestStation::pullBringsTheNetworksFramesOnce()
{
    QFETCH(Shape, shape);
    NetworkDb server(shape, 3);
    QVERIFY(server.listen());
    const PullingStation station(server.url());
    WriteToken();

    ui::PullDialog dialog(station.settings);
    QSignalSpy changed(&dialog, &ui::PullDialog::archiveChanged);
    QCOMPARE(Shown(dialog, QStringLiteral("target")),
        QStringLiteral("From %1, NORAD ID 99999, into %2").arg(station.settings.server, station.settings.archive));
    // The station's own reception of beacon 0 is there already: 7 rows, 6 new.
    QCOMPARE(RunToEnd(dialog), QStringLiteral("SatNOGS DB: 7 frames, 6 new"));
    QCOMPARE(Shown(dialog, QStringLiteral("current")), QStringLiteral("Done."));
    const auto* bar = dialog.findChild<QProgressBar*>(QStringLiteral("progress"));
    QCOMPARE(bar->text(), QStringLiteral("3 pages"));
    QCOMPARE(bar->value(), bar->maximum());
    QCOMPARE(changed.size(), 1);
    QVERIFY(dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Close) != nullptr);

    QCOMPARE(server.requests().size(), 3);
    for (const auto& request : server.requests()) {
        QCOMPARE(request.headers.value("authorization"), "Token " + kToken);
        const QUrlQuery query(QUrl(QString::fromLatin1(request.path)));
        QCOMPARE(query.queryItemValue(QStringLiteral("satellite")), QStringLiteral("99999"));
    }
    // One frame per beacon, each with every station that heard it.
    QCOMPARE(StationsOfFrames(station.archive),
        (QStringList{QStringLiteral("DL1ABC QB2BBB"), QStringLiteral("DL1ABC QB2BBB"), QStringLiteral("DL1ABC QB2BBB"),
            QStringLiteral("OK2XYZ QB2BBB"), QStringLiteral("OK2XYZ")}));

    // Pulling again adds nothing and says so; the archive is not reported changed.
    ui::PullDialog again(station.settings);
    QSignalSpy changedAgain(&again, &ui::PullDialog::archiveChanged);
    QCOMPARE(RunToEnd(again), QStringLiteral("SatNOGS DB: 7 frames, 0 new"));
    QCOMPARE(changedAgain.size(), 0);
    QCOMPARE(archive::Archive(station.archive).counts().receptions, std::uint64_t{3 + 6});
}

void TestStation::cancelClosesAtOnceAndKeepsThePagesIn_data()
{
    AddCancelRows();
}

// Cancel, Escape or closing the window closes the dialog at once; the pages already in stay in
// the archive, and the dialog goes once they are written.
void TestStation::cancelClosesAtOnceAndKeepsThePagesIn()
{
    QFETCH(QString, how);
    NetworkDb server(Shape::Cursor, 3);
    TelemetryServer::Answer silent;
    silent.silent = true;
    server.answerRequest(2, silent);
    QVERIFY(server.listen());
    const PullingStation station(server.url());
    WriteToken();

    QWidget window;
    QPointer<ui::PullDialog> dialog = new ui::PullDialog(station.settings, &window);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    QSignalSpy changed(dialog.data(), &ui::PullDialog::archiveChanged);
    dialog->show();
    dialog->start();
    QTRY_COMPARE_WITH_TIMEOUT(server.requests().size(), 2, kWaitMs);
    QCOMPARE(Shown(*dialog, QStringLiteral("current")), QStringLiteral("1 page in: 3 frames so far"));

    CancelAsUser(*dialog, how);
    QVERIFY(dialog.isNull() || !dialog->isVisible());
    QTRY_VERIFY_WITH_TIMEOUT(dialog.isNull(), kWaitMs);
    QCOMPARE(changed.size(), 1);
    // The newest page first: OK2XYZ's two and QB2BBB's beacon 3, none of which was there.
    QCOMPARE(archive::Archive(station.archive).counts().receptions, std::uint64_t{3 + 3});
    QCOMPARE(StationsOfFrames(station.archive).mid(3),
        (QStringList{QStringLiteral("OK2XYZ QB2BBB"), QStringLiteral("OK2XYZ")}));
    QCOMPARE(server.requests().size(), 2);
}

void TestStation::refusedTokenIsNamedButNeverShown()
{
    NetworkDb server(Shape::PageNumbers);
    QVERIFY(server.listen());
    const PullingStation station(server.url());
    const QByteArray wrong = "fedcba9876543210fedcba9876543210fedcba98";
    WriteToken(wrong);

    ui::PullDialog dialog(station.settings);
    QSignalSpy changed(&dialog, &ui::PullDialog::archiveChanged);
    const QString summary = RunToEnd(dialog);
    QCOMPARE(summary,
        QStringLiteral("Stopped: the server answered 401 Unauthorized: the API token was refused; check it "
                       "on your SatNOGS DB profile page\nSatNOGS DB: 0 frames, 0 new"));
    QCOMPARE(Shown(dialog, QStringLiteral("current")), QStringLiteral("Stopped."));
    // The server echoed it; nothing on the dialog holds it.
    QCOMPARE(server.requests().size(), 1);
    for (const QLabel* label : dialog.findChildren<QLabel*>())
        QVERIFY2(!label->text().contains(QString::fromLatin1(wrong)), qPrintable(label->text()));
    QCOMPARE(changed.size(), 0);
}

void TestStation::incompleteSettingsAskNothing_data()
{
    QTest::addColumn<QString>("noradId");
    QTest::addColumn<bool>("token");
    QTest::addColumn<QString>("missing");

    const QString noToken = QStringLiteral(
        "no SatNOGS DB API token: set the API token in Station… (it is on your SatNOGS DB profile page)");
    QTest::newRow("no NORAD ID") << QString() << true << QStringLiteral("no NORAD ID: set the NORAD ID in Station…");
    QTest::newRow("no token") << QStringLiteral("99999") << false << noToken;
    QTest::newRow("neither") << QString() << false
                             << QStringLiteral("no NORAD ID: set the NORAD ID in Station…\n") + noToken;
}

void TestStation::incompleteSettingsAskNothing()
{
    QFETCH(QString, noradId);
    QFETCH(bool, token);
    QFETCH(QString, missing);
    SatnogsDbServer server(Shape::PageNumbers);
    server.setToken(kToken);
    QVERIFY(server.listen());
    PullingStation station(server.url());
    station.settings.noradId = noradId;
    if (token)
        WriteToken();

    ui::PullDialog dialog(station.settings);
    QCOMPARE(RunToEnd(dialog), missing);
    QCOMPARE(Shown(dialog, QStringLiteral("current")),
        QStringLiteral("Nothing was asked: the station settings are incomplete."));
    QVERIFY(dialog.findChild<QProgressBar*>()->isHidden());
    QTest::qWait(300);
    QCOMPARE(server.requests().size(), 0);
}

// An archive server that takes the connection and never answers, with far more time to answer
// than the test waits: Cancel closes at once and the dialog goes soon after, and a dialog deleted
// while its pull waits on the archive does not wait for it.
void TestStation::pullDoesNotWaitForASilentArchiveServer()
{
    const SilentServer archiveServer;
    const ScopedEnvironment timeout("ORVEX_ARCHIVE_CONNECT_TIMEOUT", "120");
    NetworkDb server(Shape::Cursor);
    QVERIFY(server.listen());
    PullingStation station(server.url());
    station.settings.archive
        = QStringLiteral("postgresql://station@%1/archive").arg(QString::fromStdString(archiveServer.address()));
    WriteToken();
    constexpr int kAtOnceMs = 10000;

    QWidget window;
    QPointer<ui::PullDialog> cancelled = new ui::PullDialog(station.settings, &window);
    cancelled->setAttribute(Qt::WA_DeleteOnClose);
    cancelled->open();
    cancelled->start();
    cancelled->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Cancel)->click();
    QVERIFY(!cancelled->isVisible());
    QTRY_VERIFY_WITH_TIMEOUT(cancelled.isNull(), kAtOnceMs);

    auto* deleted = new ui::PullDialog(station.settings, &window);
    deleted->open();
    deleted->start();
    QTest::qWait(100);
    QVERIFY(deleted->isRunning());
    QElapsedTimer clock;
    clock.start();
    delete deleted;
    QVERIFY2(clock.elapsed() < kAtOnceMs, qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(server.requests().size(), 0);
}

// From the menu into the station archive; the Telemetry window reads it again and names the
// network's stations, and "Only my station" keeps the station's own frames.
void TestStation::menuPullsAndTheTelemetryWindowShowsTheNetwork()
{
    NetworkDb server(Shape::Cursor);
    QVERIFY(server.listen());
    const PullingStation station(server.url());
    station::StoreStationSettings(station.settings);
    WriteToken();
    ProgramUnderTest program(station.dir.path());
    program.choose(QStringLiteral("Telemetry1"));
    ui::TelemetryWindow* telemetry = program.mainWindow().telemetryWindow();
    telemetry->sourceBar().setSource(ui::SourceBar::Source::Archive);
    QTRY_VERIFY_WITH_TIMEOUT(telemetry->archiveSnapshot() != nullptr, kWaitMs);
    QCOMPARE(telemetry->archiveSnapshot()->frameCount(), std::size_t{3});

    program.choose(QStringLiteral("Getframes1"));
    auto* dialog = program.mainWindow().findChild<ui::PullDialog*>();
    QVERIFY(dialog != nullptr);
    QVERIFY(dialog->isModal());
    QTRY_VERIFY_WITH_TIMEOUT(!dialog->isRunning(), kWaitMs);
    QCOMPARE(dialog->summary(), QStringLiteral("SatNOGS DB: 7 frames, 6 new"));
    QTRY_VERIFY_WITH_TIMEOUT(
        telemetry->archiveSnapshot() != nullptr && telemetry->archiveSnapshot()->frameCount() == 5, kWaitMs);
    QCOMPARE(telemetry->archiveSnapshot()->stationsOf(0), std::string_view("DL1ABC QB2BBB"));
    QCOMPARE(telemetry->archiveSnapshot()->stationsOf(4), std::string_view("OK2XYZ"));
    dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Close)->click();
    QTRY_VERIFY(program.mainWindow().findChild<ui::PullDialog*>() == nullptr);

    telemetry->findChild<QCheckBox*>(QStringLiteral("ownStation"))->setChecked(true);
    QTRY_VERIFY_WITH_TIMEOUT(
        telemetry->archiveSnapshot() != nullptr && telemetry->archiveSnapshot()->frameCount() == 3, kWaitMs);
    QCOMPARE(telemetry->archiveSnapshot()->stationsOf(2), std::string_view("DL1ABC QB2BBB"));
}
