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

const QStringList kTrxLines{
    QStringLiteral("Label6:  TRX beacon packet:"),
    QStringLiteral("Label7:  Uptime since start = 90061 s = 1 d 1 h 1 mn 1 s"),
    QStringLiteral("Label8:  Uptime total = 59 s = 0 d 0 h 0 mn 59 s"),
    QStringLiteral("Label9:  Radio DL resets = 3"),
    QStringLiteral("Label10:  Radio DL MCU act. temperature = 23.50 °C"),
    QStringLiteral("Label11:  RF chip act. temperature = -5.12 °C"),
    QStringLiteral("Label12:  RF power amplifier act. temperature = 0.05 °C"),
    QStringLiteral("Label13:  Digipeater forwarded message count = 7"),
    QStringLiteral("Label14:  Last digipeater user sender’s callsign  = QB2ABC"),
    QStringLiteral("Label15:  RX data packets  = 10"),
    QStringLiteral("Label16:  TX data packets  = 11"),
    QStringLiteral("Label17:  Actual RSSI = -84 dBm"),
    QStringLiteral("Label18:  Value of RSSI when carrier detected = -135 dBm"),
};

const QStringList kObcLines{
    QStringLiteral("Label6:  OBC beacon packet:"),
    QStringLiteral("Label7:  OBC reset nunber = 12"),
    QStringLiteral("Label8:  Current uptime since last reset = 3600 s = 0 d 1 h 0 mn 0 s"),
    QStringLiteral("Label9:  Measured battery voltage = 4100 mV"),
    QStringLiteral("Label10:  OBC temperature = 21.00 °C"),
    QStringLiteral("Label11:  Solar panel Z- temperature = 22.00 °C"),
    QStringLiteral("Label12:  Solar panel X+ temperature = 23.00 °C"),
    QStringLiteral("Label13:  Solar panel Y+ temperature = 24.00 °C"),
    QStringLiteral("Label14:  Solar panel Y- temperature = 25.00 °C"),
    QStringLiteral("Label15:  Solar panel X- temperature = 26.00 °C"),
    QStringLiteral("Label16:  OBC free memory = 300 [512B]"),
    QStringLiteral("Label17:  Payload state = 1"),
    QStringLiteral("Label18:  Payload program number = 2"),
    QStringLiteral("Label19:  Payload hardware state = 3"),
    QStringLiteral("Label20:  Uptime of Power Supply Unit = 86400 s = 1 d 0 h 0 mn 0 s"),
    QStringLiteral("Label21:  CRC code = ABCD"),
};

const QString kSelectorCaption = QStringLiteral("Label2:  Choose the frame to be decoded:");
const QString kOneFrame = QStringLiteral("Label4:  This file contains  1  frame");
const QString kHeader = QStringLiteral("Label5:  AX.25 header: from ORVEX to CQ    ");

