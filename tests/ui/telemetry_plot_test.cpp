// The Telemetry plot over months: time labels, breaks between passes, zooming to a pass.
#include "tests/ui/telemetry_test.h"

#include "tests/ui/telemetry_fixture.h"
#include "ui/telemetry/date_ticker.h"
#include "ui/telemetry/gapped_graph.h"
#include "ui/telemetry/telemetry_plot.h"
#include "ui/telemetry/telemetry_points.h"

#include <QRegularExpression>
#include <QTest>

#include <cmath>
#include <limits>

using namespace orvex;
using namespace orvex::test;

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kDay = 86400.0;

// Points as "key:value" ("5:nan" for a break), for comparing.
QStringList Texts(const QVector<QCPGraphData>& points)
{
    QStringList texts;
    // NaN is not equal to itself, so breaks are turned into the text "nan" before lists of points
    // are compared.
    for (const QCPGraphData& point : points)
        texts << QStringLiteral("%1:%2").arg(point.key).arg(
            std::isnan(point.value) ? QStringLiteral("nan") : QString::number(point.value));
    return texts;
}

QCPGraphDataContainer Container(const QVector<QCPGraphData>& points)
{
    QCPGraphDataContainer container;
    // The flag true says that the points are already sorted. The container then does not sort
    // them, so callers have to pass them in ascending key order.
    container.add(points, true);
    return container;
}

// A year of passes every 96 minutes, ten beacons a minute apart in each, the lines broken
// between passes as the plot breaks them.
QVector<QCPGraphData> YearOfPasses(std::vector<std::size_t>& frames)
{
    QVector<QCPGraphData> points;
    const double start = 1798761600.0; // 2027-01-01
    // 365 days hold 5475 passes of 5760 seconds, which makes 54750 beacons before the breaks are
    // added.
    for (double pass = start; pass < start + 365 * kDay; pass += 96 * 60) {
        for (int beacon = 0; beacon < 10; ++beacon) {
            points.append(QCPGraphData(pass + beacon * 60, 4000 + beacon));
            // The size is read after the append, so frame numbers start at 1. The list has to be
            // empty on entry to match the points one to one when both go to BreakLongGaps.
            frames.push_back(static_cast<std::size_t>(points.size()));
        }
    }
    ui::BreakLongGaps(points, frames, kNaN);
    return points;
}

} // namespace

void TestTelemetry::timeLabelsSayWhatTheirSpacingNeeds_data()
{
    QTest::addColumn<double>("seconds"); // the time in view
    QTest::addColumn<QString>("label"); // what every tick label looks like

    // The patterns are anchored at both ends, so a label that shows more than its spacing needs
    // fails just like one that shows less.
    QTest::newRow("years") << 6 * 365 * kDay << "^\\d{4}$";
    QTest::newRow("a year: months") << 365 * kDay << "^\\d{4}-\\d{2}$";
    QTest::newRow("a month: days") << 30 * kDay << "^\\d{4}-\\d{2}-\\d{2}$";
    QTest::newRow("a day: hours") << kDay << "^\\d{4}-\\d{2}-\\d{2}\\n\\d{2}:00$";
    QTest::newRow("half an hour: minutes") << 30 * 60.0 << "^\\d{4}-\\d{2}-\\d{2}\\n\\d{2}:\\d{2}$";
    QTest::newRow("half a minute: seconds") << 30.0 << "^\\d{4}-\\d{2}-\\d{2}\\n\\d{2}:\\d{2}:\\d{2}$";
    QTest::newRow("a second: milliseconds") << 1.0 << "^\\d{4}-\\d{2}-\\d{2}\\n\\d{2}:\\d{2}:\\d{2}\\.\\d{3}$";
}

void TestTelemetry::timeLabelsSayWhatTheirSpacingNeeds()
{
    QFETCH(double, seconds);
    QFETCH(QString, label);
    // The plot's time axis, on a plot that draws its numbers without points.
    QCustomPlot plot;
    plot.xAxis->setTicker(QSharedPointer<ui::DateTicker>::create());
    plot.resize(1000, 400);
    const double start = 1798761600.0; // 2027-01-01T00:00:00Z
    plot.xAxis->setRange(start, start + seconds);
    plot.replot();
    const QVector<QString> labels = plot.xAxis->tickVectorLabels();
    QVERIFY(labels.size() >= 2);
    const QRegularExpression pattern(label);
    for (const QString& text : labels)
        QVERIFY2(pattern.match(text).hasMatch(), qPrintable(text));
    // The ticks of a year fall on the months' first days.
    if (QTest::currentDataTag() == QLatin1String("a year: months"))
        QVERIFY(labels.contains(QStringLiteral("2027-07")));
    // A step of 2.5 minutes puts ticks on half minutes: they show their seconds.
    QCOMPARE(ui::DateTicker::formatFor(150), QStringLiteral("yyyy-MM-dd\nhh:mm:ss"));
}

