/*
 * Paints the photograph from back to front on one image: sky and stars, the sun's glare, the
 * Earth, then the satellite, each layer covering what lies beneath. One generator runs through the
 * stars and then the clouds, so an extra draw in the sky changes the clouds too. The main shapes
 * are placed and sized as shares of the image, while star radii, cloud widths and antenna pens are
 * in pixels, so another image size gives a different balance. The satellite's faces are painted in
 * unit-square coordinates through a transform that comes with each face's view.
 */
#include "tools/make_images/satellite_scene.h"

#include "tools/make_images/cube_model.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QTransform>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

namespace orvex::images {

namespace {

constexpr double kPi = 3.14159265358979323846;

// A small xorshift generator: the same sequence on every platform, unlike the distributions
// of <random>.
class Sequence
{
public:
    // The seed must not be zero: shifts and exclusive ors keep a zero state at zero, and each draw
    // would then return 0.
    explicit Sequence(std::uint32_t seed)
        : m_state(seed)
    {
    }
    // Returns a number in [0, 1).
    double next()
    {
        m_state ^= m_state << 13;
        m_state ^= m_state >> 17;
        m_state ^= m_state << 5;
        return static_cast<double>(m_state) / 4294967296.0;
    }
    double between(double low, double high) { return low + (high - low) * next(); }

private:
    std::uint32_t m_state;
};

void DrawSky(QPainter& painter, const QRectF& area, Sequence& random)
{
    QLinearGradient sky(area.topLeft(), area.bottomLeft());
    sky.setColorAt(0, QColor(2, 3, 10));
    sky.setColorAt(1, QColor(8, 14, 38));
    painter.fillRect(area, sky);
    painter.setPen(Qt::NoPen);
    for (int i = 0; i < 320; ++i) {
        const QPointF at(random.between(area.left(), area.right()), random.between(area.top(), area.bottom()));
        // Cubing makes most stars faint: a draw of 0.5 gives a light of 0.125, hence grey 110 and
        // a radius of about 0.64 pixels.
        const double light = std::pow(random.next(), 3.0);
        const int grey = 90 + static_cast<int>(165 * light);
        const double radius = 0.5 + 1.1 * light;
        painter.setBrush(QColor(grey, grey, std::min(255, grey + 20)));
        painter.drawEllipse(at, radius, radius);
    }
}

void DrawSunGlare(QPainter& painter, QPointF at, double radius)
{
    QRadialGradient glare(at, radius);
    glare.setColorAt(0, QColor(255, 252, 235, 255));
    glare.setColorAt(0.08, QColor(255, 245, 210, 230));
    glare.setColorAt(0.3, QColor(255, 220, 170, 70));
    glare.setColorAt(1, QColor(255, 210, 160, 0));
    painter.setPen(Qt::NoPen);
    painter.setBrush(glare);
    painter.drawEllipse(at, radius, radius);
}

void DrawEarth(QPainter& painter, QPointF centre, double radius, Sequence& random)
{
    // The thin blue glow of the atmosphere along the limb.
    const double glow = radius * 0.022;
    // The gradient reaches past the disc, so the limb sits at 1 / 1.022, about 0.978 of it. The
    // opaque colour further in is covered by the ocean painted next, and only the fading ring
    // outside stays visible.
    QRadialGradient atmosphere(centre, radius + glow);
    const double limb = radius / (radius + glow);
    atmosphere.setColorAt(limb - 0.004, QColor(150, 210, 255, 255));
    atmosphere.setColorAt(limb, QColor(120, 190, 255, 230));
    atmosphere.setColorAt(limb + (1 - limb) * 0.35, QColor(40, 110, 220, 110));
    atmosphere.setColorAt(1, QColor(20, 60, 160, 0));
    painter.setPen(Qt::NoPen);
    painter.setBrush(atmosphere);
    painter.drawEllipse(centre, radius + glow, radius + glow);

    QPainterPath disc;
    disc.addEllipse(centre, radius, radius);
    painter.save();
    // Without the clip, clouds near the limb would spill into the sky. The clip lasts until the
    // final restore, so it also holds through the saves and restores in the cloud loop.
    painter.setClipPath(disc);
    // The centre is shifted left, so the pale rim widens towards the right. Beyond the gradient's
    // radius its last colour continues.
    QRadialGradient ocean(centre + QPointF(-radius * 0.15, 0), radius);
    ocean.setColorAt(0.9, QColor(18, 62, 128));
    ocean.setColorAt(0.985, QColor(46, 112, 186));
    ocean.setColorAt(1, QColor(140, 195, 240));
    painter.fillPath(disc, ocean);

    // Soft cloud bands, flattened towards the limb as seen from orbit.
    for (int i = 0; i < 260; ++i) {
        // Since y grows downwards, -kPi / 2 points to the top of the disc, and the drawn range is
        // an offset in radians from there.
        const double angle = random.between(-0.55, 0.35) - kPi / 2;
        // The power crowds clouds towards the limb: a draw of 0.5 gives about 0.38 of the greatest
        // depth, which is 14% of the radius.
        const double depth = std::pow(random.next(), 1.4) * radius * 0.14;
        const QPointF at = centre + QPointF(std::cos(angle), std::sin(angle)) * (radius - depth);
        const double width = random.between(8, 46);
        // The second factor runs from 0.25 at the limb to 1.25 at the greatest depth, so a draw of
        // 0.2 flattens to between 0.05 and 0.25.
        const double flattening = random.between(0.15, 0.35) * (0.25 + depth / (radius * 0.14));
        QRadialGradient cloud(QPointF(0, 0), width);
        const int alpha = static_cast<int>(random.between(50, 170));
        cloud.setColorAt(0, QColor(240, 245, 252, alpha));
        cloud.setColorAt(0.55, QColor(235, 242, 250, alpha / 2));
        cloud.setColorAt(1, QColor(230, 240, 250, 0));
        painter.save();
        painter.translate(at);
        // Turns the cloud's long side along the limb, give or take 6 degrees. Scaling has to come
        // after this call so that it squeezes the cloud across its own long side; the other order
        // would skew it.
        painter.rotate((angle + kPi / 2) * 180 / kPi + random.between(-6, 6));
        painter.scale(1, flattening);
        painter.setBrush(cloud);
        painter.drawEllipse(QPointF(0, 0), width, width);
        painter.restore();
    }
    // The night side to the left, away from the sun.
    QLinearGradient night(centre + QPointF(-radius * 0.45, 0), centre + QPointF(radius * 0.1, 0));
    night.setColorAt(0, QColor(0, 0, 8, 235));
    night.setColorAt(1, QColor(0, 0, 8, 0));
    painter.fillPath(disc, night);
    painter.restore();
}

// Draws one solar cell in face coordinates (the face is the unit square).
void DrawSolarCell(QPainter& painter, const QRectF& cell, double light)
{
    QLinearGradient glass(cell.topLeft(), cell.bottomRight());
    const int lift = static_cast<int>(60 * light);
    glass.setColorAt(0, QColor(30 + lift, 36 + lift, 96 + lift));
    glass.setColorAt(0.5, QColor(18 + lift / 2, 22 + lift / 2, 70 + lift));
    glass.setColorAt(1, QColor(40 + lift, 30 + lift / 2, 90 + lift));
    painter.fillRect(cell, glass);
    // Width 0 makes a cosmetic pen, one pixel wide under any transform. The bus bars' pen below is
    // measured in face units instead and shrinks with the face.
    QPen finger(QColor(170, 175, 190, 120), 0);
    painter.setPen(finger);
    for (int i = 1; i < 14; ++i) {
        const double x = cell.left() + cell.width() * i / 14.0;
        painter.drawLine(QPointF(x, cell.top()), QPointF(x, cell.bottom()));
    }
    painter.setPen(QPen(QColor(200, 200, 210, 200), 0.012));
    for (const double share : {0.33, 0.67}) {
        const double y = cell.top() + cell.height() * share;
        painter.drawLine(QPointF(cell.left(), y), QPointF(cell.right(), y));
    }
}

void DrawFace(QPainter& painter, const Face& face, const Pose& pose, const Camera& camera)
{
    const std::optional<FaceView> view = ViewFace(face, pose, camera);
    // A face without a view is left out.
    if (!view)
        return;
    // The names bind by position, so they must follow the order of the fields in FaceView.
    const auto& [quad, toFace, light, metal] = *view;

    painter.save();
    painter.setTransform(toFace, true);
    painter.fillRect(QRectF(0, 0, 1, 1), QColor(metal, metal, metal + 6));
    painter.fillRect(QRectF(0.07, 0.07, 0.86, 0.86), QColor(22 + metal / 8, 60 + metal / 6, 40 + metal / 8));
    DrawSolarCell(painter, QRectF(0.1, 0.1, 0.8, 0.37), light);
    DrawSolarCell(painter, QRectF(0.1, 0.53, 0.8, 0.37), light);
    // Anodised rails along the edges of the frame.
    painter.setPen(QPen(QColor(25, 25, 28), 0.035));
    // The rectangle is inset by 0.0175, half the pen's width, so the rail's outer edge falls on
    // the edge of the face.
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(QRectF(0.0175, 0.0175, 0.965, 0.965));
    // Sunlight glinting on the cover glass.
    QLinearGradient glint(QPointF(0, 0), QPointF(1, 1));
    glint.setColorAt(0.25, QColor(255, 255, 255, 0));
    // Squaring makes the glint fade faster than the light: 0.5 gives an alpha of 17 against 70 at
    // full light.
    glint.setColorAt(0.45, QColor(255, 255, 255, static_cast<int>(70 * light * light)));
    glint.setColorAt(0.6, QColor(255, 255, 255, 0));
    painter.fillRect(QRectF(0.1, 0.1, 0.8, 0.8), glint);
    painter.restore();
}

void DrawAntennas(QPainter& painter, const Pose& pose, const Camera& camera, double length, bool front)
{
    for (const Antenna& antenna : kAntennas) {
        const Vec3 root = pose.apply(antenna.root);
        const Vec3 tip = pose.apply(antenna.root + antenna.direction * length);
        // The tip's side decides for the whole antenna. The two calls with opposite values of
        // front thus draw each antenna once, and a tip at exactly 0 counts as behind.
        if ((tip.z > 0) != front)
            continue;
        const QPointF a = camera.project(root), b = camera.project(tip);
        // The wider dark line goes first and leaves an outline of 0.8 pixels on each side of the
        // light one.
        painter.setPen(QPen(QColor(60, 50, 30), 3.2, Qt::SolidLine, Qt::RoundCap));
        painter.drawLine(a, b);
        painter.setPen(QPen(QColor(235, 215, 160), 1.6, Qt::SolidLine, Qt::RoundCap));
        painter.drawLine(a, b);
    }
}

void DrawCubeSat(QPainter& painter, QPointF centre, double halfSize, double antennaLength)
{
    const Pose pose = SatellitePose();
    const Camera camera{centre, halfSize};
    painter.setRenderHint(QPainter::Antialiasing);
    DrawAntennas(painter, pose, camera, antennaLength, false);
    for (const Face& face : kFaces) {
        // Faces of a cube that are turned to the viewer do not hide one another, so they need no
        // sorting by depth.
        if (pose.apply(face.normal).z > 0)
            DrawFace(painter, face, pose, camera);
    }
    DrawAntennas(painter, pose, camera, antennaLength, true);
}

} // namespace

QImage DrawSatellitePhotograph(int width, int height)
{
    // The new image's pixels are uninitialised, so the sky, which fills the whole area, has to be
    // drawn first.
    QImage image(width, height, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    Sequence random(20220423);
    const QRectF area(0, 0, width, height);
    DrawSky(painter, area, random);
    DrawSunGlare(painter, QPointF(width * 0.9, height * 0.1), width * 0.28);
    const double earthRadius = width * 2.2;
    // Adding the radius to the centre's height keeps the top of the Earth at 72% of the image
    // height whatever the radius: at 324 for a height of 450.
    DrawEarth(painter, QPointF(width * 0.3, height * 0.72 + earthRadius), earthRadius, random);
    DrawCubeSat(painter, QPointF(width * 0.5, height * 0.42), height * 0.16, 2.3);
    return image;
}

} // namespace orvex::images
