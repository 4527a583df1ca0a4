// The Telemetry window with the main window: " Telemetry", following loads, double-clicks.
#include "tests/ui/telemetry_test.h"

#include "station/station_settings.h"
#include "tests/ui/program_under_test.h"
#include "tests/ui/telemetry_archive.h"
#include "tests/ui/telemetry_fixture.h"
#include "ui/station/station_dialog.h"
#include "ui/telemetry/archive_snapshot.h"
#include "ui/telemetry/archived_frame_dialog.h"
#include "ui/telemetry/date_ticker.h"
#include "ui/telemetry/source_bar.h"
#include "ui/telemetry/telemetry_plot.h"

#include <QApplication>
#include <QLineEdit>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTableView>
#include <QTest>

#include <QRegularExpression>

#include <algorithm>

using namespace orvex;
using namespace orvex::test;

namespace {

// The program with the mixed capture open, and a capture of one OBC beacon beside it.
struct MixedCaptureOpen
{
    // Runs once all the members below are ready, so mixed.kss is already on disk when the menu
    // opens it.
    MixedCaptureOpen() { program.openThroughMenu(ShownPath(mixed)); }

    // The order of these members matters. The directory must exist before the files written into
    // it and before the program that is given its path, and it is destroyed after them. Tests also
    // unpack the fixture by position as dir, mixed, oneObc and program.
    const TempDir dir;
    const std::string mixed = dir.write("mixed.kss", MixedCapture());
    const std::string oneObc = dir.write("one.kss", kiss::RawTimeRecord(kReceptionTime) + SatelliteRecord(kObcPayload));
    ProgramUnderTest program{dir.path()};
};

// Opens the window through the menu, as a user does, and may be called again after a close.
// Failure ends the whole run with qFatal, so callers can use the reference without a check.
ui::TelemetryWindow& OpenTelemetry(ProgramUnderTest& program)
{
    program.choose(QStringLiteral("Telemetry1"));
    ui::TelemetryWindow* window = program.mainWindow().telemetryWindow();
    if (window == nullptr || !QTest::qWaitForWindowExposed(window))
        qFatal("the Telemetry window did not open");
    return *window;
}

int Rows(ui::TelemetryWindow& window, const QString& kind)
{
    return TableOf(window, kind)->model()->rowCount();
}

void DoubleClickRow(ui::TelemetryWindow& window, int tab, const QString& kind, int row)
{
    // The tab is raised first so that its table is on show and laid out when visualRect gives the
    // cell's place.
    window.findChild<QTabWidget*>(QStringLiteral("tabs"))->setCurrentIndex(tab);
    QTableView* view = TableOf(window, kind);
    const QRect cell = view->visualRect(view->model()->index(row, 0));
    // An item view accepts a double click only on the index that was last pressed, so a plain
    // click on the same cell goes first.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cell.center());
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, cell.center());
}

} // namespace

void TestTelemetry::menuOpensTheWindowForTheLoadedCapture()
{
    MixedCaptureOpen fixture;
    ProgramUnderTest& program = fixture.program;
    // Taken before the window opens, so that the comparison below shows that opening it changed
    // nothing in the main window.
    const QStringList before = program.display();

    ui::TelemetryWindow& window = OpenTelemetry(program);

    QVERIFY(window.isWindow());
    QVERIFY(!window.isModal());
    QCOMPARE(QApplication::activeModalWidget(), nullptr);
    QCOMPARE(window.windowTitle(), QStringLiteral("Telemetry – mixed.kss"));
    // The five frames divide into TRX rows for 1 and 4, OBC rows for 2 and 5, and a message row
    // for 3. The damaged beacon still gets its row.
    QCOMPARE(Rows(window, QStringLiteral("trx")), 2);
    QCOMPARE(Rows(window, QStringLiteral("obc")), 2);
    QCOMPARE(Rows(window, QStringLiteral("message")), 1);
    // The main window's display is left as it was, and the menu brings the same window back.
    QCOMPARE(program.display(), before);
    // Closing must not delete the window: the reference is used again below, and the addresses are
    // compared.
    window.close();
    QCOMPARE(&OpenTelemetry(program), &window);
}

