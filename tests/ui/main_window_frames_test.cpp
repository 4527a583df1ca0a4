// Stepping through frames with the selector and the keyboard, and writing the .HEX file.
#include "tests/support/temp_dir.h"
#include "tests/ui/fixture_captures.h"
#include "tests/ui/main_window_test.h"
#include "tests/ui/program_under_test.h"
#include "ui/main_window/frame_selector.h"

#include <QDir>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

using namespace orvex;
using namespace orvex::test;

namespace {

// Three frames: a TRX beacon, a test message and an OBC beacon.
std::string ThreeFrames()
{
    // The order is relied on: kFirstFrame to kThirdFrame name the headings in this sequence, and
    // changedCaptureShowsTheNotice takes the size of the TRX record as the offset of the second
    // frame.
    return SatelliteRecord(kTrxPayload) + SatelliteRecord(kTestMessagePayload) + SatelliteRecord(kObcPayload);
}

// Returns the frame number and the payload heading on display.
QString FrameShown(ProgramUnderTest& program)
{
    const QStringList shown = program.display();
    const QStringList number = shown.filter(QRegularExpression(QStringLiteral("^frame number: ")));
    const QStringList heading = shown.filter(QRegularExpression(QStringLiteral("^heading: ")));
    // An entry that is not on display leaves its side empty instead of failing here, so the
    // caller's comparison shows what is missing. The check for empty lists is needed because
    // constFirst() requires an element.
    return (number.isEmpty() ? QString() : number.constFirst()) + QStringLiteral(" | ")
        + (heading.isEmpty() ? QString() : heading.constFirst());
}

const QString kFirstFrame = QStringLiteral("frame number: 1 | heading:  TRX beacon packet:");
const QString kSecondFrame = QStringLiteral("frame number: 2 | heading:  Test message for radio amateurs:");
const QString kThirdFrame = QStringLiteral("frame number: 3 | heading:  OBC beacon packet:");

// Returns the hex line of bytes: two upper-case digits and a blank per byte.
QByteArray HexLineOf(const std::string& bytes)
{
    // toHex puts the separator between bytes but not after the last one, hence the added blank:
    // bytes C0 DB give "C0 DB ".
    return QByteArray::fromStdString(bytes).toHex(' ').toUpper() + ' ';
}

} // namespace

void TestMainWindow::selectorStopsAtBothEnds()
{
    const TempDir dir;
    const std::string path = dir.write("three.kss", ThreeFrames());
    ProgramUnderTest program(dir.path());
    program.openThroughMenu(ShownPath(path));
    auto* selector = program.control<ui::FrameSelector>(QStringLiteral("UpDown1"));
    auto* up = selector->findChild<QToolButton*>(QStringLiteral("upButton"));
    auto* down = selector->findChild<QToolButton*>(QStringLiteral("downButton"));
    // Created after the open, so only moves made by the clicks below are counted.
    QSignalSpy moves(selector, &ui::FrameSelector::moved);
    QCOMPARE(FrameShown(program), kFirstFrame);

    QTest::mouseClick(down, Qt::LeftButton);
    // A click at the lower end must not even emit the signal, since a repeated "moved" would mean
    // decoding the same frame again for nothing.
    QCOMPARE(moves.count(), 0);
    QCOMPARE(FrameShown(program), kFirstFrame);

    QTest::mouseClick(up, Qt::LeftButton);
    QCOMPARE(FrameShown(program), kSecondFrame);
    QTest::mouseClick(up, Qt::LeftButton);
    QCOMPARE(FrameShown(program), kThirdFrame);
    QVERIFY(program.display().contains(QStringLiteral("selector: 3 of 3")));
    QTest::mouseClick(up, Qt::LeftButton);
    // Three clicks up from frame 1 make two moves, 1 to 2 and 2 to 3; the third stops at the end.
    QCOMPARE(moves.count(), 2);
    QCOMPARE(FrameShown(program), kThirdFrame);

    QTest::mouseClick(down, Qt::LeftButton);
    // One click down is enough to leave the end, so the click beyond it was not stored up.
    QCOMPARE(FrameShown(program), kSecondFrame);
    QCOMPARE(program.messages().recorded(), QStringList());
}

