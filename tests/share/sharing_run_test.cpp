// A continuous run of sharing on its own thread, against the scripted server and a station
// archive on SQLite: an archive that cannot be opened is tried again with the next frames, and
// settings the server refuses stop the run until it is started again.
#include "archive/archive.h"
#include "share/sharing_run.h"
#include "tests/share/share_cli_support.h"
#include "tests/share/test_station.h"
#include "tests/support/temp_dir.h"

#include <QSignalSpy>
#include <QTest>

#include <filesystem>

using namespace orvex;
using namespace orvex::share;
using namespace orvex::test;

namespace {

constexpr int kWaitMs = 20000;

// Imports count beacons of the station into the archive at location, numbered from first, each
// received a minute after the one before it.
void Import(const TempDir& dir, const std::string& location, int count, int first = 1)
{
    const std::string capture
        = dir.write("pass" + std::to_string(first) + ".kss", Beacons(count, first, kFirstMs + (first - 1) * 60'000));
    archive::Archive(location).importCapture(capture, kStation);
}

// The last progress: the frames shared, refused and still waiting.
QList<QVariant> LastProgress(const QSignalSpy& progress)
{
    return progress.isEmpty() ? QList<QVariant>{} : progress.last();
}

QList<QVariant> Counts(std::size_t shared, std::size_t refused, std::size_t waiting)
{
    return {QVariant::fromValue(shared), QVariant::fromValue(refused), QVariant::fromValue(waiting)};
}

} // namespace

class SharingRunTest : public QObject
{
    Q_OBJECT

private slots:
    void anArchiveThatCannotBeOpenedIsTriedAgainWithTheNextFrames();
    void refusedSettingsStopTheRunUntilItStartsAgain();
};

void SharingRunTest::anArchiveThatCannotBeOpenedIsTriedAgainWithTheNextFrames()
{
    const TempDir dir;
    TelemetryServer server;
    QVERIFY(server.listen());
    // A file where the archive's folder should be.
    const std::string folder = dir.write("station", "not a folder");
    const std::string location = folder + "/archive.sqlite";
    SharingRun run(QString::fromStdString(location), TestStationSettings(server.url()), SharingRun::Mode::Continuous);
    QSignalSpy failed(&run, &SharingRun::failed);
    QSignalSpy progress(&run, &SharingRun::progress);
    run.start();
    QVERIFY(failed.wait(kWaitMs));
    QVERIFY(failed.front().front().toString().contains(QString::fromStdString(location)));
    QVERIFY(progress.isEmpty());

    std::filesystem::remove(folder);
    std::filesystem::create_directory(folder);
    Import(dir, location, 2);
    run.sendPending();
    QTRY_COMPARE_WITH_TIMEOUT(LastProgress(progress), Counts(2, 0, 0), kWaitMs);
    QCOMPARE(BeaconsPosted(server), (QList<int>{1, 2}));
    QCOMPARE(failed.size(), 1);
}

void SharingRunTest::refusedSettingsStopTheRunUntilItStartsAgain()
{
    const TempDir dir;
    TelemetryServer server;
    server.setScript({TelemetryServer::Answer{}, Reply(403, "Forbidden")});
    QVERIFY(server.listen());
    const std::string location = dir.file("archive.sqlite");
    Import(dir, location, 2);
    SharingRun run(QString::fromStdString(location), TestStationSettings(server.url()), SharingRun::Mode::Continuous);
    QSignalSpy finished(&run, &SharingRun::finished);
    QSignalSpy progress(&run, &SharingRun::progress);
    run.start();
    QVERIFY(finished.wait(kWaitMs));
    QCOMPARE(finished.front().front().value<ShareSummary>().stop, StopKind::Settings);
    QCOMPARE(LastProgress(progress), Counts(1, 0, 1));

    // New frames do not start another run with the same settings.
    Import(dir, location, 1, 3);
    run.sendPending();
    QTest::qWait(500);
    QCOMPARE(server.requests().size(), 2);

    // Started again (the next session), it sends what is left, its counts from zero.
    server.setScript({TelemetryServer::Answer{}});
    run.cancel();
    run.start();
    QTRY_COMPARE_WITH_TIMEOUT(LastProgress(progress), Counts(2, 0, 0), kWaitMs);
    QCOMPARE(BeaconsPosted(server), (QList<int>{1, 2, 2, 3}));
    QCOMPARE(finished.size(), 1);
}

QTEST_GUILESS_MAIN(SharingRunTest)
#include "sharing_run_test.moc"