// Records the text of a label each time it is painted.
class PaintRecorder : public QObject
{
public:
    explicit PaintRecorder(QLabel* label)
        : m_label(label)
    {
        label->installEventFilter(this);
    }
    QStringList painted;
    bool photographShown = true;
    QWidget* photograph = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_label && event->type() == QEvent::Paint) {
            painted << m_label->text();
            photographShown = photographShown && photograph != nullptr && photograph->isVisible();
        }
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

    QTest::newRow("TRX beacon: one frame, no selector")
        << Bytes(kiss::RawTimeRecord(kReceptionTime) + SatelliteRecord(kTrxPayload))
        << (QStringList{QStringLiteral("Edit1: %1"), QStringLiteral("Label3:  RX date: 12/13/26 09:41:07 UTC"),
                kOneFrame, kHeader}
               + kTrxLines + QStringList{QStringLiteral("Write .HEX file")});
    QTest::newRow("OBC beacon: the selector group shows even for one frame")
        << Bytes(kiss::TextTimeRecord("2026-12-14 05:10:34.123 UTC") + SatelliteRecord(kObcPayload))
        << (QStringList{QStringLiteral("Edit1: %1"), QStringLiteral("Label1: 1"), kSelectorCaption,
                QStringLiteral("Label3:  RX date: 2026-12-14 05:10:34.123 UTC"), kOneFrame, kHeader}
               + kObcLines + QStringList{QStringLiteral("UpDown1: 1 of 1"), QStringLiteral("Write .HEX file")});
    QTest::newRow("test message in Windows-1252, no reception time")
        << Bytes(OtherStationRecord() + SatelliteRecord(kTestMessagePayload))
        << QStringList{QStringLiteral("Edit1: %1"), QStringLiteral("Label1: 1"), kSelectorCaption,
               QStringLiteral("Label3:  RX date: unknown"), kOneFrame, kHeader,
               QStringLiteral("Label6:  Test message for radio amateurs:"),
               QStringLiteral("Label7:  Temp 20°C, sender’s test"), QStringLiteral("UpDown1: 1 of 1"),
               QStringLiteral("Write .HEX file")};
    QTest::newRow("short TRX beacon with a field that is not a number")
        << Bytes(SatelliteRecord("1x,59,3"))
        << QStringList{QStringLiteral("Edit1: %1"), QStringLiteral("Label3:  RX date: unknown"), kOneFrame, kHeader,
               QStringLiteral("Label6:  TRX beacon packet:"),
               QStringLiteral("Label7:  Uptime since start = 1x (not a number)"),
               QStringLiteral("Label8:  Uptime total = 59 s = 0 d 0 h 0 mn 59 s"),
               QStringLiteral("Label9:  Radio DL resets = 3"), QStringLiteral("Write .HEX file")};
    QTest::newRow("not from the satellite")
        << Bytes(kiss::RawTimeRecord(kReceptionTime) + OtherStationRecord())
        << QStringList{QStringLiteral("Edit1: %1"), QStringLiteral("Label5:   This KSS file is not from ORVEX !  ")};
    QTest::newRow("empty file") << QByteArray()
                                << QStringList{QStringLiteral("Edit1: %1"),
                                       QStringLiteral("Label5: %1   is not a valid file !")};
    QTest::newRow("frame without payload")
        << Bytes(kiss::FrameRecord(kiss::UiFrame("CQ", kiss::kSatelliteCall, "")))
        << QStringList{QStringLiteral("Edit1: %1"), QStringLiteral("Label3:  RX date: unknown"), kOneFrame, kHeader,
               QStringLiteral("Label6:  Frame without payload"), QStringLiteral("Write .HEX file")};
}

void TestMainWindow::displayStates()
{
    QFETCH(QByteArray, capture);
    QFETCH(QStringList, expected);
    const TempDir dir;
    const std::string path = dir.write("capture.kss", capture.toStdString());
    ProgramUnderTest program(dir.path());

    program.openThroughMenu(ShownPath(path));

    QCOMPARE(program.display(), expected.replaceInStrings(QStringLiteral("%1"), ShownPath(path)));
    QCOMPARE(program.messages().recorded(), QStringList());
}

void TestMainWindow::failedOpenLeavesThePreviousCapture_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("dropped");
    QTest::addColumn<QString>("message");

    const QString missing = QStringLiteral("cannot open capture file '%1': No such file or directory");
    const QString notRegular = QStringLiteral("cannot read capture file '%1': not a regular file");
    QTest::newRow("typed name of a missing file") << QStringLiteral("missing.kss") << false << missing;
    QTest::newRow("folder") << QStringLiteral("folder.kss") << false << notRegular;
    QTest::newRow("named pipe") << QStringLiteral("pipe.kss") << false << notRegular;
    QTest::newRow("folder dropped on the window") << QStringLiteral("folder.kss") << true << notRegular;
}

void TestMainWindow::failedOpenLeavesThePreviousCapture()
{
    QFETCH(QString, name);
    QFETCH(bool, dropped);
    QFETCH(QString, message);
    const TempDir dir;
    const std::string good = dir.write(
        "good.kss", kiss::RawTimeRecord(kReceptionTime) + SatelliteRecord(kTrxPayload) + SatelliteRecord(kObcPayload));
    QVERIFY(::mkdir(dir.file("folder.kss").c_str(), 0755) == 0);
    QVERIFY(::mkfifo(dir.file("pipe.kss").c_str(), 0644) == 0);
    ProgramUnderTest program(dir.path());
    program.openThroughMenu(ShownPath(good));
    QTest::keyClick(&program.mainWindow(), Qt::Key_Up);
    const QStringList before = program.display();
    QVERIFY(before.contains(QStringLiteral("Label6:  OBC beacon packet:")));

    const QString failing = ShownPath(dir.file(name.toStdString()));
    if (dropped)
        QVERIFY(program.dropFile(failing));
    else
        program.openThroughMenu(failing);
    QTRY_COMPARE(program.messages().recorded().size(), 1);

    QCOMPARE(program.display(), before);
    QCOMPARE(program.messages().recorded(), QStringList{message.arg(failing)});
    // The previous capture is still loaded: stepping decodes its first frame again.
    QTest::keyClick(&program.mainWindow(), Qt::Key_Down);
    QVERIFY(program.display().contains(QStringLiteral("Label6:  TRX beacon packet:")));
}

