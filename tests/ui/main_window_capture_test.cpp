// Opening captures: the display states of the main window and what a failed open leaves.
#include "tests/support/temp_dir.h"
#include "tests/ui/fixture_captures.h"
#include "tests/ui/main_window_test.h"
#include "tests/ui/program_under_test.h"

#include <QEvent>
#include <QLabel>
#include <QTest>

#include <sys/stat.h>

using namespace orvex;
using namespace orvex::test;

namespace {

// Expected display of kTrxPayload, compared as a whole list, so order, spelling and the double
// blanks count. The uptime is chosen so that each unit is one: 90061 = 86400 + 3600 + 60 + 1,
// while 59 s stays just below a minute. A change to kTrxPayload needs the matching change here.
const QStringList kTrxLines{
    QStringLiteral("heading:  TRX beacon packet:"),
    QStringLiteral("line 1:  Uptime since start = 90061 s = 1 d 1 h 1 mn 1 s"),
    QStringLiteral("line 2:  Uptime total = 59 s = 0 d 0 h 0 mn 59 s"),
    QStringLiteral("line 3:  Radio DL resets = 3"),
    QStringLiteral("line 4:  Radio DL MCU act. temperature = 23.50 °C"),
    QStringLiteral("line 5:  RF chip act. temperature = -5.12 °C"),
    QStringLiteral("line 6:  RF power amplifier act. temperature = 0.05 °C"),
    QStringLiteral("line 7:  Digipeater forwarded message count = 7"),
    QStringLiteral("line 8:  Last digipeater user sender’s callsign  = QB2ABC"),
    QStringLiteral("line 9:  RX data packets  = 10"),
    QStringLiteral("line 10:  TX data packets  = 11"),
    QStringLiteral("line 11:  Actual RSSI = -84 dBm"),
    QStringLiteral("line 12:  Value of RSSI when carrier detected = -135 dBm"),
};

// Expected display of kObcPayload, compared to the letter like the TRX lines. 3600 s and 86400 s
// sit exactly on an hour and a day, so the smaller units must come out as 0. The heading has to
// stay the first entry, because secondCaptureReplacesTheFirst takes it with constFirst().
const QStringList kObcLines{
    QStringLiteral("heading:  OBC beacon packet:"),
    QStringLiteral("line 1:  OBC reset nunber = 12"),
    QStringLiteral("line 2:  Current uptime since last reset = 3600 s = 0 d 1 h 0 mn 0 s"),
    QStringLiteral("line 3:  Measured battery voltage = 4100 mV"),
    QStringLiteral("line 4:  OBC temperature = 21.00 °C"),
    QStringLiteral("line 5:  Solar panel Z- temperature = 22.00 °C"),
    QStringLiteral("line 6:  Solar panel X+ temperature = 23.00 °C"),
    QStringLiteral("line 7:  Solar panel Y+ temperature = 24.00 °C"),
    QStringLiteral("line 8:  Solar panel Y- temperature = 25.00 °C"),
    QStringLiteral("line 9:  Solar panel X- temperature = 26.00 °C"),
    QStringLiteral("line 10:  OBC free memory = 300 [512B]"),
    QStringLiteral("line 11:  Payload state = 1"),
    QStringLiteral("line 12:  Payload program number = 2"),
    QStringLiteral("line 13:  Payload hardware state = 3"),
    QStringLiteral("line 14:  Uptime of Power Supply Unit = 86400 s = 1 d 0 h 0 mn 0 s"),
    QStringLiteral("line 15:  CRC code = ABCD"),
};

// Expected together with the "frame number" and "selector" entries in the rows where the selector
// group shows; the rows for a single TRX frame have none of the three.
const QString kSelectorCaption = QStringLiteral("selector caption:  Choose the frame to be decoded:");
const QString kOneFrame = QStringLiteral("frame count:  This file contains  1  frame");
// The four trailing blanks are part of the compared text.
const QString kHeader = QStringLiteral("header:  AX.25 header: from ORVEX to CQ    ");

// Records the text of a label each time it is painted.
class PaintRecorder : public QObject
{
public:
    // The label must not be null. The filter goes in at once, so a recorder made before a capture
    // is opened sees the paints of the whole read.
    explicit PaintRecorder(QLabel* label)
        : m_label(label)
    {
        label->installEventFilter(this);
    }
    // Holds one entry per paint event, so a text painted twice stands here twice.
    QStringList painted;
    // Starts true and can only turn false. It also stays true when nothing was painted, so a test
    // has to check the number of paints as well.
    bool photographShown = true;
    // Has to be set before the first paint that matters: a paint that finds it null turns
    // photographShown false.
    QWidget* photograph = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The filter runs before the label handles the event, so the text read here is the one
        // about to be painted.
        if (watched == m_label && event->type() == QEvent::Paint) {
            painted << m_label->text();
            photographShown = photographShown && photograph != nullptr && photograph->isVisible();
        }
        // Returning false passes the event on; returning true would swallow the paint and the
        // label would never be drawn.
        return false;
    }

private:
    QLabel* m_label;
};

} // namespace

