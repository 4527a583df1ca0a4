// Following a capture that another logger is still writing.
#include "archive/archive.h"
#include "station/settings_store.h"
#include "station/station_settings.h"
#include "tests/support/temp_dir.h"
#include "tests/ui/live_window_test.h"
#include "ui/main_window/frame_selector.h"

#include <QFile>
#include <QSettings>
#include <QTest>

#include <algorithm>

using namespace orvex;
using namespace orvex::test;

namespace {

// Writes KISS records to a capture file, has the window follow it, appends more and checks the
// frame, count, status line and notice on display. Follow sets the path as the open dialog's next
// answer before choosing the menu item, which takes that answer. Growth is noticed only while the
// event loop runs, so an expected change is polled for, and the absence of one is checked after a
// fixed 700 ms. The station settings live in a store that the tests share, which init empties
// between them.
void Follow(ProgramUnderTest& program, const std::string& path)
{
    program.openDialog().setNextAnswer(ShownPath(path));
    program.choose(QStringLiteral("Followcapture1"));
}

// The count and the selector as CountShown gives them.
QString Count(int frames, const QString& selector = {})
{
    // Count(2, "2 of 2") gives "frame count:  This file contains  2  frames | selector: 2 of 2".
    // Without a selector the text ends after the bar and its blank, just as CountShown leaves it
    // when no selector is on display.
    return QStringLiteral("frame count:  This file contains  %1  frame%2 | %3")
        .arg(frames)
        .arg(frames == 1 ? "" : "s")
        .arg(selector.isEmpty() ? QString() : QStringLiteral("selector: ") + selector);
}

} // namespace

// QTest calls this slot by name before each test function and each data row, also for the tests of
// this class in the other files. Without it a call sign or archive stored by one test would still
// be in force in the next.
void TestLiveWindow::init()
{
    // Each test starts from the defaults.
    station::SettingsStore().clear();
}

// The window follows the last frame as records come, also one written in two parts.
void TestLiveWindow::followedCaptureGrowsAndFollowsTheLastFrame()
{
    const TempDir dir;
    // A time record applies to the frame after it. This one is 09:41:07.999 UTC, and the display
    // below shows 09:41:07, so the milliseconds are cut off and not rounded.
    const std::string path = dir.write("pass.kss", kiss::RawTimeRecord(1797154867999) + MessageRecord(1));
    ProgramUnderTest program(dir.path());
    Follow(program, path);

    QCOMPARE(program.display().constFirst(), QStringLiteral("path: ") + ShownPath(path));
    QCOMPARE(FrameShown(program), QStringLiteral("1: message 1"));
    QVERIFY(program.display().contains(QStringLiteral("header:  AX.25 header: from ORVEX to CQ    ")));
    QVERIFY(program.display().contains(QStringLiteral("reception time:  RX date: 12/13/26 09:41:07 UTC")));
    QCOMPARE(StatusShown(program), QStringLiteral("following %1, 1 frame received").arg(ShownPath(path)));
    QVERIFY(StopLiveEnabled(program));

    // Another station's frame is received but gets no number, so message 2 becomes frame 2 and not
    // 3.
    AppendFile(path, OtherFrameRecord() + MessageRecord(2));
    QTRY_COMPARE_WITH_TIMEOUT(FrameShown(program), QStringLiteral("2: message 2"), kWaitMs);
    QCOMPARE(CountShown(program), Count(2, QStringLiteral("2 of 2")));
    // No time record precedes this frame, and the time of frame 1 must not carry over to it.
    QVERIFY(program.display().contains(QStringLiteral("reception time:  RX date: unknown")));

    // A record cut in the middle waits for its end.
    const std::string third = MessageRecord(3);
    AppendFile(path, third.substr(0, 12));
    // Nothing on display marks that the first half was read, so the test gives the window a fixed
    // time in which it could wrongly show or discard the partial record.
    QTest::qWait(700);
    QCOMPARE(FrameShown(program), QStringLiteral("2: message 2"));
    AppendFile(path, third.substr(12));
    QTRY_COMPARE_WITH_TIMEOUT(FrameShown(program), QStringLiteral("3: message 3"), kWaitMs);
    QCOMPARE(CountShown(program), Count(3, QStringLiteral("3 of 3")));
    // Four frames are received, the three messages and the other station's frame, while the count
    // above and the HEX lines below stay at three.
    QTRY_COMPARE_WITH_TIMEOUT(
        StatusShown(program), QStringLiteral("following %1, 4 frames received").arg(ShownPath(path)), kWaitMs);

    // The live capture is exported like an opened one.
    program.choose(QStringLiteral("Writehexfile1"));
    const std::string hex = ReadFile(dir.file("pass.HEX"));
    QCOMPARE(std::count(hex.begin(), hex.end(), '\n'), 3);

    program.choose(QStringLiteral("Stoplive1"));
    QVERIFY(!StopLiveEnabled(program));
    QCOMPARE(StatusShown(program), QStringLiteral("stopped following %1, 4 frames received").arg(ShownPath(path)));
    // The file goes on growing after the stop; showing message 5 would mean that it is still being
    // read.
    AppendFile(path, MessageRecord(5));
    QTest::qWait(700);
    QCOMPARE(FrameShown(program), QStringLiteral("3: message 3"));
    QVERIFY(program.messages().recorded().isEmpty());
}