void TestMainWindow::keyboardStepsThroughFrames_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<QList<int>>("keys");
    QTest::addColumn<QString>("shown");

    // Each key sequence runs once per target, because a line edit has uses of its own for keys
    // such as Home and End; the frames must step even when the path box receives them.
    for (const QString& target : {QStringLiteral("the window"), QStringLiteral("the path box")}) {
        const QByteArray on = target.toLatin1();
        QTest::newRow("End on " + on) << target << QList<int>{Qt::Key_End} << kThirdFrame;
        QTest::newRow("End then Home on " + on) << target << QList<int>{Qt::Key_End, Qt::Key_Home} << kFirstFrame;
        QTest::newRow("Up on " + on) << target << QList<int>{Qt::Key_Up} << kSecondFrame;
        QTest::newRow("Up then Down on " + on) << target << QList<int>{Qt::Key_Up, Qt::Key_Down} << kFirstFrame;
        // One page step from frame 1 of 3 would pass the end unless it were cut to the last frame.
        QTest::newRow("Page Up stops at the last frame on " + on)
            << target << QList<int>{Qt::Key_PageUp} << kThirdFrame;
        // End comes first to give the step room; from frame 1 the row would pass even if the key
        // did nothing.
        QTest::newRow("Page Down stops at the first frame on " + on)
            << target << QList<int>{Qt::Key_End, Qt::Key_PageDown} << kFirstFrame;
    }
}

void TestMainWindow::keyboardStepsThroughFrames()
{
    QFETCH(QString, target);
    QFETCH(QList<int>, keys);
    QFETCH(QString, shown);
    const TempDir dir;
    const std::string path = dir.write("three.kss", ThreeFrames());
    ProgramUnderTest program(dir.path());
    program.openThroughMenu(ShownPath(path));
    // The cast gives both branches of the conditional a common type, as the window and the line
    // edit are different classes.
    QWidget* receiver = target == QLatin1String("the window") ? static_cast<QWidget*>(&program.mainWindow())
                                                              : program.control<QLineEdit>(QStringLiteral("Edit1"));

    for (const int key : keys)
        QTest::keyClick(receiver, static_cast<Qt::Key>(key));

    QCOMPARE(FrameShown(program), shown);
}

void TestMainWindow::selectorReachesFramesBeyond32767()
{
    const TempDir dir;
    // Above 32767, the largest value of a signed 16-bit integer, so a position kept in that type
    // could not reach the last frame.
    constexpr int kFrames = 40000;
    std::string capture;
    // Counting from 1 makes message n the payload of frame n, so the text shown proves which frame
    // was decoded.
    for (int i = 1; i <= kFrames; ++i)
        capture += SatelliteRecord("Message " + std::to_string(i));
    const std::string path = dir.write("year.kss", capture);
    ProgramUnderTest program(dir.path());
    program.openThroughMenu(ShownPath(path));

    QTest::keyClick(&program.mainWindow(), Qt::Key_End);
    QVERIFY(program.display().contains(QStringLiteral("line 1:  Message 40000")));
    QTest::keyClick(&program.mainWindow(), Qt::Key_Down);

    const QStringList shown = program.display();
    // The number, the payload and the selector are checked separately; each could go wrong alone
    // with large positions.
    QVERIFY(shown.contains(QStringLiteral("frame number: 39999")));
    QVERIFY(shown.contains(QStringLiteral("line 1:  Message 39999")));
    QVERIFY(shown.contains(QStringLiteral("selector: 39999 of 40000")));
}

void TestMainWindow::writeHexFileWritesDecodedFrames()
{
    const TempDir dir;
    QVERIFY(::mkdir(dir.file("captures").c_str(), 0755) == 0);
    // 0xC0 and 0xDB in a payload stand escaped in the capture and unescaped in the export.
    const std::string escaped = kiss::UiFrame("CQ", kiss::kSatelliteCall, "Voil\xC0 \xDB");
    const std::string trx = kiss::UiFrame("CQ", kiss::kSatelliteCall, kTrxPayload);
    // The other station's record and the time record stand between the two frames to show that
    // neither reaches the export.
    const std::string path = dir.write("captures/pass.kss",
        kiss::FrameRecord(escaped) + OtherStationRecord() + kiss::RawTimeRecord(kReceptionTime)
            + kiss::FrameRecord(trx));
    // An export of the same name already exists; the comparison of the whole file below fails if
    // any of its text survives.
    dir.write("pass.HEX", "an older export\r\n");
    ProgramUnderTest program(dir.path());
    program.openThroughMenu(ShownPath(path));
    // The export goes to the folder that was current when the window was first shown.
    QDir::setCurrent(ShownPath(dir.file("captures")));

    program.choose(QStringLiteral("Writehexfile1"));

    // One line per satellite frame, in capture order, each ending in a blank and CR LF.
    QCOMPARE(QByteArray::fromStdString(ReadFile(dir.file("pass.HEX"))),
        HexLineOf(escaped) + "\r\n" + HexLineOf(trx) + "\r\n");
    QCOMPARE(program.control<QLineEdit>(QStringLiteral("Edit1"))->text(), QStringLiteral(" Writing pass.HEX"));
    QCOMPARE(program.messages().recorded(), QStringList());
}

