/*
 * Turns one IconDrawing into either pixels or SVG text. PaintIcon and SvgIcon walk the same shape
 * list in the same order, the tile first and then the shapes clipped to it, so later shapes cover
 * earlier ones and a change to one output needs its match in the other. On the SVG side the
 * helpers return attribute text, while gradients gather in a separate buffer that SvgIcon puts
 * ahead of the body at the end.
 */
#include "tools/make_images/icon_output.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPen>

namespace orvex::images {

namespace {

QBrush BrushFor(const IconPaint& paint)
{
    // An empty stop list is what marks a flat paint, here and in FillAttributes.
    if (paint.stops.empty())
        return paint.color;
    QLinearGradient gradient(paint.from, paint.to);
    for (const auto& [at, color] : paint.stops)
        gradient.setColorAt(at, color);
    return gradient;
}

// Numbers with at most three decimals and no trailing zeros keep the document short and stable.
QByteArray Number(double value)
{
    QByteArray text = QByteArray::number(value, 'f', 3);
    // The test for a point ends the loop once the fraction is gone: 12.500 becomes 12.5, and
    // 100.000 becomes 100 rather than 1.
    while (text.contains('.') && (text.endsWith('0') || text.endsWith('.')))
        text.chop(1);
    // A tiny negative such as -0.0001 is formatted as -0.000 and trimmed to -0.
    return text == "-0" ? QByteArray("0") : text;
}

QByteArray Rgb(const QColor& color)
{
    // HexRgb leaves out the alpha, so callers add it through Opacity.
    return color.name(QColor::HexRgb).toLatin1();
}

QByteArray Opacity(const char* attribute, const QColor& color)
{
    if (color.alpha() == 255)
        return {};
    // The leading space lets the text follow another attribute directly; an alpha of 120 gives
    // 0.471.
    return QByteArray(" ") + attribute + "=\"" + Number(color.alphaF()) + "\"";
}

// The fill attributes of a paint; a gradient is added to `definitions` under a new id.
QByteArray FillAttributes(const IconPaint& paint, QByteArray& definitions, int& gradients)
{
    if (paint.stops.empty())
        return "fill=\"" + Rgb(paint.color) + "\"" + Opacity("fill-opacity", paint.color);
    // Ids run g1, g2 and so on, unique only while one counter serves the whole document.
    const QByteArray id = "g" + QByteArray::number(++gradients);
    // With userSpaceOnUse the end points are read in the icon's own coordinates, not as shares of
    // the filled shape's box.
    definitions += "    <linearGradient id=\"" + id + "\" gradientUnits=\"userSpaceOnUse\" x1=\""
        + Number(paint.from.x()) + "\" y1=\"" + Number(paint.from.y()) + "\" x2=\"" + Number(paint.to.x()) + "\" y2=\""
        + Number(paint.to.y()) + "\">\n";
    for (const auto& [at, color] : paint.stops) {
        definitions += "      <stop offset=\"" + Number(at) + "\" stop-color=\"" + Rgb(color) + "\""
            + Opacity("stop-opacity", color) + "/>\n";
    }
    definitions += "    </linearGradient>\n";
    return "fill=\"url(#" + id + ")\"";
}

QByteArray Points(const QPolygonF& polygon)
{
    QByteArray text;
    for (const QPointF& point : polygon) {
        if (!text.isEmpty())
            text += ' ';
        text += Number(point.x()) + ',' + Number(point.y());
    }
    return text;
}

} // namespace

QImage PaintIcon(const IconDrawing& icon, int size)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has uninitialised pixels, and nothing later paints those outside the tile.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath tile;
    tile.addRoundedRect(icon.tile, icon.tileRadius, icon.tileRadius);
    painter.fillPath(tile, BrushFor(icon.tilePaint));
    painter.setClipPath(tile);
    for (const IconShape& shape : icon.shapes) {
        switch (shape.kind) {
        case IconShape::Kind::Polygon:
            // A Line drawn earlier leaves its pen set, which would outline this polygon.
            painter.setPen(Qt::NoPen);
            painter.setBrush(BrushFor(shape.paint));
            painter.drawPolygon(shape.points);
            break;
        case IconShape::Kind::Line:
            // Only the flat colour of the paint is used for a line, and its points must hold both
            // ends.
            painter.setPen(QPen(shape.paint.color, shape.width, Qt::SolidLine, Qt::RoundCap));
            painter.drawLine(shape.points[0], shape.points[1]);
            break;
        }
    }
    painter.end();
    return image;
}

QByteArray SvgIcon(const IconDrawing& icon, int size)
{
    QByteArray definitions, body;
    int gradients = 0;
    const QByteArray tile = "x=\"" + Number(icon.tile.x()) + "\" y=\"" + Number(icon.tile.y()) + "\" width=\""
        + Number(icon.tile.width()) + "\" height=\"" + Number(icon.tile.height()) + "\" rx=\"" + Number(icon.tileRadius)
        + "\"";
    // The tile's rectangle is written twice: here as the clip and below as the visible background.
    definitions += "    <clipPath id=\"tile\">\n      <rect " + tile + "/>\n    </clipPath>\n";
    body += "  <rect " + tile + " " + FillAttributes(icon.tilePaint, definitions, gradients) + "/>\n";
    body += "  <g clip-path=\"url(#tile)\">\n";
    for (const IconShape& shape : icon.shapes) {
        switch (shape.kind) {
        case IconShape::Kind::Polygon:
            body += "    <polygon points=\"" + Points(shape.points) + "\" "
                + FillAttributes(shape.paint, definitions, gradients) + "/>\n";
            break;
        case IconShape::Kind::Line:
            body += "    <line x1=\"" + Number(shape.points[0].x()) + "\" y1=\"" + Number(shape.points[0].y())
                + "\" x2=\"" + Number(shape.points[1].x()) + "\" y2=\"" + Number(shape.points[1].y()) + "\" stroke=\""
                + Rgb(shape.paint.color) + "\"" + Opacity("stroke-opacity", shape.paint.color) + " stroke-width=\""
                + Number(shape.width) + "\" stroke-linecap=\"round\"/>\n";
            break;
        }
    }
    body += "  </g>\n";
    // The definitions are complete only now, because FillAttributes adds to them while the body is
    // built.
    const QByteArray side = QByteArray::number(size);
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\""
        + side + "\" height=\"" + side + "\" viewBox=\"0 0 " + side + " " + side + "\">\n  <defs>\n" + definitions
        + "  </defs>\n" + body + "</svg>\n";
}

} // namespace orvex::images