void TestMainWindow::displayStates_data()
{
    QTest::addColumn<QByteArray>("capture");
    // What the window shows after the open; %1 stands for the capture's path.
    QTest::addColumn<QStringList>("expected");

    // The lists are joined in parentheses to form one value for the "expected" column. With a
    // single TRX frame, neither the frame number nor the selector is expected.
    QTest::newRow("TRX beacon: one frame, no selector")
        << Bytes(kiss::RawTimeRecord(kReceptionTime) + SatelliteRecord(kTrxPayload))
        << (QStringList{QStringLiteral("path: %1"), QStringLiteral("reception time:  RX date: 12/13/26 09:41:07 UTC"),
                kOneFrame, kHeader}
               + kTrxLines + QStringList{QStringLiteral("Write .HEX file")});
    // A text stamp is expected as recorded, milliseconds included, whereas the raw time of the row
    // above appears as a formatted date.
    QTest::newRow("OBC beacon: the selector group shows even for one frame")
        << Bytes(kiss::TextTimeRecord("2026-12-14 05:10:34.123 UTC") + SatelliteRecord(kObcPayload))
        << (QStringList{QStringLiteral("path: %1"), QStringLiteral("frame number: 1"), kSelectorCaption,
                QStringLiteral("reception time:  RX date: 2026-12-14 05:10:34.123 UTC"), kOneFrame, kHeader}
               + kObcLines + QStringList{QStringLiteral("selector: 1 of 1"), QStringLiteral("Write .HEX file")});
    // The other station's record comes first, yet one frame is expected: it is neither counted nor
    // shown. With no time record in the capture, the date reads "unknown".
    QTest::newRow("test message in Windows-1252, no reception time")
        << Bytes(OtherStationRecord() + SatelliteRecord(kTestMessagePayload))
        << QStringList{QStringLiteral("path: %1"), QStringLiteral("frame number: 1"), kSelectorCaption,
               QStringLiteral("reception time:  RX date: unknown"), kOneFrame, kHeader,
               QStringLiteral("heading:  Test message for radio amateurs:"),
               QStringLiteral("line 1:  Temp 20°C, sender’s test"), QStringLiteral("selector: 1 of 1"),
               QStringLiteral("Write .HEX file")};
    // Three fields give three lines, not twelve. The bad first field is shown as it stands and
    // does not stop the two after it from being decoded.
    QTest::newRow("short TRX beacon with a field that is not a number")
        << Bytes(SatelliteRecord("1x,59,3"))
        << QStringList{QStringLiteral("path: %1"), QStringLiteral("reception time:  RX date: unknown"), kOneFrame,
               kHeader, QStringLiteral("heading:  TRX beacon packet:"),
               QStringLiteral("line 1:  Uptime since start = 1x (not a number)"),
               QStringLiteral("line 2:  Uptime total = 59 s = 0 d 0 h 0 mn 59 s"),
               QStringLiteral("line 3:  Radio DL resets = 3"), QStringLiteral("Write .HEX file")};
    // The capture holds a time and a frame, but neither a reception time nor a frame count is
    // expected, just the notice in the header.
    QTest::newRow("not from the satellite")
        << Bytes(kiss::RawTimeRecord(kReceptionTime) + OtherStationRecord())
        << QStringList{QStringLiteral("path: %1"), QStringLiteral("header:   This KSS file is not from ORVEX !  ")};
    // Here %1 stands in two entries, the path and the header, and both are filled in by the test.
    QTest::newRow("empty file") << QByteArray()
                                << QStringList{QStringLiteral("path: %1"),
                                       QStringLiteral("header: %1   is not a valid file !")};
    QTest::newRow("frame without payload")
        << Bytes(kiss::FrameRecord(kiss::UiFrame("CQ", kiss::kSatelliteCall, "")))
        << QStringList{QStringLiteral("path: %1"), QStringLiteral("reception time:  RX date: unknown"), kOneFrame,
               kHeader, QStringLiteral("heading:  Frame without payload"), QStringLiteral("Write .HEX file")};
}

