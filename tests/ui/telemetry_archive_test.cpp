// The Telemetry window over the station archive.
#include "tests/ui/telemetry_test.h"

#include "archive/archive.h"
#include "decode/capture_reader.h"
#include "decode/unescape.h"
#include "station/station_settings.h"
#include "tests/cli/cli_run.h"
#include "tests/support/scoped_environment.h"
#include "tests/support/silent_server.h"
#include "tests/ui/fixture_captures.h"
#include "tests/ui/telemetry_archive.h"
#include "tests/ui/telemetry_fixture.h"
#include "ui/telemetry/archive_snapshot.h"
#include "ui/telemetry/archived_frame_dialog.h"
#include "ui/telemetry/source_bar.h"
#include "ui/telemetry/telemetry_plot.h"
#include "ui/telemetry/telemetry_text.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <QTimeZone>

using namespace orvex;
using namespace orvex::test;

namespace {

// The two stations' archive, and a Telemetry window over a capture of its own that shows it.
struct ArchiveOnDisplay
{
    ArchiveOnDisplay() { ShowArchive(window); }

    const TwoStationArchive archive;
    TelemetryUnderTest telemetry{MixedCapture()};
    ui::TelemetryWindow& window = telemetry.window();
};

// Chooses the days from..to (both included) and waits until the archive is read for them.
void ChooseDays(ui::TelemetryWindow& window, QSignalSpy& shown, const QDate& from, const QDate& to)
{
    window.sourceBar().setRange(from, to);
    QVERIFY(shown.wait(kArchiveWaitMs));
}

// Double-clicks the second row of the OBC tab (the 4001 mV beacon that both stations received).
void DoubleClickSecondObcRow(ui::TelemetryWindow& window)
{
    window.findChild<QTabWidget*>(QStringLiteral("tabs"))->setCurrentIndex(1);
    QTableView* view = TableOf(window, QStringLiteral("obc"));
    const QPoint cell = view->visualRect(view->model()->index(1, 4)).center();
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cell);
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, cell);
}

QString Headings(const QAbstractItemModel& model)
{
    QStringList texts;
    for (int column = 0; column < model.columnCount(); ++column)
        texts << model.headerData(column, Qt::Horizontal).toString();
    return texts.join(QLatin1Char('|'));
}

const QString kObcCells = QStringLiteral("12|3600|%1|21.00|22.00|23.00|24.00|25.00|26.00|300|1|2|3|86400|ABCD");

} // namespace

