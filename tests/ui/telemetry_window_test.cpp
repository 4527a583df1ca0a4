// The Telemetry window's tables and plot, over a capture of its own.
#include "tests/ui/telemetry_test.h"

#include "station/settings_store.h"
#include "tests/ui/telemetry_fixture.h"
#include "ui/telemetry/telemetry_plot.h"

#include <QDir>
#include <QSettings>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTableView>
#include <QTest>
#include <QToolTip>

#include <cmath>

using namespace orvex;
using namespace orvex::test;

namespace {

// These titles serve twice: ChooseValue() picks a value by its title, and the value's graph has
// the same text as its name.
const QString kBattery = QStringLiteral("OBC battery (mV)");
const QString kMcuTemperature = QStringLiteral("TRX mcu temperature (°C)");

// Settings of the window live here for the whole run, never in the user's own.
TempDir& SettingsHome()
{
    // Made at the first call and removed when the program ends, so the folder outlives every test
    // that stores settings in it.
    static TempDir home;
    return home;
}

// The plot's keys are seconds, while reception times are whole milliseconds: 1797154867999 becomes
// 1797154867.999.
double SecondsOf(std::uint64_t milliseconds)
{
    return static_cast<double>(milliseconds) / 1000.0;
}

} // namespace

void TestTelemetry::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    // Has to come before the first QSettings object is made, since a changed path does not reach
    // objects that already exist.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, QString::fromStdString(SettingsHome().path()));
}

void TestTelemetry::init()
{
    // Without this, values chosen in one test would be remembered in the next, and tests that
    // expect the first run's choice, the battery voltage alone, would depend on the order they run
    // in.
    station::SettingsStore().clear();
}

// A row is a table row's cells joined by bars, so two bars side by side mean an empty cell. The
// first cell is the frame number: the capture holds TRX beacons as frames 1 and 4, OBC beacons as
// 2 and 5 and a message as 3. Other tests here count on these numbers.
void TestTelemetry::tabShowsEveryFrameOfItsKind_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QStringList>("rows");

    QTest::newRow("TRX: values, units converted, a damaged beacon without a time")
        << QStringLiteral("trx")
        << QStringList{QStringLiteral("1|2026-12-13T09:41:07.999Z|90061|59|3|23.50|-5.12|0.05|7|QB2ABC|10|11|-84|-135"),
               QStringLiteral("4||12|||23.50|-5.12|0.05||||||")};
    // The binary time is shown in ISO form with a Z, while the text time keeps a form of its own.
    // The difference matters for the plot, which has no point for frame 5.
    QTest::newRow("OBC: a binary time and a text time")
        << QStringLiteral("obc")
        << QStringList{
               QStringLiteral(
                   "2|2026-12-13T09:41:08.999Z|12|3600|4100|21.00|22.00|23.00|24.00|25.00|26.00|300|1|2|3|86400|ABCD"),
               QStringLiteral("5|2026-12-14 05:10:34.123 "
                              "UTC|12|3600|4100|21.00|22.00|23.00|24.00|25.00|26.00|300|1|2|3|86400|ABCD")};
    // In Windows-1252 the degree sign and the curly apostrophe are single bytes above 127, which
    // are not valid UTF-8 on their own, so this text comes out right only if it is converted.
    QTest::newRow("Messages: Windows-1252 text converted") << QStringLiteral(
        "message") << QStringList{QStringLiteral("3|2026-12-13T09:41:09.999Z|Temp 20°C, sender’s test")};
}

void TestTelemetry::tabShowsEveryFrameOfItsKind()
{
    QFETCH(QString, kind);
    QFETCH(QStringList, rows);
    TelemetryUnderTest telemetry(MixedCapture());
    const QAbstractItemModel& model = *TableOf(telemetry.window(), kind)->model();
    QCOMPARE(RowsOf(model), rows);
    // Column 3 is the total uptime: the damaged beacon in the second row lacks it, and the first
    // row has 59 there.
    if (kind == QLatin1String("trx")) {
        // A missing value is an empty cell that says why, never a 0.
        QCOMPARE(model.index(1, 3).data(Qt::ToolTipRole).toString(), QStringLiteral("missing or not a number"));
        QVERIFY(!model.index(0, 3).data(Qt::ToolTipRole).isValid());
    }
}

