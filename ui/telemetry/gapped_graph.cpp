/*
 * Thins a dense graph to a few points per pixel column while keeping the gaps that NaN values
 * mark. getOptimizedLineData measures the axis and leaves sparse data to QCustomPlot; otherwise
 * GappedPixelColumns walks the points once in key order, gathering one column at a time and
 * writing it out when the next begins.
 */
#include "ui/telemetry/gapped_graph.h"

#include <cmath>
#include <limits>

namespace orvex::ui {

namespace {

// What one pixel column holds.
struct Column
{
    long long index = 0;
    QCPGraphData first;
    QCPGraphData last;
    double lowest = 0;
    double highest = 0;
    bool breakBefore = false;
    bool used = false;
};

// Values 3, 9, 1, 5 at rising keys in one column give 3, 1, 9, 5: the first three share the first
// key and draw the upright span, and the last leads on to the next column. A NaN put in front
// breaks the line there.
void AppendColumn(const Column& column, QVector<QCPGraphData>& points)
{
    if (!column.used)
        return;
    if (column.breakBefore)
        points.append(QCPGraphData(column.first.key, std::numeric_limits<double>::quiet_NaN()));
    points.append(column.first);
    if (column.first.key == column.last.key)
        return;
    points.append(QCPGraphData(column.first.key, column.lowest));
    points.append(QCPGraphData(column.first.key, column.highest));
    points.append(column.last);
}

} // namespace

GappedGraph::GappedGraph(QCPAxis* keyAxis, QCPAxis* valueAxis)
    : QCPGraph(keyAxis, valueAxis)
{
}

void GappedGraph::getOptimizedLineData(QVector<QCPGraphData>* lineData,
    const QCPGraphDataContainer::const_iterator& begin, const QCPGraphDataContainer::const_iterator& end) const
{
    if (lineData == nullptr)
        return;
    const QCPAxis* keyAxis = mKeyAxis.data();
    // A missing axis counts as 0 pixels, which sends it to the base class below. The absolute
    // value serves reversed axes, whose upper end has the smaller coordinate.
    const double pixels = keyAxis == nullptr
        ? 0.0
        : std::abs(keyAxis->coordToPixel(keyAxis->range().upper) - keyAxis->coordToPixel(keyAxis->range().lower));
    // Below two points a pixel every point is drawn, as QCustomPlot does.
    if (!mAdaptiveSampling || pixels < 1 || end - begin <= 2 * static_cast<qsizetype>(pixels) + 2) {
        QCPGraph::getOptimizedLineData(lineData, begin, end);
        return;
    }
    *lineData = GappedPixelColumns(begin, end, keyAxis->range().size() / pixels);
}

QVector<QCPGraphData> GappedPixelColumns(
    QCPGraphDataContainer::const_iterator begin, QCPGraphDataContainer::const_iterator end, double pixelKeys)
{
    QVector<QCPGraphData> points;
    // Written as a negation so that a NaN width is turned away too.
    if (begin == end || !(pixelKeys > 0))
        return points;
    const double origin = begin->key;
    Column column;
    bool breakSeen = false;
    for (auto it = begin; it != end; ++it) {
        if (std::isnan(it->value)) {
            breakSeen = true;
            continue;
        }
        // With an origin of 100 and 10 keys a pixel, key 125 falls in column 2.
        const auto index = static_cast<long long>(std::floor((it->key - origin) / pixelKeys));
        if (!column.used || index != column.index) {
            AppendColumn(column, points);
            // A gap before the very first column needs no break, as no line leads to it.
            column = Column{index, *it, *it, it->value, it->value, breakSeen && column.used, true};
            breakSeen = false;
            continue;
        }
        // A break inside one pixel column cannot be seen; the column stays one span.
        breakSeen = false;
        column.last = *it;
        column.lowest = std::min(column.lowest, it->value);
        column.highest = std::max(column.highest, it->value);
    }
    AppendColumn(column, points);
    return points;
}

} // namespace orvex::ui