void TestTelemetry::archiveShowsEveryFrameWithItsStations()
{
    ArchiveOnDisplay fixture;
    auto& [archive, telemetry, window] = fixture;

    QCOMPARE(window.windowTitle(), QStringLiteral("Telemetry – station archive"));
    QCOMPARE(ArchiveState(window), QStringLiteral("%1: 6 frames").arg(QString::fromStdString(archive.archive)));
    QCOMPARE(window.findChild<QLabel*>(QStringLiteral("frameCounts"))->text(),
        QStringLiteral("6 frames: 1 TRX, 4 OBC, 1 messages"));
    const QAbstractItemModel& obc = *TableOf(window, QStringLiteral("obc"))->model();
    QCOMPARE(Headings(obc).section(QLatin1Char('|'), 0, 4),
        QStringLiteral("time (UTC)|stations|obc resets|obc uptime (s)|battery (mV)"));
    // By time; a frame both stations heard has the earlier time and both call signs.
    QCOMPARE(RowsOf(obc),
        (QStringList{QStringLiteral("2026-12-13T09:41:07.999Z|DL1ABC|") + kObcCells.arg(4000),
            QStringLiteral("2026-12-13T09:42:06.499Z|DL1ABC OK2XYZ|") + kObcCells.arg(4001),
            QStringLiteral("2026-12-14T09:41:07.999Z|DL1ABC|") + kObcCells.arg(4002),
            QStringLiteral("2026-12-15T09:41:06.499Z|OK2XYZ|") + kObcCells.arg(4003)}));
    QCOMPARE(RowsOf(*TableOf(window, QStringLiteral("message"))->model()),
        QStringList{QStringLiteral("2026-12-13T09:43:06.499Z|DL1ABC OK2XYZ|hello")});
    // A frame without a time comes last, with an empty time.
    QCOMPARE(RowsOf(*TableOf(window, QStringLiteral("trx"))->model()),
        QStringList{QStringLiteral("|DL1ABC|90061|59|3|23.50|-5.12|0.05|7|QB2ABC|10|11|-84|-135")});

    // The plot draws the archive's battery voltage, and hovering names the stations.
    ui::TelemetryPlot& plot = window.plot();
    QCOMPARE(plot.graph(0)->dataCount(), 4 + 2); // two breaks: the days apart
    const std::optional<ui::TelemetryPlot::Point> second = plot.pointNear(plot.pixelOf({0, 1, 0}));
    QVERIFY(second.has_value());
    QCOMPARE(
        plot.pointText(*second), QStringLiteral("OBC battery (mV): 4001\n2026-12-13T09:42:06.499Z\nDL1ABC OK2XYZ"));
    // The dates show the span of the archive.
    QCOMPARE(window.findChild<QDateEdit*>(QStringLiteral("fromDate"))->date(), QDate(2026, 12, 13));
    QCOMPARE(window.findChild<QDateEdit*>(QStringLiteral("toDate"))->date(), QDate(2026, 12, 15));
    QVERIFY(!window.findChild<QDateEdit*>(QStringLiteral("fromDate"))->isEnabled());
}

void TestTelemetry::dateRangeChoosesTheDays()
{
    ArchiveOnDisplay fixture;
    auto& [archive, telemetry, window] = fixture;

    QSignalSpy shown(&window, &ui::TelemetryWindow::archiveShown);
    ChooseDays(window, shown, QDate(2026, 12, 14), QDate(2026, 12, 15));
    QVERIFY(window.findChild<QCheckBox*>(QStringLiteral("rangeChosen"))->isChecked());
    // Both days whole, the last included; the frame without a time is left out.
    QCOMPARE(RowsOf(*TableOf(window, QStringLiteral("obc"))->model()),
        (QStringList{QStringLiteral("2026-12-14T09:41:07.999Z|DL1ABC|") + kObcCells.arg(4002),
            QStringLiteral("2026-12-15T09:41:06.499Z|OK2XYZ|") + kObcCells.arg(4003)}));
    QCOMPARE(TableOf(window, QStringLiteral("trx"))->model()->rowCount(), 0);

    // A day without frames says so.
    ChooseDays(window, shown, QDate(2027, 1, 1), QDate(2027, 1, 1));
    QCOMPARE(ArchiveState(window),
        QStringLiteral("%1: no frame on these days").arg(QString::fromStdString(archive.archive)));
    QCOMPARE(window.findChild<QLabel*>(QStringLiteral("frameCounts"))->text(),
        QStringLiteral("0 frames: 0 TRX, 0 OBC, 0 messages"));

    // Unticking the range reads the whole archive again.
    window.findChild<QCheckBox*>(QStringLiteral("rangeChosen"))->setChecked(false);
    QVERIFY(shown.wait(kArchiveWaitMs));
    QCOMPARE(window.archiveSnapshot()->frameCount(), std::size_t{6});
}

