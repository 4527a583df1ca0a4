#pragma once

#include <QPointF>
#include <QPolygonF>
#include <QTransform>

#include <array>
#include <optional>

namespace orvex::images {

struct Vec3
{
    double x, y, z;
};

Vec3 operator+(Vec3 a, Vec3 b);
Vec3 operator*(Vec3 a, double k);
double Dot(Vec3 a, Vec3 b);

// Turns the satellite's body axes into view space: z points towards the viewer.
class Pose
{
public:
    Pose(double yawDegrees, double pitchDegrees, double rollDegrees);
    Vec3 apply(Vec3 body) const { return m_axes[0] * body.x + m_axes[1] * body.y + m_axes[2] * body.z; }

private:
    std::array<Vec3, 3> m_axes{};
};

// A mild perspective centred on the satellite.
struct Camera
{
    QPointF centre;
    double scale;
    double focal = 900;
    QPointF project(Vec3 v) const
    {
        const double k = focal / (focal - v.z * scale);
        return {centre.x() + v.x * scale * k, centre.y() - v.y * scale * k};
    }
};

// The direction the sunlight comes from, in view space.
extern const Vec3 kSunDirection;

struct Face
{
    Vec3 normal;
    std::array<Vec3, 4> corners; // body coordinates, unit cube from -1 to 1
};

inline constexpr std::array<Face, 6> kFaces{{
    {{1, 0, 0}, {{{1, -1, 1}, {1, -1, -1}, {1, 1, -1}, {1, 1, 1}}}},
    {{-1, 0, 0}, {{{-1, -1, -1}, {-1, -1, 1}, {-1, 1, 1}, {-1, 1, -1}}}},
    {{0, 1, 0}, {{{-1, 1, 1}, {1, 1, 1}, {1, 1, -1}, {-1, 1, -1}}}},
    {{0, -1, 0}, {{{-1, -1, -1}, {1, -1, -1}, {1, -1, 1}, {-1, -1, 1}}}},
    {{0, 0, 1}, {{{-1, -1, 1}, {1, -1, 1}, {1, 1, 1}, {-1, 1, 1}}}},
    {{0, 0, -1}, {{{1, -1, -1}, {-1, -1, -1}, {-1, 1, -1}, {1, 1, -1}}}},
}};

// A face as the camera sees it.
struct FaceView
{
    QPolygonF quad; // its corners on the image
    QTransform toFace; // from the unit square onto quad
    double light; // the sunlight it catches, from 0 (none) to 1 (head-on)
    int metal; // the grey of its frame, lighter in the sun
};

// Returns how the camera sees face in pose, or nothing when it is seen edge-on (no transform
// maps the unit square onto it).
std::optional<FaceView> ViewFace(const Face& face, const Pose& pose, const Camera& camera);

struct Antenna
{
    Vec3 root;
    Vec3 direction;
};

// Four tape antennas unrolled from the corners of the top face, and a short whip below.
inline constexpr std::array<Antenna, 5> kAntennas{{
    {{1, 0.94, 0}, {1, 0.3, 0}},
    {{-1, 0.94, 0}, {-1, 0.3, 0}},
    {{0, 0.94, 1}, {0, 0.3, 1}},
    {{0, 0.94, -1}, {0, 0.3, -1}},
    {{0.5, -1, 0.5}, {0.1, -1, 0.1}},
}};
inline constexpr int kTapeAntennas = 4;

// The pose both the photograph and the icon show the satellite in.
Pose SatellitePose();

} // namespace orvex::images
