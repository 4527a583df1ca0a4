// Sharing the received frames with the SatNOGS DB during live reception in the window, as the
// station settings say, with the counts in the status line.
#include "station/station_settings.h"
#include "tests/share/telemetry_server.h"
#include "tests/support/temp_dir.h"
#include "tests/ui/live_window_test.h"
#include "tests/ui/sharing_station.h"

#include <QTcpServer>
#include <QTest>

using namespace orvex;
using namespace orvex::test;

namespace {

// 2026-12-13T09:41:42.000Z.
constexpr std::uint64_t kFirstMs = 1'797'154'902'000;

// Sets the dialog's answer first and then chooses the menu item that takes it. Calling it again
// starts a new session, which reads the station settings as they are by then.
void Follow(ProgramUnderTest& program, const std::string& path)
{
    program.openDialog().setNextAnswer(ShownPath(path));
    program.choose(QStringLiteral("Followcapture1"));
}

// Has to run before Follow, because a session takes the settings in force when it starts. The
// sharing switch is passed separately so that one archive and server can be used with it on and
// off.
void StoreStation(const std::string& archive, const std::string& server, bool sharing)
{
    station::StationSettings settings = SharingStation(archive, server);
    settings.sharing = sharing;
    station::StoreStationSettings(settings);
}

} // namespace

void TestLiveWindow::followedFramesAreSharedWhenTheStationSettingsSaySo()
{
    const TempDir dir;
    TelemetryServer server;
    QVERIFY(server.listen());
    StoreStation(dir.file("archive.sqlite"), server.url(), true);
    // Both frames are in the file before it is followed, with times 20 s apart, so frames already
    // there are shared as well as those appended later.
    const std::string path = dir.write("pass.kss",
        kiss::RawTimeRecord(kFirstMs) + SatelliteFrameRecord(kTrx) + kiss::RawTimeRecord(kFirstMs + 20'000)
            + SatelliteFrameRecord(kObc));
    ProgramUnderTest program(dir.path());
    Follow(program, path);
    QTRY_COMPARE_WITH_TIMEOUT(SharingShown(program), QStringLiteral("shared 2, 0 waiting, 0 refused"), kWaitMs);
    QCOMPARE(server.requests().size(), 2);
    QCOMPARE(FormField(server.requests().front().body, "source"), std::string("PY2XYZ"));
    // The time sent is that of the time record before the first frame, to the millisecond, and not
    // the time of sending.
    QCOMPARE(FormField(server.requests().front().body, "timestamp"), std::string("2026-12-13T09:41:42.000Z"));

    // Each frame goes out after it is archived; the state line stays as it was.
    AppendFile(path, kiss::RawTimeRecord(kFirstMs + 40'000) + MessageRecord(3));
    QTRY_COMPARE_WITH_TIMEOUT(SharingShown(program), QStringLiteral("shared 3, 0 waiting, 0 refused"), kWaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(
        StatusShown(program), QStringLiteral("following %1, 3 frames received").arg(ShownPath(path)), kWaitMs);
    program.choose(QStringLiteral("Stoplive1"));
    // Stopping must not send a frame again: three frames make three requests.
    QCOMPARE(server.requests().size(), 3);
}

void TestLiveWindow::framesWaitWhileTheServerIsDownAndNothingGoesWithSharingOff()
{
    const TempDir dir;
    QTcpServer closed;
    QVERIFY(closed.listen(QHostAddress::LocalHost));
    const quint16 port = closed.serverPort();
    // Closing the listener leaves a port number on which connections are refused, and which the
    // server below can take over.
    closed.close();
    const std::string url = "http://127.0.0.1:" + std::to_string(port) + "/api/telemetry/";
    StoreStation(dir.file("archive.sqlite"), url, true);
    const std::string path = dir.write("pass.kss", kiss::RawTimeRecord(kFirstMs) + SatelliteFrameRecord(kTrx));
    ProgramUnderTest program(dir.path());
    Follow(program, path);
    QTRY_COMPARE_WITH_TIMEOUT(SharingShown(program), QStringLiteral("shared 0, 1 waiting, 0 refused"), kWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(
        NoticeShown(program).endsWith(QStringLiteral("UTC: cannot reach the server: connection refused; sending "
                                                     "again in 1 s")),
        kWaitMs);

    // The same frames with sharing off: nothing is sent, and the line says nothing of sharing.
    TelemetryServer server;
    // The server listens on the very port that the settings name, so a frame sent despite sharing
    // being off would reach it and be counted.
    QVERIFY(server.listen(std::nullopt, port));
    StoreStation(dir.file("archive.sqlite"), url, false);
    Follow(program, path);
    QTRY_COMPARE_WITH_TIMEOUT(
        StatusShown(program), QStringLiteral("following %1, 1 frame received").arg(ShownPath(path)), kWaitMs);
    // This is longer than the 1 s announced in the notice above, which gives a retry left over
    // from the first session time to show itself.
    QTest::qWait(1500);
    QCOMPARE(SharingShown(program), QString());
    QCOMPARE(server.requests().size(), 0);
}