// "From" is never after "to", whichever of the two the user moves.
void TestTelemetry::aDateMovedPastTheOtherTakesItAlong()
{
    ArchiveOnDisplay fixture;
    auto& [archive, telemetry, window] = fixture;
    QSignalSpy shown(&window, &ui::TelemetryWindow::archiveShown);
    ChooseDays(window, shown, QDate(2026, 12, 13), QDate(2026, 12, 14));
    auto* from = window.findChild<QDateEdit*>(QStringLiteral("fromDate"));
    auto* to = window.findChild<QDateEdit*>(QStringLiteral("toDate"));

    from->setDate(QDate(2026, 12, 15));
    QCOMPARE(to->date(), QDate(2026, 12, 15));
    QVERIFY(shown.wait(kArchiveWaitMs));
    QCOMPARE(RowsOf(*TableOf(window, QStringLiteral("obc"))->model()),
        QStringList{QStringLiteral("2026-12-15T09:41:06.499Z|OK2XYZ|") + kObcCells.arg(4003)});

    to->setDate(QDate(2026, 12, 12));
    QCOMPARE(from->date(), QDate(2026, 12, 12));
    // Within the dates: a move that passes nothing leaves the other where it is.
    to->setDate(QDate(2026, 12, 14));
    QCOMPARE(from->date(), QDate(2026, 12, 12));
    const auto startOf = [](const QDate& day) {
        return std::optional<std::int64_t>(day.startOfDay(QTimeZone::utc()).toMSecsSinceEpoch());
    };
    const archive::FrameQuery query = window.sourceBar().query();
    QCOMPARE(query.fromMs, startOf(QDate(2026, 12, 12)));
    QCOMPARE(query.toMs, startOf(QDate(2026, 12, 15)));
}

// The station's own call sign, from the station settings, limits the view to its frames; every
// call sign that received them still shows.
void TestTelemetry::onlyMyStationKeepsTheFramesItReceived()
{
    ArchiveOnDisplay fixture;
    auto& [archive, telemetry, window] = fixture;
    auto* own = window.findChild<QCheckBox*>(QStringLiteral("ownStation"));
    QVERIFY(own->isVisible());
    QVERIFY(!own->isEnabled());
    QCOMPARE(own->toolTip(), QStringLiteral("No call sign is set: set the station's call sign in File > Station…"));

    station::StationSettings settings = station::LoadStationSettings();
    settings.callSign = QStringLiteral("OK2XYZ");
    station::StoreStationSettings(settings);
    // Set in Station…: it can be ticked at once, and nothing needs reading again.
    window.stationChanged();
    QVERIFY(!window.isReadingArchive());
    QVERIFY(own->isEnabled());
    QCOMPARE(own->toolTip(), QStringLiteral("Only the frames that OK2XYZ received"));
    QSignalSpy shown(&window, &ui::TelemetryWindow::archiveShown);
    own->setChecked(true);
    QVERIFY(shown.wait(kArchiveWaitMs));
    QCOMPARE(ArchiveState(window),
        QStringLiteral("%1: 3 frames received by OK2XYZ").arg(QString::fromStdString(archive.archive)));
    QCOMPARE(RowsOf(*TableOf(window, QStringLiteral("obc"))->model()),
        (QStringList{QStringLiteral("2026-12-13T09:42:06.499Z|DL1ABC OK2XYZ|") + kObcCells.arg(4001),
            QStringLiteral("2026-12-15T09:41:06.499Z|OK2XYZ|") + kObcCells.arg(4003)}));
    QCOMPARE(RowsOf(*TableOf(window, QStringLiteral("message"))->model()),
        QStringList{QStringLiteral("2026-12-13T09:43:06.499Z|DL1ABC OK2XYZ|hello")});
    QCOMPARE(TableOf(window, QStringLiteral("trx"))->model()->rowCount(), 0);
    // "Save as CSV…" writes what is shown: the command line's rows of those frames.
    window.findChild<QTabWidget*>(QStringLiteral("tabs"))->setCurrentIndex(1);
    const std::string path = telemetry.dir().file("own.csv");
    window.saveDialog().setNextAnswer(QString::fromStdString(path));
    window.saveCsv();
    const std::string whole = RunWith({"--csv", "obc", "--archive", "--db", archive.archive}).out;
    QStringList lines = QString::fromStdString(whole).split(QLatin1Char('\n'));
    QCOMPARE(lines.size(), 1 + 4 + 1);
    lines.removeAt(3);
    lines.removeAt(1);
    QCOMPARE(QString::fromStdString(ReadFile(path)), lines.join(QLatin1Char('\n')));

    // With the range too, both limit; a day the station heard nothing says so.
    ChooseDays(window, shown, QDate(2026, 12, 14), QDate(2026, 12, 14));
    QCOMPARE(ArchiveState(window),
        QStringLiteral("%1: no frame received by OK2XYZ on these days").arg(QString::fromStdString(archive.archive)));

    // Another call sign in Station… reads the archive again for it.
    window.findChild<QCheckBox*>(QStringLiteral("rangeChosen"))->setChecked(false);
    QVERIFY(shown.wait(kArchiveWaitMs));
    settings.callSign = QStringLiteral("DL1ABC");
    station::StoreStationSettings(settings);
    window.stationChanged();
    QVERIFY(window.isReadingArchive());
    QVERIFY(shown.wait(kArchiveWaitMs));
    QCOMPARE(ArchiveState(window),
        QStringLiteral("%1: 5 frames received by DL1ABC").arg(QString::fromStdString(archive.archive)));

    // A call sign taken away unticks it: the view is the whole archive's again.
    settings.callSign.clear();
    station::StoreStationSettings(settings);
    window.stationChanged();
    QVERIFY(shown.wait(kArchiveWaitMs));
    QVERIFY(!own->isEnabled());
    QVERIFY(!own->isChecked());
    QCOMPARE(window.archiveSnapshot()->frameCount(), std::size_t{6});
}

