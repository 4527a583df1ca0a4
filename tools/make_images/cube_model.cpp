/*
 * Places the cube's faces on the image and shades them. A Pose turns body coordinates into view
 * space, and ViewFace sends the turned corners through the camera and compares the turned normal
 * with the sun. It also returns a view for faces turned away from the viewer, so the caller has to
 * leave those out.
 */
#include "tools/make_images/cube_model.h"

#include <algorithm>
#include <cmath>

namespace orvex::images {

namespace {

constexpr double kPi = 3.14159265358979323846;

// Turns about y, then x, then z; another order gives another pose.
Vec3 Rotate(Vec3 v, double yaw, double pitch, double roll)
{
    Vec3 a{v.x * std::cos(yaw) + v.z * std::sin(yaw), v.y, -v.x * std::sin(yaw) + v.z * std::cos(yaw)};
    Vec3 b{a.x, a.y * std::cos(pitch) - a.z * std::sin(pitch), a.y * std::sin(pitch) + a.z * std::cos(pitch)};
    return {b.x * std::cos(roll) - b.y * std::sin(roll), b.x * std::sin(roll) + b.y * std::cos(roll), b.z};
}

} // namespace

Vec3 operator+(Vec3 a, Vec3 b)
{
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}
Vec3 operator*(Vec3 a, double k)
{
    return {a.x * k, a.y * k, a.z * k};
}
double Dot(Vec3 a, Vec3 b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

Pose::Pose(double yawDegrees, double pitchDegrees, double rollDegrees)
{
    const double yaw = yawDegrees * kPi / 180, pitch = pitchDegrees * kPi / 180, roll = rollDegrees * kPi / 180;
    // Keeping the three turned axes lets apply() work without any sines or cosines.
    m_axes[0] = Rotate({1, 0, 0}, yaw, pitch, roll);
    m_axes[1] = Rotate({0, 1, 0}, yaw, pitch, roll);
    m_axes[2] = Rotate({0, 0, 1}, yaw, pitch, roll);
}

// Scaled to length 1, so that its dot product with a unit normal is the cosine of the angle
// between them. It may be set only at start-up, so other files' static initialisers must not rely
// on it.
const Vec3 kSunDirection = [] {
    const Vec3 v{0.62, 0.48, 0.62};
    return v * (1 / std::sqrt(Dot(v, v)));
}();

std::optional<FaceView> ViewFace(const Face& face, const Pose& pose, const Camera& camera)
{
    FaceView view;
    view.light = std::max(0.0, Dot(pose.apply(face.normal), kSunDirection));
    // From 70 in shadow to 220 head-on; light 0.5 gives 145.
    view.metal = 70 + static_cast<int>(150 * view.light);
    for (const Vec3& corner : face.corners)
        view.quad << camera.project(pose.apply(corner));
    // Runs in the same order as Face::corners: the first corner becomes (0, 0), the third (1, 1).
    const QPolygonF unitSquare{QPointF(0, 0), QPointF(1, 0), QPointF(1, 1), QPointF(0, 1)};
    if (!QTransform::quadToQuad(unitSquare, view.quad, view.toFace))
        return std::nullopt;
    return view;
}

Pose SatellitePose()
{
    return Pose(38, 24, -9);
}

} // namespace orvex::images