void TestTelemetry::windowFollowsEveryLoad()
{
    MixedCaptureOpen fixture;
    auto& [dir, mixed, oneObc, program] = fixture;
    ui::TelemetryWindow& window = OpenTelemetry(program);

    program.openThroughMenu(ShownPath(oneObc));
    QCOMPARE(window.windowTitle(), QStringLiteral("Telemetry – one.kss"));
    QCOMPARE(Rows(window, QStringLiteral("trx")), 0);
    // The first 28 characters are the frame number and a bar (2), the time (24), a bar (1) and the
    // first character of the next cell (1). With no row, value(0) gives an empty string, so the
    // comparison fails without an index out of range.
    QCOMPARE(RowsOf(*TableOf(window, QStringLiteral("obc"))->model()).value(0).left(28),
        QStringLiteral("1|2026-12-13T09:41:07.999Z|1"));
    QCOMPARE(window.plot().graph(0)->dataCount(), 1);

    // A file that cannot be read leaves the capture, and so the table, as they were.
    program.openThroughMenu(ShownPath(dir.file("missing.kss")));
    QCOMPARE(window.windowTitle(), QStringLiteral("Telemetry – one.kss"));
    QCOMPARE(Rows(window, QStringLiteral("obc")), 1);

    // Goes back to the first capture after the failed open, which shows that the failure did not
    // stop the window from following later loads.
    program.openThroughMenu(ShownPath(mixed));
    QCOMPARE(Rows(window, QStringLiteral("trx")), 2);
}