void TestTelemetry::doubleClickShowsTheArchivedFrame()
{
    const TwoStationArchive archive;
    TelemetryUnderTest telemetry(MixedCapture());
    ui::TelemetryWindow& window = telemetry.window();
    QSignalSpy activated(&window, &ui::TelemetryWindow::frameActivated);
    ShowArchive(window);
    DoubleClickSecondObcRow(window);

    // The window shows it itself: its capture need not be loaded.
    QCOMPARE(activated.size(), 0);
    auto* dialog = window.findChild<ui::ArchivedFrameDialog*>();
    QVERIFY(dialog != nullptr);
    QVERIFY(dialog->isVisible());
    QCOMPARE(dialog->windowTitle(), QStringLiteral("Archived frame of 2026-12-13T09:42:06.499Z"));
    const QStringList lines = dialog->decodedText().split(QLatin1Char('\n'));
    QCOMPARE(lines.mid(0, 6),
        (QStringList{QStringLiteral(" AX.25 header: from ORVEX to CQ    "),
            QStringLiteral(" RX date: 12/13/26 09:42:06 UTC"), QStringLiteral(" OBC beacon packet:"),
            QStringLiteral(" OBC reset nunber = 12"),
            QStringLiteral(" Current uptime since last reset = 3600 s = 0 d 1 h 0 mn 0 s"),
            QStringLiteral(" Measured battery voltage = 4001 mV")}));
    QCOMPARE(lines.size(), 18);
    QCOMPARE(lines.constLast(), QStringLiteral(" CRC code = ABCD"));
    // Its bytes open at their start.
    auto* bytes = dialog->findChild<QLineEdit*>(QStringLiteral("frameBytes"));
    QCOMPARE(bytes->cursorPosition(), 0);
    auto* receptions = dialog->findChild<QTableWidget*>(QStringLiteral("receptions"));
    QCOMPARE(receptions->rowCount(), 2);
    QStringList rows;
    for (int r = 0; r < receptions->rowCount(); ++r) {
        rows << QStringLiteral("%1|%2|%3")
                    .arg(
                        receptions->item(r, 0)->text(), receptions->item(r, 1)->text(), receptions->item(r, 2)->text());
    }
    // Each station's own reception, by time.
    QCOMPARE(rows,
        (QStringList{QStringLiteral("OK2XYZ|2026-12-13T09:42:06.499Z|%1, record at byte %2")
                         .arg(QString::fromStdString(archive.secondCapture))
                         .arg(archive.secondOffset),
            QStringLiteral("DL1ABC|2026-12-13T09:42:07.999Z|%1, record at byte %2")
                .arg(QString::fromStdString(archive.firstCapture))
                .arg(archive.firstOffset)}));

    // A point of the plot does the same.
    ui::TelemetryPlot& plot = window.plot();
    QTest::mouseDClick(&plot, Qt::LeftButton, {}, plot.pixelOf({0, 0, 0}).toPoint());
    QTRY_COMPARE(window.findChildren<ui::ArchivedFrameDialog*>().size(), 2);
    QCOMPARE(activated.size(), 0);
}

