/*
 * Composes the application icon as a list of polygons and lines, without painting anything.
 * ApplicationIcon takes the measures for a detail level from StyleFor, then uses one pose and one
 * camera for the whole satellite. Shapes are appended from back to front: the antennas behind, the
 * faces turned to the viewer, the antennas in front. Their order in the list therefore matters, as
 * later shapes are meant to cover earlier ones.
 */
#include "tools/make_images/icon_shapes.h"

#include "tools/make_images/cube_model.h"

#include <QTransform>

#include <algorithm>

namespace orvex::images {

namespace {

// The measures of one detail level: lengths are shares of the icon's size unless named in pixels.
struct IconStyle
{
    double inset;
    double cornerRadius;
    QPointF centre;
    // Becomes the camera's scale, since the cube reaches from -1 to 1.
    double cubeHalfSize;
    // A factor on the antenna's direction vector, so it counts in half cube widths, not in shares
    // of the icon.
    double antennaLength;
    // Takes this many from the start of kAntennas: 4 leaves out the whip, 5 is the whole table and
    // the limit.
    int antennaCount;
    double antennaPixels; // width of an antenna's light core
    double antennaOutlinePixels; // width of its dark outline, 0 for none
    double railPixels; // the dark rails along each face's edges
    // 1 puts a single cell straight on the frame; any other value draws two cells on a green
    // panel.
    int cellsPerFace;
    bool busBars;
    bool cellGrid;
    bool glint;
};

// The values are matched to the fields by position, so a field added or moved in IconStyle has to
// be changed in every return here.
IconStyle StyleFor(IconDetail detail, double size)
{
    switch (detail) {
    case IconDetail::Small:
        return {0, 0.19, {0.5, 0.55}, 0.26, 1.2, kTapeAntennas, size / 16, 0, 0.7, 1, false, false, false};
    case IconDetail::Medium:
        return {1.0 / 64, 0.16, {0.5, 0.53}, 0.235, 1.55, 5, 1.1, 2.2, 1.0, 1, false, false, false};
    case IconDetail::Large:
        return {1.0 / 64, 0.16, {0.5, 0.52}, 0.22, 1.7, 5, 1.2, 2.4, 1.2, 2, true, false, false};
    case IconDetail::Full:
        break;
    }
    // The lower limits are Large's widths, so lines do not get thinner on the step to Full.
    // Antennas start to grow above size 192: at 512 the core is 3.2 pixels wide and the outline
    // 6.4.
    return {1.0 / 64, 0.16, {0.5, 0.52}, 0.22, 1.7, 5, std::max(1.2, size / 160), std::max(2.4, size / 80),
        std::max(1.2, size / 110), 2, true, true, true};
}

IconPaint Flat(QColor color)
{
    return {color, {}, {}, {}};
}

// The colours are all in the stops; the flat colour is left invalid.
IconPaint Gradient(QPointF from, QPointF to, std::vector<std::pair<double, QColor>> stops)
{
    return {QColor(), std::move(stops), from, to};
}

void AddPolygon(std::vector<IconShape>& shapes, const QPolygonF& points, IconPaint paint)
{
    IconShape shape{IconShape::Kind::Polygon, std::move(paint), points, 0};
    shapes.push_back(std::move(shape));
}

void AddLine(std::vector<IconShape>& shapes, QPointF a, QPointF b, QColor color, double width)
{
    IconShape shape{IconShape::Kind::Line, Flat(color), QPolygonF{a, b}, width};
    shapes.push_back(std::move(shape));
}

// Maps a rectangle of the face's unit square onto the face as seen.
QPolygonF OnFace(const QTransform& toFace, const QRectF& area)
{
    // A polygon made from a rectangle is closed and repeats its first point as a fifth; only the
    // four corners are kept.
    return toFace.map(QPolygonF(area)).mid(0, 4);
}

void AddCell(std::vector<IconShape>& shapes, const QTransform& toFace, const QRectF& cell, double light,
    const IconStyle& style, double size, IconDetail detail)
{
    // From 0 in shadow to 60 head-on. The highest channel below is 170 + 60 = 230, so no colour
    // leaves the range up to 255.
    const int lift = static_cast<int>(60 * light);
    const QPolygonF outline = OnFace(toFace, cell);
    if (detail == IconDetail::Small) {
        // A flat, brighter blue stays visible against the dark square at a few pixels.
        AddPolygon(shapes, outline, Flat(QColor(50 + lift, 70 + lift, 170 + lift)));
        return;
    }
    // The gradient runs between the mapped corners of the cell, so the shading turns with the
    // face.
    AddPolygon(shapes, outline,
        Gradient(toFace.map(cell.topLeft()), toFace.map(cell.bottomRight()),
            {{0, QColor(30 + lift, 36 + lift, 96 + lift)}, {0.5, QColor(18 + lift / 2, 22 + lift / 2, 70 + lift)},
                {1, QColor(40 + lift, 30 + lift / 2, 90 + lift)}}));
    if (style.cellGrid) {
        const double fingerPixels = std::max(0.5, size / 512);
        // Thirteen lines part the cell into 14 columns, with none on its edges. Both ends go
        // through toFace, so the spacing follows the perspective.
        for (int i = 1; i < 14; ++i) {
            const double x = cell.left() + cell.width() * i / 14.0;
            AddLine(shapes, toFace.map(QPointF(x, cell.top())), toFace.map(QPointF(x, cell.bottom())),
                QColor(170, 175, 190, 120), fingerPixels);
        }
    }
    if (style.busBars) {
        // Added after the grid, so that the bars lie over its lines.
        for (const double share : {0.33, 0.67}) {
            const double y = cell.top() + cell.height() * share;
            AddLine(shapes, toFace.map(QPointF(cell.left(), y)), toFace.map(QPointF(cell.right(), y)),
                QColor(200, 200, 210, 200), std::max(0.6, size / 256));
        }
    }
}

void AddFace(std::vector<IconShape>& shapes, const Face& face, const Pose& pose, const Camera& camera,
    const IconStyle& style, double size, IconDetail detail)
{
    const std::optional<FaceView> view = ViewFace(face, pose, camera);
    if (!view)
        return;
    // Bound by position: the names must follow the order of FaceView's members.
    const auto& [quad, toFace, light, metal] = *view;

    AddPolygon(shapes, quad, Flat(QColor(metal, metal, metal + 6)));
    if (style.cellsPerFace == 1) {
        // The margin is taken off both sides: 0.17 leaves a cell 0.66 of the face wide, 0.12 one
        // of 0.76.
        const double margin = detail == IconDetail::Small ? 0.17 : 0.12;
        AddCell(shapes, toFace, QRectF(margin, margin, 1 - 2 * margin, 1 - 2 * margin), light, style, size, detail);
    } else {
        AddPolygon(shapes, OnFace(toFace, QRectF(0.07, 0.07, 0.86, 0.86)),
            Flat(QColor(22 + metal / 8, 60 + metal / 6, 40 + metal / 8)));
        // The two cells span 0.10 to 0.47 and 0.53 to 0.90, which leaves a strip of panel 0.06
        // wide between them.
        AddCell(shapes, toFace, QRectF(0.1, 0.1, 0.8, 0.37), light, style, size, detail);
        AddCell(shapes, toFace, QRectF(0.1, 0.53, 0.8, 0.37), light, style, size, detail);
    }
    // The streak fades with the square of the light: its strongest alpha is 70 head-on but only 17
    // at light 0.5.
    if (style.glint && light > 0.1) {
        AddPolygon(shapes, OnFace(toFace, QRectF(0.1, 0.1, 0.8, 0.8)),
            Gradient(toFace.map(QPointF(0, 0)), toFace.map(QPointF(1, 1)),
                {{0.25, QColor(255, 255, 255, 0)}, {0.45, QColor(255, 255, 255, static_cast<int>(70 * light * light))},
                    {0.6, QColor(255, 255, 255, 0)}}));
    }
    // Anodised rails along the edges of the frame.
    for (int i = 0; i < 4; ++i)
        AddLine(shapes, quad[i], quad[(i + 1) % 4], QColor(25, 25, 28), style.railPixels);
}

void AddAntennas(
    std::vector<IconShape>& shapes, const Pose& pose, const Camera& camera, const IconStyle& style, bool front)
{
    for (int i = 0; i < style.antennaCount; ++i) {
        const Antenna& antenna = kAntennas[static_cast<std::size_t>(i)];
        const Vec3 root = pose.apply(antenna.root);
        const Vec3 tip = pose.apply(antenna.root + antenna.direction * style.antennaLength);
        // The tip alone decides the side, and a tip at exactly z = 0 counts as behind, so the two
        // calls with front false and true add each antenna once.
        if ((tip.z > 0) != front)
            continue;
        const QPointF a = camera.project(root), b = camera.project(tip);
        // The wider dark line goes in first, so that the light core lies on it and leaves a dark
        // border.
        if (style.antennaOutlinePixels > 0)
            AddLine(shapes, a, b, QColor(60, 50, 30), style.antennaOutlinePixels);
        AddLine(shapes, a, b, QColor(235, 215, 160), style.antennaPixels);
    }
}

} // namespace

// The limits belong to the higher level: 31 is Small, 32 Medium, 64 Large and 128 Full.
IconDetail DetailForSize(int size)
{
    if (size < 32)
        return IconDetail::Small;
    if (size < 64)
        return IconDetail::Medium;
    if (size < 128)
        return IconDetail::Large;
    return IconDetail::Full;
}

// The size and the detail are independent here; DetailForSize gives the level that fits a size.
IconDrawing ApplicationIcon(double size, IconDetail detail)
{
    const IconStyle style = StyleFor(detail, size);
    // At size 256 and Full the inset is 4, which leaves a square of 248.
    const double inset = style.inset * size;
    IconDrawing icon{QRectF(inset, inset, size - 2 * inset, size - 2 * inset), style.cornerRadius * size,
        Gradient(QPointF(0, 0), QPointF(0, size), {{0, QColor(10, 16, 44)}, {1, QColor(24, 52, 110)}}), {}};

    const Pose pose = SatellitePose();
    // The focal length stays at 900 for every size, so small icons look flatter: a point at z = 1
    // is enlarged by about 0.5% at size 16 with Small, and by about 14% at 512 with Full.
    const Camera camera{QPointF(style.centre.x() * size, style.centre.y() * size), style.cubeHalfSize * size};
    AddAntennas(icon.shapes, pose, camera, style, false);
    for (const Face& face : kFaces) {
        // Leaves out the faces turned away. In this pose -x, +y and +z remain, and as the cube is
        // convex they do not cover one another, so they need no sorting by depth.
        if (pose.apply(face.normal).z > 0)
            AddFace(icon.shapes, face, pose, camera, style, size, detail);
    }
    AddAntennas(icon.shapes, pose, camera, style, true);
    return icon;
}

} // namespace orvex::images