void TestMainWindow::displayStates()
{
    QFETCH(QByteArray, capture);
    QFETCH(QStringList, expected);
    const TempDir dir;
    const std::string path = dir.write("capture.kss", capture.toStdString());
    ProgramUnderTest program(dir.path());

    program.openThroughMenu(ShownPath(path));

    // The path is known only once the directory exists, so the placeholder is filled here.
    // replaceInStrings changes the list in place and returns it.
    QCOMPARE(program.display(), expected.replaceInStrings(QStringLiteral("%1"), ShownPath(path)));
    // Holds for the empty file and the foreign capture too: those are reported in the window's
    // header, not in a message.
    QCOMPARE(program.messages().recorded(), QStringList());
}

void TestMainWindow::failedOpenLeavesThePreviousCapture_data()
{
    QTest::addColumn<QString>("name");
    // True drops the path on the window, false opens it through the menu.
    QTest::addColumn<bool>("dropped");
    QTest::addColumn<QString>("message");

    // The placeholder stays in the row's text until the test body knows the full path.
    const QString missing = QStringLiteral("cannot open capture file '%1': No such file or directory");
    const QString notRegular = QStringLiteral("cannot read capture file '%1': not a regular file");
    QTest::newRow("typed name of a missing file") << QStringLiteral("missing.kss") << false << missing;
    QTest::newRow("folder") << QStringLiteral("folder.kss") << false << notRegular;
    // Opening a named pipe for reading normally blocks until a writer appears, so a program that
    // simply opened it would hang here instead of reporting an error.
    QTest::newRow("named pipe") << QStringLiteral("pipe.kss") << false << notRegular;
    QTest::newRow("folder dropped on the window") << QStringLiteral("folder.kss") << true << notRegular;
}

void TestMainWindow::failedOpenLeavesThePreviousCapture()
{
    QFETCH(QString, name);
    QFETCH(bool, dropped);
    QFETCH(QString, message);
    const TempDir dir;
    // Two frames are needed so that the window can stand on one that is not the first when the
    // open fails.
    const std::string good = dir.write(
        "good.kss", kiss::RawTimeRecord(kReceptionTime) + SatelliteRecord(kTrxPayload) + SatelliteRecord(kObcPayload));
    // The folder and the pipe are made for each row, whichever name it uses; missing.kss is never
    // created.
    QVERIFY(::mkdir(dir.file("folder.kss").c_str(), 0755) == 0);
    QVERIFY(::mkfifo(dir.file("pipe.kss").c_str(), 0644) == 0);
    ProgramUnderTest program(dir.path());
    program.openThroughMenu(ShownPath(good));
    // Moves to the OBC frame. If the failed open fell back to the first frame, the comparison with
    // "before" would show it.
    QTest::keyClick(&program.mainWindow(), Qt::Key_Up);
    const QStringList before = program.display();
    QVERIFY(before.contains(QStringLiteral("heading:  OBC beacon packet:")));

    const QString failing = ShownPath(dir.file(name.toStdString()));
    if (dropped)
        QVERIFY(program.dropFile(failing));
    else
        program.openThroughMenu(failing);
    // Keeps processing events until the message arrives or the time runs out, so the message need
    // not be there as soon as the call returns.
    QTRY_COMPARE(program.messages().recorded().size(), 1);

    // Compares everything on display, so the path entry must still name the good capture and not
    // the failing one.
    QCOMPARE(program.display(), before);
    QCOMPARE(program.messages().recorded(), QStringList{message.arg(failing)});
    // The previous capture is still loaded: stepping decodes its first frame again.
    QTest::keyClick(&program.mainWindow(), Qt::Key_Down);
    QVERIFY(program.display().contains(QStringLiteral("heading:  TRX beacon packet:")));
}

void TestMainWindow::cancelledDialogShowsIdle()
{
    const TempDir dir;
    const std::string path = dir.write("a.kss", SatelliteRecord(kTrxPayload));
    ProgramUnderTest program(dir.path());
    program.openThroughMenu(ShownPath(path));

    // An empty optional answers the dialog without a file name, which stands for the user
    // cancelling it.
    program.openDialog().setNextAnswer(std::nullopt);
    program.choose(QStringLiteral("OpenKSSfile1"));

    // After the cancel, the frame's texts are gone and the photograph is back, while the path and
    // the .HEX command remain.
    QCOMPARE(program.display(),
        (QStringList{QStringLiteral("path: ") + ShownPath(path), QStringLiteral("photograph"),
            QStringLiteral("Write .HEX file")}));
}