void TestTelemetry::aPulledReceptionNamesTheServerItCameFrom()
{
    const TwoStationArchive archive;
    {
        // The 4001 mV beacon, heard by one more station, as the SatNOGS DB gives it back.
        archive::Archive filled(archive.archive);
        std::string bytes;
        filled.forEachFrame({}, [&bytes](const archive::ArchivedFrame& frame) {
            if (frame.bytes.substr(16) == ObcPayload(4001))
                bytes = frame.bytes;
            return bytes.empty();
        });
        QVERIFY(!bytes.empty());
        const std::int64_t later = static_cast<std::int64_t>(kReceptionTime) + 60000 + 500;
        QCOMPARE(filled.addPulledReceptions("https://me:s3cret@db.example/api/telemetry/", {{"SP3ABC", later, bytes}})
                     .newReceptions,
            std::uint64_t{1});
    }
    TelemetryUnderTest telemetry(MixedCapture());
    ui::TelemetryWindow& window = telemetry.window();
    ShowArchive(window);
    DoubleClickSecondObcRow(window);
    auto* dialog = window.findChild<ui::ArchivedFrameDialog*>();
    QVERIFY(dialog != nullptr);
    auto* receptions = dialog->findChild<QTableWidget*>(QStringLiteral("receptions"));
    QCOMPARE(receptions->rowCount(), 3);
    QCOMPARE(receptions->item(2, 0)->text(), QStringLiteral("SP3ABC"));
    QCOMPARE(receptions->item(2, 1)->text(), QStringLiteral("2026-12-13T09:42:08.499Z"));
    QCOMPARE(receptions->item(2, 2)->text(), QStringLiteral("SatNOGS DB, https://me@db.example/api/telemetry/"));
}

void TestTelemetry::archiveCsvHasTheCommandLineBytes()
{
    ArchiveOnDisplay fixture;
    auto& [archive, telemetry, window] = fixture;
    const std::vector<std::pair<std::string, int>> kinds{{"trx", 0}, {"obc", 1}, {"messages", 2}};
    for (const auto& [kind, tab] : kinds) {
        window.findChild<QTabWidget*>(QStringLiteral("tabs"))->setCurrentIndex(tab);
        const std::string path = telemetry.dir().file("saved.csv");
        window.saveDialog().setNextAnswer(QString::fromStdString(path));
        window.saveCsv();
        const CliRun expected = RunWith({"--csv", kind, "--archive", "--db", archive.archive});
        QCOMPARE(expected.status, 0);
        QCOMPARE(ReadFile(path), expected.out);
    }
    QCOMPARE(window.saveDialog().lastSuggested(), QStringLiteral("station-archive-message.csv"));

    // With a range of days, the same range.
    QSignalSpy shown(&window, &ui::TelemetryWindow::archiveShown);
    ChooseDays(window, shown, QDate(2026, 12, 14), QDate(2026, 12, 15));
    window.findChild<QTabWidget*>(QStringLiteral("tabs"))->setCurrentIndex(1);
    const std::string path = telemetry.dir().file("range.csv");
    window.saveDialog().setNextAnswer(QString::fromStdString(path));
    window.saveCsv();
    const CliRun expected
        = RunWith({"--csv", "obc", "--archive", "--from", "2026-12-14", "--to", "2026-12-16", "--db", archive.archive});
    QCOMPARE(ReadFile(path), expected.out);
    QCOMPARE(std::count(expected.out.begin(), expected.out.end(), '\n'), 3);
}