void TestMainWindow::failedWriteHexFileKeepsTheWindow()
{
    const TempDir dir;
    const std::string path = dir.write("pass.kss", SatelliteRecord(kTrxPayload));
    // A folder where the export should go cannot be replaced by it.
    QVERIFY(::mkdir(dir.file("pass.HEX").c_str(), 0755) == 0);
    ProgramUnderTest program(dir.path());
    program.openThroughMenu(ShownPath(path));
    // Taken before the command, so the comparison also shows that the path box did not change to
    // the "Writing" text.
    const QStringList before = program.display();

    program.choose(QStringLiteral("Writehexfile1"));

    QCOMPARE(program.display(), before);
    // The message names the export's full path and carries the system's reason, here for a folder
    // in the way of a file.
    QCOMPARE(program.messages().recorded(),
        QStringList{
            QStringLiteral("cannot replace export file '%1': Is a directory").arg(ShownPath(dir.file("pass.HEX")))});
}

void TestMainWindow::changedCaptureShowsTheNotice_data()
{
    QTest::addColumn<QString>("change");
    // The second and third frames as they show after the change.
    QTest::addColumn<QString>("second");
    QTest::addColumn<QString>("third");

    // Only the frame number is left open, so arg(2) and arg(3) give the texts for the second and
    // third frames.
    const QString notice
        = QStringLiteral("frame number: %1 | heading:  the capture changed on disk since it was opened; open it again");
    // The cut leaves part of the second frame and nothing of the third, so both show the notice.
    QTest::newRow("truncated inside the second frame") << QStringLiteral("truncate") << notice.arg(2) << notice.arg(3);
    // The length stays the same, so the third frame keeps its place and its bytes.
    QTest::newRow("message rewritten in place") << QStringLiteral("rewrite") << notice.arg(2) << kThirdFrame;
    // Both frames read as before, because the window goes on using the file it opened and not the
    // one now under that name.
    QTest::newRow("replaced by another file") << QStringLiteral("replace") << kSecondFrame << kThirdFrame;
}

// A capture changed on disk after it was opened: a frame that no longer reads as it did shows the
// notice and none of its bytes, old or new; the others show as before, and so does a capture
// replaced under its name, which the window still reads as it was opened.
void TestMainWindow::changedCaptureShowsTheNotice()
{
    QFETCH(QString, change);
    QFETCH(QString, second);
    QFETCH(QString, third);
    const TempDir dir;
    const std::string path = dir.write("three.kss", ThreeFrames());
    ProgramUnderTest program(dir.path());
    program.openThroughMenu(ShownPath(path));
    QCOMPARE(FrameShown(program), kFirstFrame);

    // The first record starts at offset 0, so its size is where the second begins. Changes at
    // secondStart + 20 leave the first frame whole.
    const std::size_t secondStart = SatelliteRecord(kTrxPayload).size();
    if (change == QStringLiteral("truncate")) {
        QVERIFY(::truncate(path.c_str(), static_cast<off_t>(secondStart + 20)) == 0);
    } else if (change == QStringLiteral("rewrite")) {
        std::string bytes = ThreeFrames();
        bytes[secondStart + 20] = 'X';
        dir.write("three.kss", bytes);
    } else {
        // Same size as the capture but without a single valid record, so the length cannot give
        // the exchange away and reading it by name would find no frames.
        dir.write("other.kss", std::string(ThreeFrames().size(), 'x'));
        // The rename moves the name to the new file; the old one lives on for as long as it is
        // held open.
        QVERIFY(std::rename(dir.file("other.kss").c_str(), path.c_str()) == 0);
    }

    QTest::keyClick(&program.mainWindow(), Qt::Key_Up);
    QCOMPARE(FrameShown(program), second);
    // Skipped for the replaced file, whose second frame is expected to show its normal texts.
    if (second != kSecondFrame) {
        const QStringList shown = program.display();
        // Matches a reception time or payload line that has text after its label, so none of the
        // frame's content may be left beside the notice.
        QCOMPARE(shown.filter(QRegularExpression(QStringLiteral("^(reception time|line [0-9]+): ."))), QStringList());
    }
    QTest::keyClick(&program.mainWindow(), Qt::Key_Up);
    QCOMPARE(FrameShown(program), third);
    // Returns to a frame that no change touched, to show that the notice does not stick once a
    // readable frame is chosen.
    QTest::keyClick(&program.mainWindow(), Qt::Key_Home);
    QCOMPARE(FrameShown(program), kFirstFrame);
    QVERIFY(program.display().contains(QStringLiteral("line 1:  Uptime since start = 90061 s = 1 d 1 h 1 mn 1 s")));
    // The change is reported in the heading alone, not in a message as well.
    QCOMPARE(program.messages().recorded(), QStringList());
}