// Live reception feeds the open window: starting it replaces the table, arriving frames extend it.
void TestTelemetry::windowFollowsLiveReception()
{
    constexpr int kArrivalWaitMs = 20000;
    const TempDir dir;
    const std::string mixed = dir.write("mixed.kss", MixedCapture());
    // The capture starts with one frame, 60000 ms after kReceptionTime: 09:41:07.999 becomes
    // 09:42:07.999 in the table.
    const std::string pass = dir.write("pass.kss",
        kiss::RawTimeRecord(kReceptionTime + 60000) + SatelliteRecord("90121,60,3,2350,-512,5,7,QB2ABC,10,11,100,-3"));
    ProgramUnderTest program(dir.path());
    program.openThroughMenu(ShownPath(mixed));
    ui::TelemetryWindow& window = OpenTelemetry(program);
    const QAbstractItemModel& trx = *TableOf(window, QStringLiteral("trx"))->model();
    const QAbstractItemModel& obc = *TableOf(window, QStringLiteral("obc"))->model();

    // The answer must be queued before the menu item is chosen, since the file dialog takes it
    // from there.
    program.openDialog().setNextAnswer(ShownPath(pass));
    program.choose(QStringLiteral("Followcapture1"));
    QCOMPARE(window.windowTitle(), QStringLiteral("Telemetry – pass.kss"));
    // Cells hold converted values. The payload's 2350, -512 and 5 are shown as 23.50, -5.12 and
    // 0.05, and its last two fields, 100 and -3, as -84 and -135.
    const QString firstTrx
        = QStringLiteral("1|2026-12-13T09:42:07.999Z|90121|60|3|23.50|-5.12|0.05|7|QB2ABC|10|11|-84|-135");
    QCOMPARE(RowsOf(trx), QStringList{firstTrx});
    QCOMPARE(obc.rowCount(), 0);
    QCOMPARE(Rows(window, QStringLiteral("message")), 0);

    // The other station's record takes no frame number: the beacons after it become frames 2 and
    // 3. Both carry their own time, 61 and 62 seconds after kReceptionTime.
    AppendFile(pass,
        OtherStationRecord() + kiss::RawTimeRecord(kReceptionTime + 61000)
            + SatelliteRecord("OBC,13,3660,4090,2100,2200,2300,2400,2500,2600,300,1,2,3,86400,ABCD")
            + kiss::RawTimeRecord(kReceptionTime + 62000) + SatelliteRecord(kTrxPayload));
    // The TRX beacon is the last record appended, so once its row is there the OBC row before it
    // can be compared without another wait.
    QTRY_COMPARE_WITH_TIMEOUT(trx.rowCount(), 2, kArrivalWaitMs);
    QCOMPARE(RowsOf(trx),
        (QStringList{firstTrx,
            QStringLiteral("3|2026-12-13T09:42:09.999Z|90061|59|3|23.50|-5.12|0.05|7|QB2ABC|10|11|-84|-135")}));
    QCOMPARE(RowsOf(obc),
        QStringList{QStringLiteral(
            "2|2026-12-13T09:42:08.999Z|13|3660|4090|21.00|22.00|23.00|24.00|25.00|26.00|300|1|2|3|86400|ABCD")});
    // Three frames have arrived but the graph has one point, because it plots the OBC battery and
    // the two TRX beacons add nothing to it.
    QCOMPARE(window.plot().graph(0)->dataCount(), 1);

    // A followed log that is rotated starts the table again from the new file's frames.
    dir.write("pass.kss", kiss::RawTimeRecord(kReceptionTime) + SatelliteRecord(kObcPayload));
    // The TRX count is awaited first because it has to change, from 2 to 0. The OBC table already
    // had one row before the rotation, so waiting on that alone could succeed at once with the old
    // row.
    QTRY_COMPARE_WITH_TIMEOUT(trx.rowCount(), 0, kArrivalWaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(obc.rowCount(), 1, kArrivalWaitMs);
    QCOMPARE(RowsOf(obc).constFirst().left(28), QStringLiteral("1|2026-12-13T09:41:07.999Z|1"));
    QCOMPARE(window.plot().graph(0)->dataCount(), 1);
    program.choose(QStringLiteral("Stoplive1"));
}

void TestTelemetry::tableIsBuiltOnlyWhileShown()
{
    MixedCaptureOpen fixture;
    auto& [dir, mixed, oneObc, program] = fixture;
    QCOMPARE(program.mainWindow().telemetryWindow(), nullptr);

    ui::TelemetryWindow& window = OpenTelemetry(program);
    // Counts all the frames of the capture, whichever tab they belong to.
    QCOMPARE(window.table().frameCount(), std::size_t{5});
    window.close();
    program.openThroughMenu(ShownPath(oneObc));
    // A load while the window is closed empties the table: the five old frames are gone and the
    // new one is not yet read. Opening the window below brings it in.
    QCOMPARE(window.table().frameCount(), std::size_t{0});
    QCOMPARE(Rows(window, QStringLiteral("obc")), 0);

    OpenTelemetry(program);
    QCOMPARE(window.table().frameCount(), std::size_t{1});
    QCOMPARE(Rows(window, QStringLiteral("obc")), 1);
}

void TestTelemetry::doubleClickShowsTheFrameInTheMainWindow_data()
{
    // The frame column is the number in the whole capture, counted from 1, and not the row within
    // a tab. The second TRX row is therefore frame 4, and the first battery point is frame 2, the
    // first OBC beacon.
    QTest::addColumn<QString>("where");
    QTest::addColumn<int>("frame");

    QTest::newRow("second row of the TRX tab") << QStringLiteral("trx") << 4;
    QTest::newRow("second row of the OBC tab") << QStringLiteral("obc") << 5;
    QTest::newRow("row of the Messages tab") << QStringLiteral("message") << 3;
    QTest::newRow("battery point on the plot") << QStringLiteral("plot") << 2;
}

void TestTelemetry::doubleClickShowsTheFrameInTheMainWindow()
{
    QFETCH(QString, where);
    QFETCH(int, frame);
    MixedCaptureOpen fixture;
    ProgramUnderTest& program = fixture.program;
    ui::TelemetryWindow& window = OpenTelemetry(program);

    if (where == QLatin1String("plot")) {
        ui::TelemetryPlot& plot = window.plot();
        // The plot needs no click beforehand, unlike the tables in DoubleClickRow.
        QTest::mouseDClick(&plot, Qt::LeftButton, {}, plot.pixelOf({0, 0, 0}).toPoint());
    } else {
        // Tabs stand in the order TRX, OBC, Messages. The Messages tab has a single row, so its
        // row 0 is used, while the others use row 1.
        const int tab = where == QLatin1String("trx") ? 0 : where == QLatin1String("obc") ? 1 : 2;
        DoubleClickRow(window, tab, where, where == QLatin1String("message") ? 0 : 1);
    }

    const QStringList shown = program.display();
    QVERIFY2(shown.contains(QStringLiteral("selector: %1 of 5").arg(frame)), qPrintable(shown.join('\n')));
    QVERIFY(shown.contains(QStringLiteral("frame number: %1").arg(frame)));
}

void TestTelemetry::doubleClickAfterCancelledOpenShowsTheFrame()
{
    const TempDir dir;
    const std::string path = dir.write("mixed.kss", MixedCapture());
    // A second program shows what frame 2 looks like when picked with the selector. The double
    // click must lead to exactly the same display.
    ProgramUnderTest reference(dir.path());
    reference.openThroughMenu(ShownPath(path));
    reference.mainWindow().frameSelectorMoved(2);
    const QStringList expected = reference.display();

    ProgramUnderTest program(dir.path());
    program.openThroughMenu(ShownPath(path));
    ui::TelemetryWindow& window = OpenTelemetry(program);
    // No value stands for a dialog that was cancelled.
    program.openDialog().setNextAnswer(std::nullopt);
    program.choose(QStringLiteral("OpenKSSfile1"));
    // Makes sure the cancelled open has taken the frame off the display; otherwise the comparison
    // below would not test that the double click brings it back.
    QVERIFY(program.display().contains(QStringLiteral("photograph")));

    // The first OBC row is frame 2, the one the reference program selected.
    DoubleClickRow(window, 1, QStringLiteral("obc"), 0);
    QCOMPARE(program.display(), expected);
}

// Goes through three states: no capture, a capture with points, and a capture with no value
// chosen. Only the first shows a hint, but both without points must have no axis labels.
void TestTelemetry::emptyPlotSaysWhatToDo()
{
    const TempDir dir;
    const std::string path = dir.write("mixed.kss", MixedCapture());
    ProgramUnderTest program(dir.path());
    ui::TelemetryWindow& window = OpenTelemetry(program);
    ui::TelemetryPlot& plot = window.plot();
    // QCustomPlot works out its tick labels while replotting, so each change is followed by a
    // replot before the labels are read.
    plot.replot();
    QVERIFY(!plot.hasPoints());
    QCOMPARE(plot.emptyText(), QStringLiteral("Open a capture or choose the station archive"));
    // No time axis of 1970, nor values 0 to 5.
    QCOMPARE(plot.xAxis->tickVectorLabels(), QVector<QString>());
    QCOMPARE(plot.yAxis->tickVectorLabels(), QVector<QString>());

    program.openThroughMenu(ShownPath(path));
    plot.replot();
    QVERIFY(plot.hasPoints());
    QCOMPARE(plot.emptyText(), QString());
    // Its time axis is the DateTicker whose labels the plot's tests check.
    QVERIFY(plot.xAxis->ticker().dynamicCast<ui::DateTicker>());
    const QVector<QString> times = plot.xAxis->tickVectorLabels();
    // none_of is true for an empty list, so the check below means something only if there are
    // labels.
    QVERIFY(!times.isEmpty());
    QVERIFY2(std::none_of(times.begin(), times.end(), [](const QString& text) { return text.startsWith("1970"); }),
        qPrintable(QStringList(times.begin(), times.end()).join(' ')));

    // No value chosen: nothing drawn, and still no made-up axis; the capture is loaded, though.
    ChooseValue(window, QStringLiteral("OBC battery (mV)"), false);
    plot.replot();
    QVERIFY(!plot.hasPoints());
    QCOMPARE(plot.emptyText(), QString());
    QCOMPARE(plot.xAxis->tickVectorLabels(), QVector<QString>());
}

void TestTelemetry::changingTheArchiveInStationReloadsTheWindow()
{
    const TwoStationArchive first;
    const TempDir dir;
    const std::string second = dir.file("second.sqlite");
    {
        // The inner scope closes the archive before the program is started and pointed at the
        // file.
        archive::Archive filled(second);
        filled.importCapture(dir.write("one.kss", MixedCapture()), "PY2XYZ");
    }
    ProgramUnderTest program(dir.path());
    ui::TelemetryWindow& window = OpenTelemetry(program);
    ShowArchive(window);
    // The two archives differ in size, 6 frames against 4, so the count alone tells which one is
    // on display. The second keeps four of the five frames in its capture.
    QCOMPARE(ArchiveState(window), QStringLiteral("%1: 6 frames").arg(QString::fromStdString(first.archive)));

    program.choose(QStringLiteral("Station1"));
    auto* dialog = program.mainWindow().findChild<ui::StationDialog*>();
    QVERIFY(dialog != nullptr);
    QTRY_VERIFY(dialog->isVisible());
    QTest::mouseClick(dialog->findChild<QRadioButton*>(QStringLiteral("archiveFile")), Qt::LeftButton);
    dialog->findChild<QLineEdit*>(QStringLiteral("archivePath"))->setText(QString::fromStdString(second));
    // Made after the first archive was shown and before the settings are accepted, so it records
    // only the reload they cause.
    QSignalSpy shown(&window, &ui::TelemetryWindow::archiveShown);
    dialog->accept();
    QVERIFY(shown.wait(kArchiveWaitMs));
    QCOMPARE(ArchiveState(window), QStringLiteral("%1: 4 frames").arg(QString::fromStdString(second)));
    QCOMPARE(window.archiveSnapshot()->frameCount(), std::size_t{4});

    // Settings stored unchanged read nothing again.
    QTRY_VERIFY(program.mainWindow().findChild<ui::StationDialog*>() == nullptr);
    program.choose(QStringLiteral("Station1"));
    dialog = program.mainWindow().findChild<ui::StationDialog*>();
    QTRY_VERIFY(dialog != nullptr && dialog->isVisible());
    dialog->accept();
    // Checked straight after accept, without a wait: a reload would have the window reading the
    // archive, as ShowArchive expects after a switch.
    QVERIFY(!window.isReadingArchive());
}

// The archived-frame dialog and the main window decode a frame with the same texts.
void TestTelemetry::archivedFrameShowsTheMainWindowsTexts()
{
    const TwoStationArchive archive;
    ProgramUnderTest program(archive.dir.path());
    program.openThroughMenu(ShownPath(archive.firstCapture));
    // The 4000 mV beacon, which only this station received: the capture's first frame, the
    // archive's first OBC row.
    program.mainWindow().frameSelectorMoved(1);
    QStringList shown;
    for (const QString& line : program.display()) {
        static const QRegularExpression label(QStringLiteral("^(reception time|heading|line [0-9]+): "));
        if (label.match(line).hasMatch())
            shown << line.section(QStringLiteral(": "), 1);
    }
    // Shows that the filter found the beacon's texts, so that the final comparison is not between
    // empty lists. The match is exact, leading space included.
    QVERIFY2(shown.contains(QStringLiteral(" OBC reset nunber = 12")), qPrintable(shown.join('\n')));

    ui::TelemetryWindow& window = OpenTelemetry(program);
    ShowArchive(window);
    // Row 0 of the archive's OBC tab must be the same beacon as frame 1 of the capture; otherwise
    // the two texts would differ for that reason alone.
    DoubleClickRow(window, 1, QStringLiteral("obc"), 0);
    auto* dialog = window.findChild<ui::ArchivedFrameDialog*>();
    QVERIFY(dialog != nullptr);
    // Its first line is the AX.25 header, which the main window shows above the frames.
    QCOMPARE(dialog->decodedText().split(QLatin1Char('\n')).mid(1), shown);
}

// Creates the QApplication that the widgets need, then runs the test slots.
QTEST_MAIN(TestTelemetry)