void TestTelemetry::archiveThatCannotBeReadIsNamed()
{
    TelemetryUnderTest telemetry(MixedCapture());
    const std::string notArchive
        = telemetry.dir().write("notes.sqlite", std::string("SQLite format 3\0", 16) + std::string(4080, 'x'));
    StoreArchiveLocation(notArchive);
    ui::TelemetryWindow& window = telemetry.window();
    ShowArchive(window);
    const QString reason
        = QStringLiteral("archive '%1': file is not a database").arg(QString::fromStdString(notArchive));
    QCOMPARE(ArchiveState(window), reason);
    // Said once, in the window, and not in a box as well.
    QCOMPARE(telemetry.messages().recorded(), QStringList{});
    QCOMPARE(TableOf(window, QStringLiteral("obc"))->model()->rowCount(), 0);
    QCOMPARE(window.plot().graph(0)->dataCount(), 0);
    QCOMPARE(ReadFile(notArchive).size(), std::size_t{4096});
}

void TestTelemetry::switchingBackShowsTheCaptureAgain()
{
    const TwoStationArchive archive;
    TelemetryUnderTest telemetry(MixedCapture());
    ui::TelemetryWindow& window = telemetry.window();
    const QStringList captureRows = RowsOf(*TableOf(window, QStringLiteral("obc"))->model());
    ShowArchive(window);
    // The capture may change meanwhile; its table is built again when it shows.
    telemetry.reload(MixedCapture() + SatelliteRecord(kObcPayload));
    window.captureReplaced(QString::fromStdString(telemetry.dir().file("capture.kss")));
    QCOMPARE(RowsOf(*TableOf(window, QStringLiteral("obc"))->model()).size(), 4);

    window.sourceBar().setSource(ui::SourceBar::Source::Capture);
    QVERIFY(window.archiveSnapshot() == nullptr);
    QCOMPARE(window.windowTitle(), QStringLiteral("Telemetry – capture.kss"));
    const QStringList rows = RowsOf(*TableOf(window, QStringLiteral("obc"))->model());
    QCOMPARE(rows.mid(0, 2), captureRows);
    QCOMPARE(rows.size(), 3);
    QCOMPARE(Headings(*TableOf(window, QStringLiteral("obc"))->model()).section(QLatin1Char('|'), 0, 1),
        QStringLiteral("frame|time (UTC)"));
    QVERIFY(!window.findChild<QDateEdit*>(QStringLiteral("fromDate"))->isVisible());
}

// A server that takes the connection and never answers: the read ends with the command line's
// message, and until then switching back, a new read or closing the window stop it at once.
void TestTelemetry::readOfASilentServerEndsAndCanBeCancelled()
{
    const SilentServer server;
    TelemetryUnderTest telemetry(MixedCapture());
    // The settings keep no password.
    const std::string uri = "postgresql://station@" + server.address() + "/archive";
    StoreArchiveLocation(uri);
    ui::TelemetryWindow& window = telemetry.window();
    const QStringList captureRows = RowsOf(*TableOf(window, QStringLiteral("obc"))->model());
    QString commandLine;
    {
        const ScopedEnvironment timeout("ORVEX_ARCHIVE_CONNECT_TIMEOUT", "0.3");
        ShowArchive(window);
        commandLine = QString::fromStdString(RunWith({"--csv", "obc", "--archive", "--db", uri}).err);
    }
    const QString reason = QStringLiteral("archive 'postgresql://station@%1/archive': the server %1 did not answer "
                                          "within 0.3 s")
                               .arg(QString::fromStdString(server.address()));
    QCOMPARE(ArchiveState(window), reason);
    QCOMPARE(commandLine, QStringLiteral("orvex-decode: ") + reason + QLatin1Char('\n'));

    // Far longer than the test waits: only a cancel ends these reads.
    const ScopedEnvironment timeout("ORVEX_ARCHIVE_CONNECT_TIMEOUT", "60");
    QSignalSpy shown(&window, &ui::TelemetryWindow::archiveShown);
    window.show();
    window.sourceBar().setSource(ui::SourceBar::Source::Capture);
    window.sourceBar().setSource(ui::SourceBar::Source::Archive);
    QVERIFY(window.isReadingArchive());
    QCOMPARE(ArchiveState(window), QStringLiteral("Reading the station archive…"));
    window.sourceBar().setSource(ui::SourceBar::Source::Capture);
    QVERIFY(!window.isReadingArchive());
    QCOMPARE(ArchiveState(window), QString());
    QCOMPARE(RowsOf(*TableOf(window, QStringLiteral("obc"))->model()), captureRows);
    // A new read leaves the one under way at once; closing the window stops it.
    window.sourceBar().setSource(ui::SourceBar::Source::Archive);
    window.archiveChanged();
    QVERIFY(window.isReadingArchive());
    window.close();
    QVERIFY(!window.isReadingArchive());
    QTest::qWait(200);
    QCOMPARE(shown.size(), 0);
    QCOMPARE(ArchiveState(window), QString());
}

