#pragma once

#include <QColor>
#include <QPointF>
#include <QPolygonF>
#include <QRectF>

#include <utility>
#include <vector>

namespace orvex::images {

// A flat colour, or a linear gradient between two points.
struct IconPaint
{
    QColor color;
    std::vector<std::pair<double, QColor>> stops; // empty for a flat colour
    QPointF from, to;
};

// One element of the icon, in pixels of the icon's square: a filled polygon, or a line with
// round ends.
struct IconShape
{
    enum class Kind { Polygon, Line };
    Kind kind;
    IconPaint paint;
    QPolygonF points; // polygon corners, or the two ends of a line
    double width = 0; // of a line
};

// The icon: a rounded square and the shapes drawn on it, clipped to it.
struct IconDrawing
{
    QRectF tile;
    double tileRadius;
    IconPaint tilePaint;
    std::vector<IconShape> shapes;
};

// How much of the satellite an icon of a size can show and still be read.
enum class IconDetail {
    Small, // 16 and 24 pixels: bold shapes, one bright cell per face, four light antennas
    Medium, // 32 and 48 pixels: one cell per face, outlined antennas and the whip below
    Large, // 64 pixels: two cells per face with their bus bars
    Full, // 128 pixels and more, and the scalable icon: the cells' grid and glinting glass too
};

IconDetail DetailForSize(int size);

// The application icon, the satellite on a dark rounded square, drawn for a square of `size`
// pixels at the given detail.
IconDrawing ApplicationIcon(double size, IconDetail detail);

} // namespace orvex::images
