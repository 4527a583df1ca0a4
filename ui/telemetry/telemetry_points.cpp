/*
 * Prepares one graph's points for drawing, held as two parallel arrays in which points[i] belongs
 * to frames[i]. One function puts both in time order, the other separates neighbours that lie too
 * far apart, and both replace the arrays together so that the pairing holds. The gap search
 * compares neighbours only, so it expects points that are already sorted.
 */
#include "ui/telemetry/telemetry_points.h"

#include <algorithm>
#include <limits>
#include <numeric>

namespace orvex::ui {

void BreakLongGaps(QVector<QCPGraphData>& points, std::vector<std::size_t>& frames, const double keyBefore)
{
    // With a NaN keyBefore the first comparison is false, so no break goes before the first point.
    double previousKey = keyBefore;
    qsizetype gaps = 0;
    for (const QCPGraphData& point : std::as_const(points)) {
        gaps += point.key - previousKey > kLongestJoinedGap ? 1 : 0;
        previousKey = point.key;
    }
    // The common case of no gap leaves both arrays untouched and copies nothing.
    if (gaps == 0)
        return;
    QVector<QCPGraphData> broken;
    std::vector<std::size_t> brokenFrames;
    broken.reserve(points.size() + gaps);
    brokenFrames.reserve(frames.size() + static_cast<std::size_t>(gaps));
    previousKey = keyBefore;
    for (qsizetype i = 0; i < points.size(); ++i) {
        if (points[i].key - previousKey > kLongestJoinedGap) {
            // The break lies halfway: keys 0 and 1000 are 1000 s apart, over the limit of 600, so
            // a NaN point goes in at 500. Exactly 600 s stays joined.
            broken.append(QCPGraphData((points[i].key + previousKey) / 2, std::numeric_limits<double>::quiet_NaN()));
            brokenFrames.push_back(0);
        }
        previousKey = points[i].key;
        broken.append(points[i]);
        brokenFrames.push_back(frames[static_cast<std::size_t>(i)]);
    }
    points = std::move(broken);
    frames = std::move(brokenFrames);
}

void SortByTime(QVector<QCPGraphData>& points, std::vector<std::size_t>& frames)
{
    // Sorting indices instead of points gives one permutation that reorders both arrays alike.
    std::vector<std::size_t> order(frames.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::stable_sort(order.begin(), order.end(), [&points](std::size_t a, std::size_t b) {
        return points[static_cast<qsizetype>(a)].key < points[static_cast<qsizetype>(b)].key;
    });
    QVector<QCPGraphData> sortedPoints;
    std::vector<std::size_t> sortedFrames;
    sortedPoints.reserve(points.size());
    sortedFrames.reserve(frames.size());
    for (const std::size_t i : order) {
        sortedPoints.append(points[static_cast<qsizetype>(i)]);
        sortedFrames.push_back(frames[i]);
    }
    points = std::move(sortedPoints);
    frames = std::move(sortedFrames);
}

} // namespace orvex::ui
