// The main window itself: its controls, menu, photograph, program argument and drops.
#include "tests/ui/main_window_test.h"

#include "tests/support/temp_dir.h"
#include "tests/ui/fixture_captures.h"
#include "tests/ui/program_under_test.h"
#include "ui/main_window/jpeg_image.h"
#include "ui/main_window/help_dialog.h"
#include "ui/main_window/frame_selector.h"

#include <QAction>
#include <QCoreApplication>
#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QTest>

using namespace orvex;
using namespace orvex::test;

namespace {

// The size the window test expects of the central widget, so the menu bar above it is not counted.
constexpr QSize kClientSize(587, 535);
// Top left corner of the photograph in client coordinates, the same 24, 56 as in the Image1 row of
// the geometry table. Subtracting it turns a client point into a photograph pixel: client (420,
// 320) is pixel (396, 264).
const QPoint kPhotographOrigin(24, 56);

// Points of the display area that no label reaches in any state.
QList<QPoint> ClearPoints()
{
    // Nine points, x at 420, 480 and 540 crossed with y at 320, 400 and 480. They also lie inside
    // Image1, so the same points serve to show that the photograph is there and that it is gone.
    QList<QPoint> points;
    for (int x = 420; x <= 540; x += 60) {
        for (int y = 320; y <= 480; y += 80)
            points << QPoint(x, y);
    }
    return points;
}

// Grabs the main window into a PNG beside the test program and returns the picture read back from it.
QImage GrabToPng(ProgramUnderTest& program, const QString& name)
{
    // PNG is lossless, so the pixels read back can be compared exactly. A failed write ends the
    // run through qFatal, because QVERIFY returns without a value and cannot be used in a function
    // that returns an image.
    const QString path = QCoreApplication::applicationDirPath() + QLatin1Char('/') + name;
    if (!program.mainWindow().grab().save(path, "PNG"))
        qFatal("cannot write %s", qPrintable(path));
    return QImage(path);
}

QRgb PixelOfClientArea(ProgramUnderTest& program, const QImage& shot, QPoint client)
{
    // The grab covers the whole window including the menu bar, so a client point must first be
    // moved into window coordinates. The mask drops the alpha byte; callers mask the expected
    // colour in the same way.
    const QPoint inWindow = program.mainWindow().centralWidget()->mapTo(&program.mainWindow(), client);
    return shot.pixel(inWindow) & RGB_MASK;
}

} // namespace

void TestMainWindow::controlsStandWhereTheyBelong_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("geometry");

    QTest::newRow("Edit1") << QStringLiteral("Edit1") << QRect(16, 8, 553, 21);
    QTest::newRow("Bevel1") << QStringLiteral("Bevel1") << QRect(16, 48, 553, 473);
    QTest::newRow("Image1") << QStringLiteral("Image1") << QRect(24, 56, 539, 450);
    QTest::newRow("UpDown1") << QStringLiteral("UpDown1") << QRect(528, 72, 20, 25);
    // Labels size themselves to their text: only their places are fixed.
    const QList<QPair<int, QPoint>> labels{
        {1, {504, 80}}, {2, {304, 80}}, {3, {304, 56}}, {4, {32, 56}}, {5, {32, 80}}, {6, {32, 120}}};
    // A default QSize is -1 by -1, which makes the rectangle invalid while its top left corner
    // still holds the place. The test takes that as the sign to compare the position only.
    for (const auto& [n, place] : labels)
        QTest::newRow(qPrintable(QStringLiteral("Label%1").arg(n)))
            << QStringLiteral("Label%1").arg(n) << QRect(place, QSize());
    // Labels 7 to 21 stand in one column, 24 pixels apart: Label7 at y = 160, Label8 at 184,
    // Label21 at 160 + 24 * 14 = 496.
    for (int n = 7; n <= 21; ++n)
        QTest::newRow(qPrintable(QStringLiteral("Label%1").arg(n)))
            << QStringLiteral("Label%1").arg(n) << QRect(QPoint(32, 160 + 24 * (n - 7)), QSize());
}

void TestMainWindow::controlsStandWhereTheyBelong()
{
    QFETCH(QString, name);
    QFETCH(QRect, geometry);
    // Declared before the program so that it is destroyed after it; by then the program's
    // destructor has switched back to the previous folder. The other tests that use both keep this
    // order too.
    const TempDir dir;
    ProgramUnderTest program(dir.path());

    const QWidget* control = program.control<QWidget>(name);

    // Geometry is relative to the parent, so the numbers in the table mean client coordinates only
    // if the central widget is the direct parent.
    QCOMPARE(control->parentWidget(), program.mainWindow().centralWidget());
    if (geometry.isValid())
        QCOMPARE(control->geometry(), geometry);
    else
        QCOMPARE(control->pos(), geometry.topLeft());
}

