#pragma once

#include <qcustomplot.h>

namespace orvex::ui {

// A line graph whose breaks (points without a value, NaN) survive zooming out. With more points
// in view than pixels, QCustomPlot draws each pixel column as the span of its points; a column
// whose first point is a break would then be left empty, and over months of passes those empty
// columns make bands of missing data where there are none. This graph draws each column as the
// span of its values, and breaks the line before a column only where a break lies between it and
// the column before.
class GappedGraph : public QCPGraph
{
    Q_OBJECT

public:
    GappedGraph(QCPAxis* keyAxis, QCPAxis* valueAxis);

protected:
    void getOptimizedLineData(QVector<QCPGraphData>* lineData, const QCPGraphDataContainer::const_iterator& begin,
        const QCPGraphDataContainer::const_iterator& end) const override;
};

// The points that draw the values of [begin, end) when pixelKeys of key fit one pixel: per pixel
// column its first value, its lowest, its highest and its last, and a break (NaN) before a
// column that a break in the data separates from the one before.
QVector<QCPGraphData> GappedPixelColumns(
    QCPGraphDataContainer::const_iterator begin, QCPGraphDataContainer::const_iterator end, double pixelKeys);

} // namespace orvex::ui