// On an earlier frame only the count and the range grow; back on the last, it follows again.
void TestLiveWindow::earlierFrameStaysWhileFramesArrive()
{
    const TempDir dir;
    const std::string path = dir.write("pass.kss", MessageRecord(1) + SatelliteFrameRecord(kObc));
    ProgramUnderTest program(dir.path());
    Follow(program, path);
    // A capture that already holds frames is shown at its end, as it is followed.
    QCOMPARE(FrameShown(program), QStringLiteral("2: OBC reset nunber = 12"));

    // Stepping back from frame 2 to frame 1 leaves the last frame, which is what stops the display
    // from moving on with new arrivals.
    program.control<ui::FrameSelector>(QStringLiteral("UpDown1"))->stepBy(-1);
    QCOMPARE(FrameShown(program), QStringLiteral("1: message 1"));
    const QStringList before = program.display();

    AppendFile(path, MessageRecord(3) + SatelliteFrameRecord(kTrx));
    // The frame on display does not change here, so the count is the sign that both records have
    // arrived.
    QTRY_COMPARE_WITH_TIMEOUT(CountShown(program), Count(4, QStringLiteral("1 of 4")), kWaitMs);
    QStringList after = program.display();
    // Only the count changed.
    QCOMPARE(after.filter(QRegularExpression("^frame count: ")).size(), 1);
    // The count line is blanked in both lists rather than removed, so that the number and order of
    // the lines are still compared. The selector line is rewritten in the expected list only, from
    // "1 of 2" to "1 of 4".
    after.replaceInStrings(QRegularExpression("^frame count: .*"), QString());
    QStringList expected = before;
    expected.replaceInStrings(QRegularExpression("^frame count: .*"), QString());
    expected.replaceInStrings(QRegularExpression("^selector: .*"), QStringLiteral("selector: 1 of 4"));
    QCOMPARE(after, expected);

    QTest::keyClick(&program.mainWindow(), Qt::Key_End);
    // The satellite's first value is 90061 s, which is 86400 + 3600 + 60 + 1 and so reads 1 d 1 h
    // 1 mn 1 s.
    QCOMPARE(FrameShown(program), QStringLiteral("4: Uptime since start = 90061 s = 1 d 1 h 1 mn 1 s"));
    AppendFile(path, MessageRecord(5));
    QTRY_COMPARE_WITH_TIMEOUT(FrameShown(program), QStringLiteral("5: message 5"), kWaitMs);
}

// A followed file that shrinks or is replaced (log rotation) is shown again from its start.
void TestLiveWindow::rewrittenCaptureIsShownFromItsStart()
{
    const TempDir dir;
    const std::string path = dir.write("pass.kss", MessageRecord(1) + MessageRecord(2) + MessageRecord(3));
    ProgramUnderTest program(dir.path());
    Follow(program, path);
    QCOMPARE(FrameShown(program), QStringLiteral("3: message 3"));

    // One record in place of three makes the file shorter than what was already read. As it is
    // another station's frame, the window goes back to the photograph and a count of 0, with
    // nothing to export.
    dir.write("pass.kss", OtherFrameRecord());
    QTRY_VERIFY_WITH_TIMEOUT(program.display().contains(QStringLiteral("photograph")), kWaitMs);
    QCOMPARE(CountShown(program), QStringLiteral("frame count: 0 | "));
    QVERIFY(!program.display().contains(QStringLiteral("Write .HEX file")));

    AppendFile(path, kiss::RawTimeRecord(1797154867999) + SatelliteFrameRecord(kTrx));
    // A single frame is shown without a selector; it comes back with the second frame below.
    QTRY_COMPARE_WITH_TIMEOUT(CountShown(program), Count(1), kWaitMs);
    QVERIFY2(program.display().contains(QStringLiteral("header:  AX.25 header: from ORVEX to CQ    ")),
        qPrintable(program.display().join('\n')));
    QVERIFY(program.display().contains(QStringLiteral("reception time:  RX date: 12/13/26 09:41:07 UTC")));
    QVERIFY(!program.display().contains(QStringLiteral("photograph")));
    QCOMPARE(program.display().constFirst(), QStringLiteral("path: ") + ShownPath(path));

    AppendFile(path, MessageRecord(9));
    // The number is 2 because counting began again with the new content; the three frames of the
    // old content no longer count.
    QTRY_COMPARE_WITH_TIMEOUT(FrameShown(program), QStringLiteral("2: message 9"), kWaitMs);
    QCOMPARE(CountShown(program), Count(2, QStringLiteral("2 of 2")));
}