void TestMainWindow::windowIsFixedAndStacked()
{
    const TempDir dir;
    ProgramUnderTest program(dir.path());
    ui::MainWindow& window = program.mainWindow();

    QCOMPARE(window.objectName(), QStringLiteral("Form1"));
    QCOMPARE(window.windowTitle(), QStringLiteral("  "));
    QCOMPARE(window.centralWidget()->size(), kClientSize);
    // Equal minimum and maximum sizes are what keep the user from resizing the window.
    QCOMPARE(window.minimumSize(), window.maximumSize());
    QVERIFY(!(window.windowFlags() & Qt::WindowMaximizeButtonHint));
    QVERIFY(window.windowFlags() & Qt::WindowMinimizeButtonHint);
    QCOMPARE(window.font().pointSize(), 8);
    QVERIFY(program.control<QLabel>(QStringLiteral("Label7"))->font().bold());
    QVERIFY(!window.windowIcon().isNull());

    // Bottom first; the frame count stands over the photograph so that the running count shows.
    QStringList stacking;
    // Qt keeps child widgets in stacking order, with the topmost last, so the list of children can
    // be read as the stacking. An extra or unnamed child would fail the comparison as well.
    for (const QObject* child : window.centralWidget()->children())
        stacking << child->objectName();
    // Labels 1 to 3 come before Image1 and so lie beneath it, while Label4 and the later ones lie
    // above. Label9 comes before Label8, which is why the loop for the regular rest starts at 10.
    QStringList expected{QStringLiteral("Bevel1"), QStringLiteral("Label1"), QStringLiteral("Label2"),
        QStringLiteral("Label3"), QStringLiteral("Image1"), QStringLiteral("Label4"), QStringLiteral("Label5"),
        QStringLiteral("Label6"), QStringLiteral("Label7"), QStringLiteral("Label9"), QStringLiteral("Label8")};
    for (int n = 10; n <= 21; ++n)
        expected << QStringLiteral("Label%1").arg(n);
    expected << QStringLiteral("Edit1") << QStringLiteral("UpDown1");
    QCOMPARE(stacking, expected);
}

void TestMainWindow::menuHasItsCaptionsAndStates()
{
    const TempDir dir;
    ProgramUnderTest program(dir.path());
    auto* menuBar = program.control<QMenuBar>(QStringLiteral("MainMenu1"));
    auto* file = program.control<QMenu>(QStringLiteral("File1"));

    QStringList top;
    for (const QAction* action : menuBar->actions())
        top << action->text();
    QCOMPARE(top,
        (QStringList{QStringLiteral(" &File"), QStringLiteral(" &Help"), QStringLiteral(" &About"),
            QStringLiteral(" &Telemetry")}));
    // Folds each entry into one string of object name, caption and state, with "-" for a
    // separator, so that a single comparison covers order, names, captions and which entries are
    // disabled before a capture is open.
    QStringList entries;
    for (const QAction* action : file->actions()) {
        entries << (action->isSeparator() ? QStringLiteral("-")
                                          : action->objectName() + QLatin1Char('=') + action->text()
                    + (action->isEnabled() ? "" : " (disabled)"));
    }
    QCOMPARE(entries,
        (QStringList{QStringLiteral("OpenKSSfile1=&Open .KSS file"),
            QStringLiteral("Connecttomodem1=&Connect to modem…"), QStringLiteral("Followcapture1=&Follow capture…"),
            QStringLiteral("Stoplive1=&Stop live (disabled)"),
            QStringLiteral("Writehexfile1=&Write .HEX file (disabled)"), QStringLiteral("-"),
            QStringLiteral("Importcaptures1=&Import captures…"), QStringLiteral("Sharenow1=S&hare now…"),
            QStringLiteral("Getframes1=&Get frames from the SatNOGS DB…"), QStringLiteral("Station1=S&tation…"),
            QStringLiteral("-"), QStringLiteral("Exit1=&Exit")}));
    // Help and About are found as actions by name and must be the very ones in the bar, at
    // positions 1 and 2 after File.
    QCOMPARE(menuBar->actions().at(1), program.control<QAction>(QStringLiteral("help")));
    QCOMPARE(menuBar->actions().at(2), program.control<QAction>(QStringLiteral("About1")));

    // Left to the end because it closes the window the earlier checks look at.
    program.choose(QStringLiteral("Exit1"));
    QVERIFY(!program.mainWindow().isVisible());
}

void TestMainWindow::idleWindowShowsThePhotograph()
{
    const TempDir dir;
    ProgramUnderTest program(dir.path());
    const QImage photograph = ui::SatellitePhotograph();
    // The same size as Image1, so photograph pixels and client points match one to one, without
    // scaling.
    QCOMPARE(photograph.size(), QSize(539, 450));
    // The whole list is compared, so a visible label, a visible selector or an enabled export
    // entry would also fail here.
    QCOMPARE(program.display(), (QStringList{QStringLiteral("path: "), QStringLiteral("photograph")}));

    const QImage shot = GrabToPng(program, QStringLiteral("main-window-idle.png"));

    for (const QPoint& point : ClearPoints())
        QCOMPARE(PixelOfClientArea(program, shot, point), photograph.pixel(point - kPhotographOrigin) & RGB_MASK);
}