void TestTelemetry::breaksSurviveZoomingOut_data()
{
    QTest::addColumn<QVector<QCPGraphData>>("points");
    QTest::addColumn<double>("pixelKeys");
    QTest::addColumn<QStringList>("drawn");

    // With 5 keys to a pixel, the first column holds keys 0 and 1 and gives its first point,
    // minimum, maximum and last point: 0:1, 0:1, 0:2, 1:2. The second starts with the break at 5,
    // which is drawn at the key of the first real value, 5.5, ahead of that column's own four
    // points.
    QTest::newRow("a break that starts a pixel column keeps the column's values")
        << QVector<QCPGraphData>{{0, 1}, {1, 2}, {5, kNaN}, {5.5, 3}, {6, 4}} << 5.0
        << QStringList{"0:1", "0:1", "0:2", "1:2", "5.5:nan", "5.5:3", "5.5:3", "5.5:4", "6:4"};
    // All three points share the column from 0 to 5, so the line runs through and the minimum 1
    // and maximum 3 ignore the NaN.
    QTest::newRow("a break inside one pixel column is not seen")
        << QVector<QCPGraphData>{{0, 1}, {1, kNaN}, {2, 3}} << 5.0 << QStringList{"0:1", "0:1", "0:3", "2:3"};
    // A column with a single point gives it once instead of four times. The empty column between
    // them is no break, because no NaN point lies there.
    QTest::newRow("columns of one point each are joined")
        << QVector<QCPGraphData>{{0, 1}, {10, 2}} << 5.0 << QStringList{"0:1", "10:2"};
    QTest::newRow("only breaks draw nothing") << QVector<QCPGraphData>{{0, kNaN}, {7, kNaN}} << 5.0 << QStringList{};
}

void TestTelemetry::breaksSurviveZoomingOut()
{
    QFETCH(QVector<QCPGraphData>, points);
    QFETCH(double, pixelKeys);
    QFETCH(QStringList, drawn);
    const QCPGraphDataContainer container = Container(points);
    QCOMPARE(Texts(ui::GappedPixelColumns(container.constBegin(), container.constEnd(), pixelKeys)), drawn);
}

// A year of passes on a thousand pixels: every pixel column that holds a beacon draws it, so no
// band of the year looks empty.
void TestTelemetry::everyPixelColumnOfAYearIsDrawn()
{
    std::vector<std::size_t> frames;
    const QCPGraphDataContainer year = Container(YearOfPasses(frames));
    // One pixel covers 31536 seconds, about five and a half passes, so nearly every column
    // contains breaks as well as beacons.
    const double pixelKeys = 365 * kDay / 1000;
    // Columns are counted from the first key of the data, and the same function sorts both the raw
    // and the drawn points, so the two sets can be compared.
    const auto columnOf
        = [&](double key) { return static_cast<long long>(std::floor((key - year.constBegin()->key) / pixelKeys)); };
    QSet<long long> withBeacons;
    for (auto it = year.constBegin(); it != year.constEnd(); ++it) {
        if (!std::isnan(it->value))
            withBeacons.insert(columnOf(it->key));
    }
    QSet<long long> drawnColumns;
    for (const QCPGraphData& point : ui::GappedPixelColumns(year.constBegin(), year.constEnd(), pixelKeys)) {
        if (!std::isnan(point.value))
            drawnColumns.insert(columnOf(point.key));
    }
    // Equal sets rule out both errors: a column with beacons that is left blank, and a value drawn
    // in a column that has none.
    QCOMPARE(drawnColumns, withBeacons);
}

void TestTelemetry::rightButtonDragZoomsToAStretchOfTime()
{
    TelemetryUnderTest telemetry(MixedCapture());
    ui::TelemetryPlot& plot = telemetry.window().plot();
    // The 200 seconds from 09:40:00 to 09:43:20 UTC, which include the capture's first three
    // frames.
    plot.xAxis->setRange(1797154800.0, 1797155000.0);
    plot.replot();
    const int y = plot.axisRect()->center().y();
    const QPoint from(plot.axisRect()->left() + 100, y);
    const QPoint to(plot.axisRect()->left() + 300, y);
    // The times are worked out before the drag, because zooming changes the scale and the same
    // pixels then stand for other times.
    const double fromTime = plot.xAxis->pixelToCoord(from.x());
    const double toTime = plot.xAxis->pixelToCoord(to.x());

    QTest::mousePress(&plot, Qt::RightButton, {}, from);
    QTest::mouseMove(&plot, to);
    QTest::mouseRelease(&plot, Qt::RightButton, {}, to);
    // QCOMPARE allows doubles a relative difference of about 1e-12, which at these times is
    // roughly two milliseconds.
    QCOMPARE(plot.xAxis->range().lower, fromTime);
    QCOMPARE(plot.xAxis->range().upper, toTime);

    // A right click without a drag zooms nowhere.
    QTest::mouseClick(&plot, Qt::RightButton, {}, from);
    QCOMPARE(plot.xAxis->range().lower, fromTime);
    QCOMPARE(plot.xAxis->range().upper, toTime);

    // Shift with the left button marks a stretch too.
    const double shiftFrom = plot.xAxis->pixelToCoord(from.x());
    // Converted again under the range zoomed by the first drag, so this checks a zoom within a
    // zoom.
    const double shiftTo = plot.xAxis->pixelToCoord(from.x() + 50);
    QTest::mousePress(&plot, Qt::LeftButton, Qt::ShiftModifier, from);
    QTest::mouseMove(&plot, from + QPoint(50, 0));
    QTest::mouseRelease(&plot, Qt::LeftButton, Qt::ShiftModifier, from + QPoint(50, 0));
    QCOMPARE(plot.xAxis->range().lower, shiftFrom);
    QCOMPARE(plot.xAxis->range().upper, shiftTo);
}