void TestTelemetry::headingsCarryUnits()
{
    TelemetryUnderTest telemetry(MixedCapture());
    // Collects the headings from left to right, so the comparisons fix the order of the columns as
    // well as their texts.
    const auto headings = [&](const QString& kind) {
        const QAbstractItemModel& model = *TableOf(telemetry.window(), kind)->model();
        QStringList texts;
        for (int column = 0; column < model.columnCount(); ++column)
            texts << model.headerData(column, Qt::Horizontal).toString();
        return texts;
    };
    QCOMPARE(headings(QStringLiteral("trx")),
        (QStringList{"frame", "time (UTC)", "uptime (s)", "uptime total (s)", "radio resets", "mcu temperature (°C)",
            "rf chip temperature (°C)", "pa temperature (°C)", "digipeated count", "last digipeated callsign",
            "rx packets", "tx packets", "rssi (dBm)", "carrier rssi (dBm)"}));
    QCOMPARE(headings(QStringLiteral("obc")),
        (QStringList{"frame", "time (UTC)", "obc resets", "obc uptime (s)", "battery (mV)", "obc temperature (°C)",
            "panel z minus temperature (°C)", "panel x plus temperature (°C)", "panel y plus temperature (°C)",
            "panel y minus temperature (°C)", "panel x minus temperature (°C)", "free memory (512 B)", "payload state",
            "payload program", "payload hardware state", "psu uptime (s)", "crc"}));
    QCOMPARE(headings(QStringLiteral("message")), (QStringList{"frame", "time (UTC)", "text"}));
    // The CSV's column name shows on the heading, for those who script on the saved file.
    const QAbstractItemModel& obc = *TableOf(telemetry.window(), QStringLiteral("obc"))->model();
    // Column 4, counted from 0, is the one headed "battery (mV)".
    QCOMPARE(obc.headerData(4, Qt::Horizontal, Qt::ToolTipRole).toString(), QStringLiteral("battery_mV"));
}

void TestTelemetry::plotDrawsChosenValuesAgainstTime()
{
    TelemetryUnderTest telemetry(MixedCapture());
    ui::TelemetryPlot& plot = telemetry.window().plot();
    auto* unplotted = telemetry.window().findChild<QLabel*>(QStringLiteral("unplottedFrames"));

    // The battery voltage is plotted until the user chooses otherwise.
    QCOMPARE(ChosenValues(telemetry.window()), QStringList{kBattery});
    QCOMPARE(plot.graphCount(), 1);
    QCOMPARE(plot.graph(0)->name(), kBattery);
    // The OBC table has two rows but the graph one point: frame 5 has no reception time, only a
    // time in its text, and is counted in the note instead.
    QCOMPARE(plot.graph(0)->dataCount(), 1);
    QCOMPARE(plot.graph(0)->data()->at(0)->key, SecondsOf(kReceptionTime + 1000));
    QCOMPARE(plot.graph(0)->data()->at(0)->value, 4100.0);
    QCOMPARE(unplotted->text(), QStringLiteral("1 frame without a reception time is not plotted"));
    // The cast gives null for any other kind of ticker, so the check that follows must come before
    // its use.
    auto ticker = plot.xAxis->ticker().dynamicCast<QCPAxisTickerDateTime>();
    QVERIFY(ticker);
    QCOMPARE(ticker->dateTimeSpec(), Qt::UTC);

    ChooseValue(telemetry.window(), kMcuTemperature);
    QCOMPARE(plot.graphCount(), 2);
    QCOMPARE(plot.graph(1)->name(), kMcuTemperature);
    QCOMPARE(plot.graph(1)->dataCount(), 1);
    QCOMPARE(plot.graph(1)->data()->at(0)->value, 23.5);
    // The note covers the kinds being plotted: choosing a TRX value adds frame 4, the damaged
    // beacon without a time, to frame 5 of the OBC beacons.
    QCOMPARE(unplotted->text(), QStringLiteral("2 frames without a reception time are not plotted"));
    QCOMPARE(plot.legend->itemCount(), 2);
    // Every point lies in the view after a reset.
    for (int g = 0; g < plot.graphCount(); ++g) {
        // Each graph has a single point here, so looking at the first one covers them all.
        const QCPGraphData& point = *plot.graph(g)->data()->at(0);
        QVERIFY(plot.xAxis->range().contains(point.key));
        QVERIFY(plot.graph(g)->valueAxis()->range().contains(point.value));
    }

    ChooseValue(telemetry.window(), kBattery, false);
    ChooseValue(telemetry.window(), kMcuTemperature, false);
    QCOMPARE(plot.graphCount(), 0);
    // The frames without a time are still in the tables, but with no value chosen there is nothing
    // to say about the plot.
    QCOMPARE(unplotted->text(), QString());
}

