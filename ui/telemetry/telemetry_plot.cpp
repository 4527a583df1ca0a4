/*
 * Draws the chosen beacon values over time with QCustomPlot and turns mouse events into zooms,
 * tooltips and frame reports. setTable and setSeries store their argument and call rebuild, which
 * recreates graphs and axes, fills the graphs through readRows and fits the view; appendRows reads
 * only new rows into the graphs that exist. A series keeps its frame numbers in a vector parallel
 * to the graph's points, and pointNear relies on both having the same indices.
 */
#include "ui/telemetry/telemetry_plot.h"

#include "ui/telemetry/date_ticker.h"
#include "ui/telemetry/gapped_graph.h"
#include "ui/telemetry/telemetry_points.h"
#include "ui/telemetry/telemetry_text.h"

#include <QToolTip>

#include <algorithm>
#include <cmath>
#include <limits>

namespace orvex::ui {

namespace {

// How near the pointer must come to a point to show or choose it.
constexpr double kPickRadius = 6.0;
// The most points looked at per graph for one pick: when zoomed far out a few pixels hold
// thousands of points, and any of them is as good as the nearest.
constexpr int kMostPointsPicked = 50000;
// Points are marked with dots only while this few are in view: on a line of thousands the dots
// would only hide it, and drawing them costs most of a redraw.
constexpr int kMostPointsMarked = 2000;
// The shortest stretch of time a zoom shows: below this the time labels would all be equal.
constexpr double kShortestView = 0.01;
// A right-button drag narrower than this (pixels) is a click, not a zoom.
constexpr int kShortestMark = 4;

const QColor kColours[] = {
    QColor(31, 119, 180),
    QColor(214, 39, 40),
    QColor(44, 160, 44),
    QColor(255, 127, 14),
    QColor(148, 103, 189),
    QColor(140, 86, 75),
    QColor(227, 119, 194),
    QColor(23, 190, 207),
};

// Graph keys are in seconds, so 1500 ms becomes 1.5; pointText turns them back into milliseconds.
double SecondsOf(std::int64_t milliseconds)
{
    return static_cast<double>(milliseconds) / 1000.0;
}

} // namespace

TelemetryPlot::TelemetryPlot(QWidget* parent)
    : QCustomPlot(parent)
{
    setObjectName(QStringLiteral("telemetryPlot"));
    xAxis->setTicker(QSharedPointer<DateTicker>::create());
    xAxis->setLabel(QStringLiteral("reception time (UTC)"));
    setInteractions(QCP::iRangeDrag | QCP::iRangeZoom);
    axisRect()->setRangeZoom(Qt::Horizontal);
    setPlottingHint(QCP::phFastPolylines, true);
    setNoAntialiasingOnDrag(true);
    legend->setVisible(true);
    // Points behind the legend still show through it.
    legend->setBrush(QColor(255, 255, 255, 190));
    axisRect()->insetLayout()->setInsetAlignment(0, Qt::AlignTop | Qt::AlignLeft);
    // Without tracking, Qt reports moves only while a button is held, and hovering would show
    // nothing.
    setMouseTracking(true);
    // A drag with the right button marks the stretch of time to zoom to.
    selectionRect()->setPen(QPen(QColor(31, 119, 180), 1.0, Qt::DashLine));
    selectionRect()->setBrush(QColor(31, 119, 180, 40));
    connect(selectionRect(), &QCPSelectionRect::accepted, this, [this](const QRect& rect, QInputEvent*) {
        // A click is no stretch of time.
        if (std::abs(rect.width()) < kShortestMark)
            return;
        // A drag to the left gives a rectangle whose right edge lies left of its left edge. That
        // is why the width is compared through std::abs, and zoomToTimes swaps the two ends.
        zoomToTimes(xAxis->pixelToCoord(rect.left()), xAxis->pixelToCoord(rect.right()));
    });
    connect(xAxis, qOverload<const QCPRange&>(&QCPAxis::rangeChanged), this, &TelemetryPlot::markPointsInView);
    m_emptyNote = new QCPItemText(this);
    m_emptyNote->setObjectName(QStringLiteral("emptyNote"));
    // The position is a share of the axis rectangle, so the note stays in the middle whatever the
    // ranges or the window's size.
    m_emptyNote->position->setType(QCPItemPosition::ptAxisRectRatio);
    m_emptyNote->position->setCoords(0.5, 0.5);
    m_emptyNote->setPositionAlignment(Qt::AlignCenter);
    m_emptyNote->setColor(QColor(90, 90, 90));
    m_emptyNote->setClipToAxisRect(false);
    m_emptyNote->setVisible(false);
    showEmptyState();
}

void TelemetryPlot::setEmptyText(const QString& text)
{
    m_emptyNote->setText(text);
    showEmptyState();
    replot(QCustomPlot::rpQueuedReplot);
}

QString TelemetryPlot::emptyText() const
{
    return m_emptyNote->visible() ? m_emptyNote->text() : QString();
}

bool TelemetryPlot::hasPoints() const
{
    return std::any_of(
        m_series.begin(), m_series.end(), [](const Series& series) { return !series.graph->data()->isEmpty(); });
}

void TelemetryPlot::showEmptyState()
{
    const bool empty = !hasPoints();
    // Without points the axes' ranges are arbitrary: 0 to 5, 1970 on the time axis.
    for (QCPAxis* axis : axisRect()->axes()) {
        axis->setTickLabels(!empty);
        axis->setTicks(!empty);
    }
    xAxis->grid()->setVisible(!empty);
    yAxis->grid()->setVisible(!empty);
    m_emptyNote->setVisible(empty && !m_emptyNote->text().isEmpty());
}

void TelemetryPlot::markPointsInView()
{
    const QCPRange view = xAxis->range();
    for (Series& series : m_series) {
        const auto data = series.graph->data();
        // The points are sorted by key, so both ends are found by binary search; false leaves out
        // the neighbours just outside the view. With 2000 points in view a graph has dots, with
        // 2001 none. Drawing is left to the callers.
        const auto inView = data->findEnd(view.upper, false) - data->findBegin(view.lower, false);
        const bool marked = inView <= kMostPointsMarked;
        if (marked != !series.graph->scatterStyle().isNone()) {
            series.graph->setScatterStyle(marked
                    ? QCPScatterStyle(QCPScatterStyle::ssDisc, series.graph->pen().color(), 4.0)
                    : QCPScatterStyle());
        }
    }
}

void TelemetryPlot::setTable(const TelemetryTable* table)
{
    m_table = table;
    rebuild();
}

void TelemetryPlot::setSeries(const std::vector<SeriesId>& series)
{
    m_chosen = series;
    rebuild();
}

void TelemetryPlot::rebuild()
{
    // This deletes the graphs that m_series still points to, so nothing may use those pointers
    // before m_series is cleared below.
    clearGraphs();
    for (QCPAxis* axis : axisRect()->axes(QCPAxis::atLeft | QCPAxis::atRight)) {
        if (axis != yAxis && axis != yAxis2)
            axisRect()->removeAxis(axis);
    }
    m_unitAxes.clear();
    yAxis->setLabel(QString());
    yAxis2->setVisible(false);
    m_series.clear();
    m_series.reserve(m_chosen.size());
    QList<QCPAxis*> valueAxes;
    for (const SeriesId& id : m_chosen) {
        QCPAxis* valueAxis = axisForUnit(id.unit());
        if (!valueAxes.contains(valueAxis))
            valueAxes << valueAxis;
        Series& series = m_series.emplace_back();
        series.id = id;
        // Registered with the plot, which owns it.
        series.graph = new GappedGraph(xAxis, valueAxis);
        series.graph->setName(id.title());
        // The series has just been added, so the first one has index 0; the ninth gets 8 % 8 = 0
        // and shares the first one's colour.
        const QColor colour = kColours[(m_series.size() - 1) % std::size(kColours)];
        series.graph->setPen(QPen(colour, 1.0));
        series.graph->setAdaptiveSampling(true);
        readRows(series);
    }
    axisRect()->setRangeDragAxes({xAxis}, valueAxes.isEmpty() ? QList<QCPAxis*>{yAxis} : valueAxes);
    countUnplotted();
    resetView();
}

QCPAxis* TelemetryPlot::axisForUnit(const QString& unit)
{
    if (QCPAxis* known = m_unitAxes.value(unit))
        return known;
    QCPAxis* axis = nullptr;
    // The first unit takes the left axis, the second the right one, and later units get new axes
    // in turn: the third on the left, the fourth on the right. Values without a unit share an
    // axis, since the empty text is a key like the others.
    const auto count = m_unitAxes.size();
    if (count == 0)
        axis = yAxis;
    else if (count == 1)
        axis = yAxis2;
    else
        axis = axisRect()->addAxis(count % 2 == 0 ? QCPAxis::atLeft : QCPAxis::atRight);
    axis->setVisible(true);
    axis->setTickLabels(true);
    axis->setLabel(unit.isEmpty() ? QStringLiteral("count, state") : unit);
    m_unitAxes.insert(unit, axis);
    return axis;
}

// Reads the rows not read yet. Points are kept in time order, as the graph needs; their frames
// go alongside. Rows that come in time order are appended, others make the series read again.
void TelemetryPlot::readRows(Series& series)
{
    if (m_table == nullptr)
        return;
    const KindTable& rows = m_table->table(series.id.kind);
    const TelemetryColumn& column = rows.columns[series.id.field];
    QVector<QCPGraphData> points;
    std::vector<std::size_t> frames;
    points.reserve(static_cast<qsizetype>(rows.frames.size() - series.rowsRead));
    frames.reserve(rows.frames.size() - series.rowsRead);
    bool inOrder = true;
    for (std::size_t row = series.rowsRead; row < rows.frames.size(); ++row) {
        if (rows.timeMs[row] == kUnknownTime)
            continue;
        if (const std::optional<double> value = CellValue(column, row)) {
            const double key = SecondsOf(rows.timeMs[row]);
            inOrder = inOrder && (points.isEmpty() || points.constLast().key <= key);
            points.append(QCPGraphData(key, *value));
            frames.push_back(rows.frames[row]);
        }
    }
    const bool continues = series.graph->data()->isEmpty() || points.empty()
        || points.constFirst().key >= (series.graph->data()->constEnd() - 1)->key;
    // Once cleared, the graph is empty, which makes continues true on the second run, so the call
    // repeats only once.
    if (!continues) {
        series.rowsRead = 0;
        series.frames.clear();
        series.graph->data()->clear();
        readRows(series);
        return;
    }
    // Rows passed over for want of a time or a value count as read too, so the next append does
    // not look at them again.
    series.rowsRead = rows.frames.size();
    // Sorting has to come before BreakLongGaps, which compares neighbours in time.
    if (!inOrder)
        SortByTime(points, frames);
    // Passing the last key already drawn lets a gap between two batches break the line as well:
    // after a point at 1000 s, a new one at 1700 s is 700 s away, more than the 600 s that are
    // joined. NaN means that no point comes before.
    BreakLongGaps(points, frames,
        series.graph->data()->isEmpty() ? std::numeric_limits<double>::quiet_NaN()
                                        : (series.graph->data()->constEnd() - 1)->key);
    // BreakLongGaps puts its extra entries into both lists, so entry i here still belongs to point
    // i of the graph.
    series.frames.insert(series.frames.end(), frames.begin(), frames.end());
    series.graph->data()->add(points, true);
}

void TelemetryPlot::appendRows()
{
    for (Series& series : m_series)
        readRows(series);
    countUnplotted();
    // The view is kept, so no rangeChanged signal calls this, yet the new points may have pushed
    // the number in view past the limit for dots.
    markPointsInView();
    showEmptyState();
    replot(QCustomPlot::rpQueuedReplot);
}

void TelemetryPlot::countUnplotted()
{
    m_unplotted = 0;
    if (m_table == nullptr)
        return;
    // Rows are counted once per kind, however many of its fields are chosen: three TRX values and
    // two TRX rows without a time give 2, not 6.
    for (const FrameKind kind : {FrameKind::Trx, FrameKind::Obc}) {
        const bool plotted
            = std::any_of(m_chosen.begin(), m_chosen.end(), [kind](const SeriesId& id) { return id.kind == kind; });
        if (plotted) {
            const auto& times = m_table->table(kind).timeMs;
            m_unplotted += static_cast<std::size_t>(std::count(times.begin(), times.end(), kUnknownTime));
        }
    }
}

void TelemetryPlot::resetView()
{
    rescaleAxes();
    // Scaling about the centre adds 2 % at either end: 1000 to 1100 s becomes 998 to 1102 s.
    xAxis->scaleRange(1.04, xAxis->range().center());
    for (QCPAxis* axis : m_unitAxes) {
        // A little room above and below, so that no point sits on the frame.
        axis->scaleRange(1.1, axis->range().center());
    }
    markPointsInView();
    showEmptyState();
    replot();
}

void TelemetryPlot::zoomToTimes(double from, double to)
{
    if (from > to)
        std::swap(from, to);
    // A stretch that is too short is widened about its middle: 10 to 10 becomes 9.995 to 10.005.
    // The value axes keep their ranges.
    const double middle = (from + to) / 2;
    const double half = std::max(to - from, kShortestView) / 2;
    xAxis->setRange(middle - half, middle + half);
    replot();
}

std::optional<TelemetryPlot::Point> TelemetryPlot::pointNear(const QPointF& pixel) const
{
    std::optional<Point> nearest;
    // Starting from the radius rules out points farther away; among equally near ones the last
    // looked at wins.
    double nearestDistance = kPickRadius;
    for (std::size_t g = 0; g < m_series.size(); ++g) {
        const QCPGraph* graph = m_series[g].graph;
        const auto data = graph->data();
        double from = xAxis->pixelToCoord(pixel.x() - kPickRadius);
        double to = xAxis->pixelToCoord(pixel.x() + kPickRadius);
        if (from > to)
            std::swap(from, to);
        auto it = data->findBegin(from, false);
        const auto end = data->findEnd(to, false);
        for (int looked = 0; it != end && looked < kMostPointsPicked; ++it, ++looked) {
            const QPointF at = graph->coordsToPixels(it->key, it->value);
            const double distance = std::hypot(at.x() - pixel.x(), at.y() - pixel.y());
            // The NaN point in a gap has a NaN distance, for which this comparison is false, so
            // its frame 0 is not returned.
            if (distance <= nearestDistance) {
                nearestDistance = distance;
                const int index = static_cast<int>(it - data->constBegin());
                nearest = Point{static_cast<int>(g), index, m_series[g].frames[static_cast<std::size_t>(index)]};
            }
        }
    }
    return nearest;
}

// The indices in point are used unchecked. They hold until the next rebuild, or until an append
// that makes readRows read the series again.
QPointF TelemetryPlot::pixelOf(const Point& point) const
{
    const QCPGraph* graph = m_series[static_cast<std::size_t>(point.graph)].graph;
    const QCPGraphData& at = *(graph->data()->constBegin() + point.index);
    return graph->coordsToPixels(at.key, at.value);
}

QString TelemetryPlot::pointText(const Point& point) const
{
    const Series& series = m_series[static_cast<std::size_t>(point.graph)];
    const QCPGraphData& at = *(series.graph->data()->constBegin() + point.index);
    const bool hundredths = series.id.beaconField().type == FieldValueType::Hundredths;
    const QString value = hundredths ? QString::number(at.value, 'f', 2) : QString::number(std::llround(at.value));
    // A double cannot hold many millisecond values exactly as seconds, so the key is rounded;
    // cutting off the fraction could show a millisecond too few.
    const auto milliseconds = std::llround(at.key * 1000.0);
    const QString frame = m_describeFrame ? m_describeFrame(point.frame) : QStringLiteral("frame %1").arg(point.frame);
    // A single arg call fills the four places in one pass, so a percent sign with a digit in the
    // title or the frame's description is left as it is.
    return QStringLiteral("%1: %2\n%3\n%4").arg(series.id.title(), value, IsoTimeText(milliseconds), frame);
}

void TelemetryPlot::setFrameDescription(std::function<QString(std::size_t frame)> describe)
{
    m_describeFrame = std::move(describe);
}

void TelemetryPlot::mousePressEvent(QMouseEvent* event)
{
    // Only this press decides: the left button drags the view, the right one (or Shift) marks a zoom.
    const bool marking = event->button() == Qt::RightButton
        || (event->button() == Qt::LeftButton && event->modifiers().testFlag(Qt::ShiftModifier));
    // The mode must be set before the base class handles the press, because there it starts either
    // a selection rectangle or a pan. With srmCustom it only draws the rectangle; the zoom comes
    // from the handler connected in the constructor.
    setSelectionRectMode(marking ? QCP::srmCustom : QCP::srmNone);
    QCustomPlot::mousePressEvent(event);
}

void TelemetryPlot::mouseMoveEvent(QMouseEvent* event)
{
    QCustomPlot::mouseMoveEvent(event);
    if (event->buttons() != Qt::NoButton) {
        QToolTip::hideText();
        return;
    }
    if (const std::optional<Point> point = pointNear(event->position()))
        QToolTip::showText(event->globalPosition().toPoint(), pointText(*point), this);
    else
        QToolTip::hideText();
}

void TelemetryPlot::mouseDoubleClickEvent(QMouseEvent* event)
{
    QCustomPlot::mouseDoubleClickEvent(event);
    if (const std::optional<Point> point = pointNear(event->position()))
        emit frameActivated(point->frame);
}

} // namespace orvex::ui
