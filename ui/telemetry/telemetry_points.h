#pragma once

#include <qcustomplot.h>

#include <cstddef>
#include <vector>

namespace orvex::ui {

// Points further apart than this (seconds) are not joined by a line: between two passes of the
// satellite nothing was received, and a line would show values that were never measured.
inline constexpr double kLongestJoinedGap = 10 * 60.0;

// Breaks the line wherever the time between neighbours is longer than kLongestJoinedGap: a point
// without a value (NaN, frame 0) goes into the gap. keyBefore is the key of the point drawn
// before the first, or NaN.
void BreakLongGaps(QVector<QCPGraphData>& points, std::vector<std::size_t>& frames, double keyBefore);

// Sorts points by time, oldest first, keeping each frame with its point and frames of one time
// in file order.
void SortByTime(QVector<QCPGraphData>& points, std::vector<std::size_t>& frames);

} // namespace orvex::ui