void TestTelemetry::plotGivesEachUnitItsOwnAxis()
{
    TelemetryUnderTest telemetry(MixedCapture());
    ui::TelemetryPlot& plot = telemetry.window().plot();
    for (const char* title :
        {"OBC temperature (°C)", "OBC panel z minus temperature (°C)", "TRX rssi (dBm)", "TRX radio resets"})
        ChooseValue(telemetry.window(), QString::fromUtf8(title));
    // Four values are chosen here, and the battery voltage was there from the start.
    QCOMPARE(plot.graphCount(), 5);
    QStringList axisOfGraph;
    for (int g = 0; g < plot.graphCount(); ++g)
        axisOfGraph << plot.graph(g)->valueAxis()->label();
    // Graphs stand in the order of choosing, not of the table's columns: radio resets come last
    // although their column is left of rssi. Values without a unit share the axis named "count,
    // state".
    QCOMPARE(axisOfGraph, (QStringList{"mV", "°C", "°C", "dBm", "count, state"}));
    QCOMPARE(plot.graph(1)->name(), QStringLiteral("OBC temperature (°C)"));
    QCOMPARE(plot.graph(1)->valueAxis(), plot.graph(2)->valueAxis());
    // Five graphs need four axes, because the two temperatures share one.
    QCOMPARE(plot.axisRect()->axes(QCPAxis::atLeft | QCPAxis::atRight).size(), 4);
    for (QCPAxis* axis : plot.axisRect()->axes(QCPAxis::atLeft | QCPAxis::atRight))
        QVERIFY(axis->visible());

    // Fewer units, fewer axes: the ones added for the others go.
    ChooseValue(telemetry.window(), QStringLiteral("TRX rssi (dBm)"), false);
    ChooseValue(telemetry.window(), QStringLiteral("TRX radio resets"), false);
    // What is left is mV for the battery and °C for both temperatures.
    QCOMPARE(plot.axisRect()->axes(QCPAxis::atLeft | QCPAxis::atRight).size(), 2);
}

void TestTelemetry::hoveredPointTellsValueTimeAndFrame()
{
    TelemetryUnderTest telemetry(MixedCapture());
    ui::TelemetryPlot& plot = telemetry.window().plot();
    ChooseValue(telemetry.window(), kMcuTemperature);
    // The first number picks the graph and the second the point in it. The third is left at 0
    // here; pointNear() is what tells the frame.
    const QPointF battery = plot.pixelOf({0, 0, 0});
    const QPointF temperature = plot.pixelOf({1, 0, 0});

    // The pointer is put about three pixels off the point, as a hand would, and still has to find
    // it.
    const std::optional<ui::TelemetryPlot::Point> near = plot.pointNear(battery + QPointF(2, 2));
    QVERIFY(near);
    QCOMPARE(near->frame, std::size_t{2});
    QCOMPARE(plot.pointText(*near), QStringLiteral("OBC battery (mV): 4100\n2026-12-13T09:41:08.999Z\nframe 2"));
    const std::optional<ui::TelemetryPlot::Point> other = plot.pointNear(temperature);
    QVERIFY(other);
    QCOMPARE(
        plot.pointText(*other), QStringLiteral("TRX mcu temperature (°C): 23.50\n2026-12-13T09:41:07.999Z\nframe 1"));
    // Halfway between the points and 40 pixels lower there is nothing close enough, so no point is
    // given.
    QVERIFY(!plot.pointNear((battery + temperature) / 2 + QPointF(0, 40)));

    QTest::mouseMove(&plot, battery.toPoint());
    // The tooltip may appear only after events have been handled, so the comparison is tried again
    // until it holds or time runs out.
    QTRY_COMPARE(QToolTip::text(), plot.pointText(*near));
}

void TestTelemetry::chosenValuesAreRemembered()
{
    TelemetryUnderTest telemetry(MixedCapture());
    ChooseValue(telemetry.window(), kMcuTemperature);
    ChooseValue(telemetry.window(), kBattery, false);
    // The new window can know the choice only from the stored settings.
    telemetry.reopen();
    QCOMPARE(ChosenValues(telemetry.window()), QStringList{kMcuTemperature});
    QCOMPARE(telemetry.window().plot().graphCount(), 1);
    QCOMPARE(telemetry.window().plot().graph(0)->name(), kMcuTemperature);

    // Nothing chosen stays nothing, not the first run's choice.
    ChooseValue(telemetry.window(), kMcuTemperature, false);
    telemetry.reopen();
    // A stored empty choice has to differ from no stored choice at all: the first gives an empty
    // plot, the second the battery voltage.
    QCOMPARE(ChosenValues(telemetry.window()), QStringList());
    QCOMPARE(telemetry.window().plot().graphCount(), 0);
}