// More frames than one batch: the table read a batch at a time is the table of the frames read as
// one capture, messages and times included, and a cancelled read gives nothing.
void TestTelemetry::snapshotOfManyBatchesIsTheWholeTable()
{
    const TempDir dir;
    std::string capture;
    for (std::uint64_t i = 0; i < 40000; ++i) {
        const std::string n = std::to_string(i);
        const std::string payload = i % 9 == 4 ? "message " + n
            : i % 2 == 0                       ? n + ",1,2,3,4,5,6,C" + n + ",8,9,10,11"
                                               : "OBC," + n + ",2,3,4,5,6,7,8,9,10,11,12,13,14,K" + n;
        capture += kiss::RawTimeRecord(kReceptionTime + i * 1000) + SatelliteRecord(payload);
    }
    archive::Archive archive(dir.file("archive.sqlite"));
    archive.importCapture(dir.write("many.kss", capture), "DL1ABC");
    const std::atomic<bool> notCancelled{false};
    const std::optional<ui::ArchiveSnapshot> snapshot = ui::ReadArchiveSnapshot(archive, {}, notCancelled);
    QVERIFY(snapshot.has_value());

    CaptureData data;
    ReadCaptureFile(dir.file("many.kss"), data);
    UnescapeFrames(data);
    const TelemetryTable whole(data);
    QCOMPARE(snapshot->frameCount(), whole.frameCount());
    QCOMPARE(snapshot->stations, std::vector<std::string>{"DL1ABC"});
    QCOMPARE(snapshot->firstMs, static_cast<std::int64_t>(kReceptionTime));
    QCOMPARE(snapshot->lastMs, static_cast<std::int64_t>(kReceptionTime + 39999 * 1000));
    for (std::size_t i = 0; i < whole.frameCount(); ++i) {
        QCOMPARE(snapshot->table.kind(i), whole.kind(i));
        QCOMPARE(snapshot->table.row(i), whole.row(i));
        QCOMPARE(snapshot->table.timeMs(i), whole.timeMs(i));
        QVERIFY(i == 0 || snapshot->ids[i] > snapshot->ids[i - 1]);
    }
    for (const FrameKind kind : {FrameKind::Trx, FrameKind::Obc}) {
        const KindTable& read = snapshot->table.table(kind);
        const KindTable& expected = whole.table(kind);
        for (std::size_t c = 0; c < expected.columns.size(); ++c) {
            for (std::size_t row = 0; row < expected.frames.size(); ++row) {
                QCOMPARE(ui::CellText(read.columns[c], row), ui::CellText(expected.columns[c], row));
            }
        }
    }
    QCOMPARE(snapshot->messages.size(), whole.messages().frames.size());
    for (std::size_t row = 0; row < snapshot->messages.size(); ++row)
        QCOMPARE(snapshot->messages[row], MessageText(data, whole.messages(), row));

    const std::atomic<bool> cancelled{true};
    QVERIFY(!ui::ReadArchiveSnapshot(archive, {}, cancelled).has_value());
}
