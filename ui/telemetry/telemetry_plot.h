#pragma once

#include "decode/telemetry_table.h"
#include "ui/telemetry/telemetry_series.h"

#include <qcustomplot.h>

#include <QHash>

#include <cstddef>
#include <functional>
#include <optional>
#include <vector>

namespace orvex::ui {

// The chosen values against reception time (UTC), one graph each, with a legend and one value
// axis per unit. The wheel zooms the time axis, dragging pans, and dragging with the right
// button (or with Shift) over a stretch of time zooms to it, so that a year comes down to one
// pass in a few moves; the time labels follow the zoom. Hovering a point shows its value, time
// and frame, and double-clicking it reports the frame. Frames whose reception time is unknown
// cannot be placed on the time axis and are left out.
class TelemetryPlot : public QCustomPlot
{
    Q_OBJECT

public:
    // A drawn point: the graph (in the order of the chosen values), its index there and its frame.
    struct Point
    {
        int graph = 0;
        int index = 0;
        std::size_t frame = 0;
    };

    explicit TelemetryPlot(QWidget* parent = nullptr);

    // Draws the chosen values of table (nullptr for none), which must outlive the plot or the
    // next call, and fits the view to them.
    void setTable(const TelemetryTable* table);
    void setSeries(const std::vector<SeriesId>& series);
    const std::vector<SeriesId>& series() const { return m_chosen; }
    // Adds the points of the rows the table has gained (after Extend), keeping the view.
    void appendRows();
    // Fits the view to every drawn point.
    void resetView();
    // What the plot says while it draws no point, in place of the axes' numbers and of a time
    // axis of 1970 ("Open a capture or choose the station archive"); empty for nothing.
    void setEmptyText(const QString& text);
    QString emptyText() const;
    // Whether any point is drawn.
    bool hasPoints() const;

    // The number of frames of the plotted kinds that have no reception time.
    std::size_t unplottedFrames() const { return m_unplotted; }
    // The drawn point nearest to a pixel, within a few pixels, if any.
    std::optional<Point> pointNear(const QPointF& pixel) const;
    // What hovering a point shows: "OBC battery (mV): 4100\n2026-12-13T09:41:07.999Z\nframe 3".
    QString pointText(const Point& point) const;
    // Replaces the last line of pointText, "frame N", with what describe(N) says; an empty
    // function brings the frame number back.
    void setFrameDescription(std::function<QString(std::size_t frame)> describe);
    // Shows the time from..to (seconds since 1970 UTC), as the end of a right-button drag does.
    void zoomToTimes(double from, double to);
    // The pixel where a point is drawn.
    QPointF pixelOf(const Point& point) const;

signals:
    void frameActivated(std::size_t frame);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    struct Series
    {
        SeriesId id;
        QCPGraph* graph = nullptr;
        std::vector<std::size_t> frames; // frame of each point, in the graph's order
        std::size_t rowsRead = 0; // rows of the kind's table looked at so far
    };

    void rebuild();
    void readRows(Series& series);
    QCPAxis* axisForUnit(const QString& unit);
    void countUnplotted();
    // Marks the points with dots when few enough are in view.
    void markPointsInView();
    // Shows the axes' numbers, or the empty text in their place.
    void showEmptyState();

    const TelemetryTable* m_table = nullptr;
    std::vector<SeriesId> m_chosen;
    std::vector<Series> m_series;
    QHash<QString, QCPAxis*> m_unitAxes;
    std::size_t m_unplotted = 0;
    std::function<QString(std::size_t)> m_describeFrame;
    QCPItemText* m_emptyNote = nullptr;
};

} // namespace orvex::ui