void TestTelemetry::addedFramesExtendTablesAndPlot()
{
    const std::string firstPass = MixedCapture();
    TelemetryUnderTest telemetry(firstPass);
    ui::TelemetryPlot& plot = telemetry.window().plot();
    QAbstractItemModel& obc = *TableOf(telemetry.window(), QStringLiteral("obc"))->model();
    // Half a second that holds neither the old point, at 1000 ms, nor the new one, at 60000 ms. If
    // the plot chose its view afresh, the lower end checked last would move.
    plot.xAxis->setRange(SecondsOf(kReceptionTime), SecondsOf(kReceptionTime + 500));
    // Both spies are set before the reload, so they see whatever the model tells its views from
    // then on.
    QSignalSpy inserted(&obc, &QAbstractItemModel::rowsInserted);
    QSignalSpy reset(&obc, &QAbstractItemModel::modelReset);

    // The old content stays unchanged in front, so frames 1 to 5 keep their numbers and the new
    // one is 6.
    telemetry.reload(firstPass + kiss::RawTimeRecord(kReceptionTime + 60000) + SatelliteRecord(kObcPayload));
    telemetry.window().framesAdded();

    QCOMPARE(obc.rowCount(), 3);
    QCOMPARE(obc.index(2, 0).data().toString(), QStringLiteral("6"));
    // One insertion and no reset: a reset would make a table view lose its selection.
    QCOMPARE(inserted.count(), 1);
    QCOMPARE(reset.count(), 0);
    // Frames 2 and 6 are plotted, frame 5 is not. They are 59 seconds apart, and no break is put
    // between them.
    QCOMPARE(plot.graph(0)->dataCount(), 2);
    QCOMPARE(plot.graph(0)->data()->at(1)->key, SecondsOf(kReceptionTime + 60000));
    // The second point belongs to frame 6, so the position in a graph must be translated to a
    // frame number and never used as one.
    QCOMPARE(plot.pointNear(plot.pixelOf({0, 1, 0}))->frame, std::size_t{6});
    // The view the user chose stays.
    QCOMPARE(plot.xAxis->range().lower, SecondsOf(kReceptionTime));
}

void TestTelemetry::grabShowsTheChosenValuesDrawn()
{
    // Two passes of a hundred OBC beacons, half an hour apart, the battery slowly draining.
    std::string capture;
    for (int i = 0; i < 200; ++i) {
        // Beacons come every 5 seconds. The last of the first pass is at 495000 ms and the first
        // of the second at 2300000 ms, a gap of 30 minutes and 5 seconds.
        const std::uint64_t time = kReceptionTime + static_cast<std::uint64_t>(i) * 5000 + (i >= 100 ? 1800000 : 0);
        // The battery falls by 1 for each beacon, from 4100 to 3901, while the temperature field
        // climbs from 2000 to 2475 and starts again every 20 beacons, which makes two lines of
        // clearly different shape.
        const std::string payload = "OBC,12,3600," + std::to_string(4100 - i) + ","
            + std::to_string(2000 + (i % 20) * 25) + ",2200,2300,2400,2500,2600,300,1,2,3,86400,ABCD";
        capture += kiss::RawTimeRecord(time) + SatelliteRecord(payload);
    }
    TelemetryUnderTest telemetry(capture);
    ChooseValue(telemetry.window(), QStringLiteral("OBC temperature (°C)"));
    telemetry.window().resize(1000, 760);
    ui::TelemetryPlot& plot = telemetry.window().plot();
    // Draws at once, so the pictures taken below show the new size and both graphs.
    plot.replot();

    const QImage grab = telemetry.window().grab().toImage();
    // Look at it: ORVEX_TEST_GRABS=folder keeps the picture.
    if (const QByteArray folder = qgetenv("ORVEX_TEST_GRABS"); !folder.isEmpty())
        QVERIFY(grab.save(QDir(QString::fromLocal8Bit(folder)).filePath(QStringLiteral("telemetry-window.png"))));
    const QImage plotGrab = plot.grab().toImage();
    // Counts pixels by exact colour. Edge pixels blended with the background have other colours,
    // so a line counts only where it is drawn in its full colour.
    QHash<QRgb, int> pixelsOf;
    for (int y = 0; y < plotGrab.height(); ++y) {
        for (int x = 0; x < plotGrab.width(); ++x)
            ++pixelsOf[plotGrab.pixel(x, y)];
    }
    // Each graph's line shows in its own colour.
    for (int g = 0; g < plot.graphCount(); ++g)
        QVERIFY2(pixelsOf.value(plot.graph(g)->pen().color().rgb()) > 100, qPrintable(plot.graph(g)->name()));
    QCOMPARE(plot.legend->itemCount(), 2);
    // No line joins the two passes: a point without a value breaks it between them.
    QCOMPARE(plot.graph(0)->dataCount(), 201);
    // The first pass fills places 0 to 99, so the break stands at 100 and makes 201 points out of
    // 200 beacons.
    QVERIFY(std::isnan(plot.graph(0)->data()->at(100)->value));
    // The break is no frame: place 101 holds frame 101, while before the break place 99 holds
    // frame 100. Numbering frames by place alone would be wrong on one side of it.
    QCOMPARE(plot.pointNear(plot.pixelOf({0, 101, 0}))->frame, std::size_t{101});
}