void TestMainWindow::truncatedCaptureShowsCompleteFrames()
{
    const TempDir dir;
    // The first 20 bytes of a record stand for one still being written. The message expected below
    // names the same 20, so the two must change together.
    const std::string cutRecord = SatelliteRecord(kObcPayload).substr(0, 20);
    const std::string path
        = dir.write("growing.kss", SatelliteRecord(kTrxPayload) + SatelliteRecord(kTestMessagePayload) + cutRecord);
    ProgramUnderTest program(dir.path());

    program.openThroughMenu(ShownPath(path));

    // The cut record is not counted: three were begun and two are complete.
    QVERIFY(program.display().contains(QStringLiteral("frame count:  This file contains  2  frames")));
    QVERIFY(program.display().contains(QStringLiteral("heading:  TRX beacon packet:")));
    QCOMPARE(program.messages().recorded(),
        QStringList{QStringLiteral("The capture file '%1' ends inside a record (its logger may still be writing "
                                   "it): the last 20 bytes were ignored.")
                        .arg(ShownPath(path))});
}

void TestMainWindow::runningCountShowsWhileReading()
{
    const TempDir dir;
    // Enough frames for reading to last through the ten or more paints required below.
    constexpr int kFrames = 20000;
    std::string capture;
    for (int i = 0; i < kFrames; ++i)
        capture += SatelliteRecord(kTrxPayload);
    const std::string path = dir.write("long.kss", capture);
    ProgramUnderTest program(dir.path());
    // Has to be set before the open. With no wait between updates, the number of counts depends
    // less on the machine's speed.
    program.mainWindow().setProgressInterval(std::chrono::milliseconds(0));
    // Declared after the program, so it is destroyed first and never outlives the label it
    // watches.
    PaintRecorder countLabel(program.control<QLabel>(QStringLiteral("Label4")));
    countLabel.photograph = program.control<QLabel>(QStringLiteral("Image1"));

    program.openThroughMenu(ShownPath(path));

    // Counts painted over the photograph while reading, each above the one before.
    QStringList counts = countLabel.painted.filter(QRegularExpression(QStringLiteral("^\\d+$")));
    // Also guards constLast() below, which must not be called on an empty list.
    QVERIFY2(counts.size() >= 10, qPrintable(counts.join(QLatin1Char(' '))));
    QVERIFY(countLabel.photographShown);
    // The comparison is strict, so painting the same count twice would fail as well.
    for (qsizetype i = 1; i < counts.size(); ++i)
        QVERIFY(counts[i].toInt() > counts[i - 1].toInt());
    // The total itself is not among these counts: it appears inside a sentence, which the
    // digits-only filter leaves out.
    QVERIFY(counts.constLast().toInt() < kFrames);
    QVERIFY(program.display().contains(QStringLiteral("frame count:  This file contains  20000  frames")));
}

void TestMainWindow::secondCaptureReplacesTheFirst()
{
    const TempDir dir;
    // Three frames and no time record, so the reception time checked at the end can come only from
    // the second capture.
    const std::string first = dir.write("first.kss",
        SatelliteRecord(kTrxPayload) + SatelliteRecord(kObcPayload) + SatelliteRecord(kTestMessagePayload));
    const std::string second
        = dir.write("second.kss", kiss::RawTimeRecord(kReceptionTime) + SatelliteRecord(kObcPayload));
    ProgramUnderTest program(dir.path());
    program.openThroughMenu(ShownPath(first));
    // Leaves the selector at 3, a position the second capture does not have; one carried over
    // would show in the checks for "1 of 1" and frame number 1.
    QTest::keyClick(&program.mainWindow(), Qt::Key_End);

    program.openThroughMenu(ShownPath(second));

    const QStringList shown = program.display();
    QVERIFY(shown.contains(QStringLiteral("selector: 1 of 1")));
    QVERIFY(shown.contains(QStringLiteral("frame number: 1")));
    QVERIFY(shown.contains(QStringLiteral("reception time:  RX date: 12/13/26 09:41:07 UTC")));
    QVERIFY(shown.contains(kObcLines.constFirst()));
}