void TestMainWindow::cancelledDialogShowsIdle()
{
    const TempDir dir;
    const std::string path = dir.write("a.kss", SatelliteRecord(kTrxPayload));
    ProgramUnderTest program(dir.path());
    program.openThroughMenu(ShownPath(path));

    program.openDialog().setNextAnswer(std::nullopt);
    program.choose(QStringLiteral("OpenKSSfile1"));

    QCOMPARE(program.display(),
        (QStringList{
            QStringLiteral("Edit1: ") + ShownPath(path), QStringLiteral("Image1"), QStringLiteral("Write .HEX file")}));
}

void TestMainWindow::truncatedCaptureShowsCompleteFrames()
{
    const TempDir dir;
    const std::string cutRecord = SatelliteRecord(kObcPayload).substr(0, 20);
    const std::string path
        = dir.write("growing.kss", SatelliteRecord(kTrxPayload) + SatelliteRecord(kTestMessagePayload) + cutRecord);
    ProgramUnderTest program(dir.path());

    program.openThroughMenu(ShownPath(path));

    QVERIFY(program.display().contains(QStringLiteral("Label4:  This file contains  2  frames")));
    QVERIFY(program.display().contains(QStringLiteral("Label6:  TRX beacon packet:")));
    QCOMPARE(program.messages().recorded(),
        QStringList{QStringLiteral("The capture file '%1' ends inside a record (its logger may still be writing "
                                   "it): the last 20 bytes were ignored.")
                        .arg(ShownPath(path))});
}

void TestMainWindow::runningCountShowsWhileReading()
{
    const TempDir dir;
    constexpr int kFrames = 20000;
    std::string capture;
    for (int i = 0; i < kFrames; ++i)
        capture += SatelliteRecord(kTrxPayload);
    const std::string path = dir.write("long.kss", capture);
    ProgramUnderTest program(dir.path());
    program.mainWindow().setProgressInterval(std::chrono::milliseconds(0));
    PaintRecorder label4(program.control<QLabel>(QStringLiteral("Label4")));
    label4.photograph = program.control<QLabel>(QStringLiteral("Image1"));

    program.openThroughMenu(ShownPath(path));

    // Counts painted over the photograph while reading, each above the one before.
    QStringList counts = label4.painted.filter(QRegularExpression(QStringLiteral("^\\d+$")));
    QVERIFY2(counts.size() >= 10, qPrintable(counts.join(QLatin1Char(' '))));
    QVERIFY(label4.photographShown);
    for (qsizetype i = 1; i < counts.size(); ++i)
        QVERIFY(counts[i].toInt() > counts[i - 1].toInt());
    QVERIFY(counts.constLast().toInt() < kFrames);
    QVERIFY(program.display().contains(QStringLiteral("Label4:  This file contains  20000  frames")));
}

void TestMainWindow::secondCaptureReplacesTheFirst()
{
    const TempDir dir;
    const std::string first = dir.write("first.kss",
        SatelliteRecord(kTrxPayload) + SatelliteRecord(kObcPayload) + SatelliteRecord(kTestMessagePayload));
    const std::string second
        = dir.write("second.kss", kiss::RawTimeRecord(kReceptionTime) + SatelliteRecord(kObcPayload));
    ProgramUnderTest program(dir.path());
    program.openThroughMenu(ShownPath(first));
    QTest::keyClick(&program.mainWindow(), Qt::Key_End);

    program.openThroughMenu(ShownPath(second));

    const QStringList shown = program.display();
    QVERIFY(shown.contains(QStringLiteral("UpDown1: 1 of 1")));
    QVERIFY(shown.contains(QStringLiteral("Label1: 1")));
    QVERIFY(shown.contains(QStringLiteral("Label3:  RX date: 12/13/26 09:41:07 UTC")));
    QVERIFY(shown.contains(kObcLines.constFirst()));
}
