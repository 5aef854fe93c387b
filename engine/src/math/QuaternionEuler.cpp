#include "engine/math/Quaternion.h"

#include <cmath>

namespace engine {
namespace {
float Wrap360(double deg) {
    double r = std::fmod(deg, 360.0);
    if (r < 0) r += 360.0;
    float f = static_cast<float>(r);
    // A tiny negative angle wraps to just below 360, which rounds to 360 in float.
    if (f >= 360.0f) f = 0.0f;
    return f;
}
}  // namespace

// Inverse of Euler(): q = Ry * Rx * Rz, so with R the rotation matrix,
//   R[1][2] = -sin(x), R[0][2] = sin(y)cos(x), R[2][2] = cos(y)cos(x),
//   R[1][0] = sin(z)cos(x), R[1][1] = cos(z)cos(x).
Vector3 Quaternion::EulerAngles() const {
    double m = std::sqrt(double(x) * x + double(y) * y + double(z) * z + double(w) * w);
    if (m < 1e-8) return Vector3::Zero();
    const double qx = x / m, qy = y / m, qz = z / m, qw = w / m;

    const double r12 = 2.0 * (qy * qz - qw * qx);
    const double r02 = 2.0 * (qx * qz + qw * qy);
    const double r22 = 1.0 - 2.0 * (qx * qx + qy * qy);
    const double r10 = 2.0 * (qx * qy + qw * qz);
    const double r11 = 1.0 - 2.0 * (qx * qx + qz * qz);
    const double r00 = 1.0 - 2.0 * (qy * qy + qz * qz);
    const double r20 = 2.0 * (qx * qz - qw * qy);

    // The pitch comes from atan2 rather than asin: asin loses most of its
    // precision near +-90 degrees, which is exactly where the game's cameras
    // look straight down.
    const double cosX = std::hypot(r10, r11);
    const double rad2deg = 180.0 / 3.14159265358979323846;
    double ex = std::atan2(-r12, cosX);
    double ey, ez;
    if (cosX < 1e-6) {
        // Gimbal lock: yaw and roll turn about the same axis; put it all in yaw.
        // With x = +90 the matrix holds y - z, with x = -90 it holds y + z; z = 0
        // reads both the same way.
        ey = std::atan2(-r20, r00);
        ez = 0.0;
    } else {
        ey = std::atan2(r02, r22);
        ez = std::atan2(r10, r11);
    }
    return {Wrap360(ex * rad2deg), Wrap360(ey * rad2deg), Wrap360(ez * rad2deg)};
}

}  // namespace engine