// The new file has to be opened before the capture on display is given up. A failure is told in
// one message box and leaves the display, the status line and Stop live as they were.
void TestLiveWindow::followingAMissingFileLeavesTheCapture()
{
    const TempDir dir;
    const std::string path = dir.write("first.kss", MessageRecord(1) + MessageRecord(2));
    ProgramUnderTest program(dir.path());
    program.openThroughMenu(ShownPath(path));
    const QStringList before = program.display();

    Follow(program, dir.file("missing.kss"));
    QCOMPARE(program.display(), before);
    QCOMPARE(program.messages().recorded().size(), 1);
    QVERIFY(program.messages().recorded().constFirst().contains(QStringLiteral("missing.kss")));
    QVERIFY(!StopLiveEnabled(program));
    QCOMPARE(StatusShown(program), QString());

    // A cancelled dialog changes nothing either.
    program.openDialog().setNextAnswer(std::nullopt);
    program.choose(QStringLiteral("Followcapture1"));
    QCOMPARE(program.display(), before);
}

// "Open .KSS file" replaces the live capture; a cancelled dialog leaves it growing.
void TestLiveWindow::openingAFileEndsLiveReception()
{
    const TempDir dir;
    const std::string followed = dir.write("pass.kss", MessageRecord(1));
    const std::string other = dir.write("other.kss", SatelliteFrameRecord(kTrx));
    ProgramUnderTest program(dir.path());
    Follow(program, followed);

    program.openDialog().setNextAnswer(std::nullopt);
    program.choose(QStringLiteral("OpenKSSfile1"));
    QCOMPARE(FrameShown(program), QStringLiteral("1: message 1"));
    QVERIFY(StopLiveEnabled(program));
    // A further record shows that the cancelled dialog left reception running, and not merely its
    // status line and menu item.
    AppendFile(followed, MessageRecord(2));
    QTRY_COMPARE_WITH_TIMEOUT(FrameShown(program), QStringLiteral("2: message 2"), kWaitMs);

    // A file that cannot be read ends live reception but keeps its frames on display.
    program.openThroughMenu(ShownPath(dir.file("missing.kss")));
    QCOMPARE(FrameShown(program), QStringLiteral("2: message 2"));
    QVERIFY(!StopLiveEnabled(program));
    QVERIFY(StatusShown(program).startsWith(QStringLiteral("stopped following")));

    program.openThroughMenu(ShownPath(other));
    QCOMPARE(program.display().constFirst(), QStringLiteral("path: ") + ShownPath(other));
    QCOMPARE(CountShown(program), Count(1));
    // Opening another file clears the status line, whereas the failed open above left "stopped
    // following" in it.
    QCOMPARE(StatusShown(program), QString());
    // The file followed before grows once more; its frame must not be added to the capture that is
    // now open.
    AppendFile(followed, MessageRecord(3));
    QTest::qWait(700);
    QCOMPARE(CountShown(program), Count(1));
}