void TestMainWindow::photographShowsOnlyWhileIdle()
{
    const TempDir dir;
    const std::string path = dir.write("a.kss", kiss::RawTimeRecord(kReceptionTime) + SatelliteRecord(kTrxPayload));
    ProgramUnderTest program(dir.path());
    // The grab follows without waiting, so the photograph has to be gone by the time the menu
    // choice returns.
    program.openThroughMenu(ShownPath(path));

    const QImage shot = GrabToPng(program, QStringLiteral("main-window-frame.png"));

    // With the photograph hidden and no label at these points, only the bare window colour may
    // remain.
    const QRgb background = program.mainWindow().palette().color(QPalette::Window).rgb() & RGB_MASK;
    for (const QPoint& point : ClearPoints())
        QCOMPARE(PixelOfClientArea(program, shot, point), background);
}

void TestMainWindow::damagedPhotographDecodesSafely_data()
{
    QFile resource(QStringLiteral(":/orvex/satellite.jpg"));
    QVERIFY(resource.open(QIODevice::ReadOnly));
    const QByteArray photograph = resource.readAll();
    QTest::addColumn<QByteArray>("bytes");
    // The size the decoded image must have; an invalid size means that decoding must give a null
    // image.
    QTest::addColumn<QSize>("size");

    QTest::newRow("the photograph") << photograph << QSize(539, 450);
    // The header is still whole here, so the image keeps its full size although half the data is
    // gone. The row with only 200 bytes breaks off inside the header and must give no image.
    QTest::newRow("cut in half: libjpeg fills the rest") << photograph.left(photograph.size() / 2) << QSize(539, 450);
    QTest::newRow("no bytes") << QByteArray() << QSize();
    QTest::newRow("not a JPEG") << QByteArray("GIF89a and more") << QSize();
    QTest::newRow("header cut short") << photograph.left(200) << QSize();
}

void TestMainWindow::damagedPhotographDecodesSafely()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QSize, size);

    const QImage image = ui::DecodeJpeg(bytes);

    // The size is compared only for a decoded image: a null QImage reports 0 by 0, which would not
    // equal the invalid -1 by -1 of the table.
    QCOMPARE(image.isNull(), !size.isValid());
    if (size.isValid())
        QCOMPARE(image.size(), size);
}

void TestMainWindow::commandLineArgumentOpensTheCapture()
{
    const TempDir dir;
    const std::string path = dir.write("pass.kss", SatelliteRecord(kTrxPayload));
    ProgramUnderTest program(dir.path());

    // The bare file name is found because the constructor made the temporary folder the current
    // one. An empty optional means that start gave no exit status and the program goes on running.
    QCOMPARE(program.program().start({QStringLiteral("orvex-decoder"), QStringLiteral("pass.kss")}), std::nullopt);

    // The heading may appear only after events have been processed, so it is polled for; the path
    // is checked once it is there.
    QTRY_VERIFY(program.display().contains(QStringLiteral("heading:  TRX beacon packet:")));
    QCOMPARE(program.display().constFirst(), QStringLiteral("path: ") + ShownPath(path));
}

void TestMainWindow::commandLineRefusesBadUsage_data()
{
    QTest::addColumn<QStringList>("arguments");
    // The status start must return: 2 for arguments it refuses, 0 for the two options that only
    // ask for information.
    QTest::addColumn<int>("exitStatus");

    QTest::newRow("two files") << QStringList{QStringLiteral("a.kss"), QStringLiteral("b.kss")} << 2;
    QTest::newRow("unknown option") << QStringList{QStringLiteral("--frame")} << 2;
    QTest::newRow("help") << QStringList{QStringLiteral("--help")} << 0;
    QTest::newRow("version") << QStringList{QStringLiteral("--version")} << 0;
}

void TestMainWindow::commandLineRefusesBadUsage()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitStatus);
    // Built directly rather than through ProgramUnderTest, whose constructor shows the main window
    // and would defeat the last check.
    ui::ORVEXdecoder program;

    QCOMPARE(program.start(QStringList{QStringLiteral("orvex-decoder")} + arguments), std::optional<int>(exitStatus));
    QVERIFY(!program.mainWindow().isVisible());
}

void TestMainWindow::droppedFileOpens()
{
    const TempDir dir;
    const std::string path = dir.write("dropped.kss", SatelliteRecord(kObcPayload));
    ProgramUnderTest program(dir.path());

    // Tells only that the window accepted the drag and the drop; that the file was really read is
    // seen from the heading below.
    QVERIFY(program.dropFile(ShownPath(path)));

    QTRY_VERIFY(program.display().contains(QStringLiteral("heading:  OBC beacon packet:")));
    QCOMPARE(program.display().constFirst(), QStringLiteral("path: ") + ShownPath(path));
}

// Defines main for the whole test class, so the other source files that hold its slots must not
// define one again.
QTEST_MAIN(TestMainWindow)