// Until a satellite frame comes the photograph shows with the count; once stopped, the window
// says what an opened capture of the same records would.
void TestLiveWindow::stoppingWithoutSatelliteFrames()
{
    const TempDir dir;
    const std::string path = dir.write("pass.kss", "");
    ProgramUnderTest program(dir.path());
    Follow(program, path);
    const QString pathLine = QStringLiteral("path: ") + ShownPath(path);
    QCOMPARE(
        program.display(), (QStringList{pathLine, QStringLiteral("photograph"), QStringLiteral("frame count: 0")}));

    AppendFile(path, OtherFrameRecord());
    // The display stays the same when another station's frame comes, so only the received count in
    // the status line tells that it was read.
    QTRY_VERIFY_WITH_TIMEOUT(StatusShown(program).endsWith(QStringLiteral(", 1 frame received")), kWaitMs);
    QCOMPARE(
        program.display(), (QStringList{pathLine, QStringLiteral("photograph"), QStringLiteral("frame count: 0")}));
    // Stopping settles the matter: records came but none from the satellite, so the header line
    // replaces the photograph and the count.
    program.choose(QStringLiteral("Stoplive1"));
    QCOMPARE(
        program.display(), (QStringList{pathLine, QStringLiteral("header:   This KSS file is not from ORVEX !  ")}));

    // Nothing received at all: the photograph alone, as before the capture was chosen.
    Follow(program, dir.write("empty.kss", ""));
    program.choose(QStringLiteral("Stoplive1"));
    QCOMPARE(program.display(),
        (QStringList{QStringLiteral("path: ") + ShownPath(dir.file("empty.kss")), QStringLiteral("photograph")}));
}

// An empty notice together with keep means that the frames must reach the archive. In the rows
// with a notice the settings ask for archiving but the call sign does not allow it.
void TestLiveWindow::receivedFramesFollowTheStationSettings_data()
{
    QTest::addColumn<bool>("keep");
    QTest::addColumn<QString>("callSign");
    QTest::addColumn<QString>("notice");
    QTest::newRow("kept in the archive the settings name, under their call sign")
        << true << QStringLiteral("DL1ABC") << QString();
    // Blanks around the call sign and lower case are put right without a notice, and the frames
    // are stored under DL1ABC. A blank inside, as in the last row, is not repaired but reported.
    QTest::newRow("stored in lower case with blanks around it") << true << QStringLiteral(" dl1abc ") << QString();
    // Not archiving is the user's choice here, so no notice is expected.
    QTest::newRow("not kept") << false << QStringLiteral("DL1ABC") << QString();
    QTest::newRow("no call sign: not archived, and said")
        << true << QString()
        << QStringLiteral("the frames are not archived: no call sign; set the call sign in Station…");
    QTest::newRow("a stored call sign with a blank inside: not archived, and said")
        << true << QStringLiteral("DL1 ABC")
        << QStringLiteral("the frames are not archived: the call sign 'DL1 ABC' in the window's Station settings "
                          "holds a blank: a call sign is one word; correct it in Station…");
}

// Live reception archives as "Station…" says, from the next start on.
void TestLiveWindow::receivedFramesFollowTheStationSettings()
{
    QFETCH(bool, keep);
    QFETCH(QString, callSign);
    QFETCH(QString, notice);
    const TempDir dir;
    station::StationSettings settings;
    settings.callSign = callSign;
    settings.archive = QString::fromStdString(dir.file("station.sqlite"));
    settings.keepReceivedFrames = keep;
    station::StoreStationSettings(settings);
    // One frame is in the file before it is followed and one is appended later; the archive must
    // hold both.
    const std::string path = dir.write("pass.kss", kiss::RawTimeRecord(1797154867999) + SatelliteFrameRecord(kObc));
    {
        ProgramUnderTest program(dir.path());
        Follow(program, path);
        AppendFile(path, MessageRecord(2));
        QTRY_COMPARE_WITH_TIMEOUT(FrameShown(program), QStringLiteral("2: message 2"), kWaitMs);
        // Said once for the session, not once per frame.
        QCOMPARE(NoticeShown(program).section(QStringLiteral("UTC: "), 1), notice);
        program.choose(QStringLiteral("Stoplive1"));
        // Closing the program writes what live reception still had queued.
    }
    // When nothing is to be kept, the archive file must not even be created.
    QCOMPARE(QFile::exists(settings.archive), keep && notice.isEmpty());
    // Without an archive file there is nothing to open and read back.
    if (!keep || !notice.isEmpty())
        return;
    const archive::Archive archive(dir.file("station.sqlite"));
    QCOMPARE(archive.counts().frames, std::uint64_t{2});
    QStringList stations;
    archive.forEachFrame({}, [&stations](const archive::ArchivedFrame& frame) {
        stations << QString::fromStdString(std::string(frame.stations));
        // Returning true asks for the next frame, so the list gets an entry for each of the two
        // frames.
        return true;
    });
    QCOMPARE(stations, (QStringList{QStringLiteral("DL1ABC"), QStringLiteral("DL1ABC")}));
}
