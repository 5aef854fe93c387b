/*
 * A value type of three floats for positions, directions and sizes, on which Bounds, Ray and
 * Quaternion build their own calculations. The short operations are defined inline, and those that
 * need no square root are mostly constexpr, so they can run at compile time. The longer rotation,
 * projection and smoothing helpers are only declared here. Lengths, distances and unit vectors all
 * rest on Magnitude, whereas tolerance checks work on the squared length.
 */
#pragma once
// Y is up, Z is forward, X is right (a left-handed frame).
#include <cmath>

namespace engine {

struct Vector3 {
    float x = 0, y = 0, z = 0;

    constexpr Vector3() = default;
    constexpr Vector3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}

    static constexpr Vector3 Zero() { return {0, 0, 0}; }
    static constexpr Vector3 One() { return {1, 1, 1}; }
    static constexpr Vector3 Up() { return {0, 1, 0}; }
    static constexpr Vector3 Down() { return {0, -1, 0}; }
    static constexpr Vector3 Forward() { return {0, 0, 1}; }
    static constexpr Vector3 Back() { return {0, 0, -1}; }
    static constexpr Vector3 Right() { return {1, 0, 0}; }
    static constexpr Vector3 Left() { return {-1, 0, 0}; }

    constexpr Vector3 operator+(const Vector3& o) const { return {x + o.x, y + o.y, z + o.z}; }
    constexpr Vector3 operator-(const Vector3& o) const { return {x - o.x, y - o.y, z - o.z}; }
    constexpr Vector3 operator-() const { return {-x, -y, -z}; }
    constexpr Vector3 operator*(float s) const { return {x * s, y * s, z * s}; }
    constexpr Vector3 operator/(float s) const { return {x / s, y / s, z / s}; }
    Vector3& operator+=(const Vector3& o) { x += o.x; y += o.y; z += o.z; return *this; }
    Vector3& operator-=(const Vector3& o) { x -= o.x; y -= o.y; z -= o.z; return *this; }
    Vector3& operator*=(float s) { x *= s; y *= s; z *= s; return *this; }
    Vector3& operator/=(float s) { x /= s; y /= s; z /= s; return *this; }
    // Exact comparison; use Approximately for tolerance.
    constexpr bool operator==(const Vector3& o) const { return x == o.x && y == o.y && z == o.z; }
    // Defined through operator==, so a vector with a NaN component is unequal even to itself.
    constexpr bool operator!=(const Vector3& o) const { return !(*this == o); }

    // Index 0 is x and 1 is y; every other index, negative ones included, answers z without a
    // range check.
    float& operator[](int i) { return i == 0 ? x : (i == 1 ? y : z); }
    float operator[](int i) const { return i == 0 ? x : (i == 1 ? y : z); }

    float Magnitude() const { return std::sqrt(x * x + y * y + z * z); }
    constexpr float SqrMagnitude() const { return x * x + y * y + z * z; }
    // Zero below length 1e-5.
    Vector3 Normalized() const {
        float m = Magnitude();
        // Callers can rely on exact zero as the sign of a missing direction: Quaternion::AngleAxis
        // compares the result with Zero() and answers the identity. A NaN length fails the
        // comparison as well and gives zero. Otherwise (3, 0, 4) has length 5 and becomes (0.6, 0,
        // 0.8).
        return m > 1e-5f ? *this / m : Zero();
    }
    void Normalize() { *this = Normalized(); }

    static constexpr float Dot(const Vector3& a, const Vector3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
    // Operand order matters, since swapping a and b flips the sign. Right x Up gives z = 1 * 1 - 0
    // * 0 = 1, which is Forward; the quaternion's rotation of a vector depends on this order.
    static constexpr Vector3 Cross(const Vector3& a, const Vector3& b) {
        return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
    }
    static constexpr Vector3 Scale(const Vector3& a, const Vector3& b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
    static float Distance(const Vector3& a, const Vector3& b) { return (a - b).Magnitude(); }
    static constexpr Vector3 Lerp(const Vector3& a, const Vector3& b, float t) {
        // Limits t to 0..1, so the result stays between the endpoints; LerpUnclamped skips this
        // and extrapolates, with t = 1.5 from 0 to 10 giving 15 on an axis.
        t = t < 0 ? 0 : (t > 1 ? 1 : t);
        return a + (b - a) * t;
    }
    static constexpr Vector3 LerpUnclamped(const Vector3& a, const Vector3& b, float t) { return a + (b - a) * t; }
    // Works per axis, so the result may equal neither input: (1, 5, 0) and (3, 2, 0) give (1, 2,
    // 0). Bounds pairs this with Max to grow a box around a point or another box.
    static constexpr Vector3 Min(const Vector3& a, const Vector3& b) {
        return {a.x < b.x ? a.x : b.x, a.y < b.y ? a.y : b.y, a.z < b.z ? a.z : b.z};
    }
    static constexpr Vector3 Max(const Vector3& a, const Vector3& b) {
        return {a.x > b.x ? a.x : b.x, a.y > b.y ? a.y : b.y, a.z > b.z ? a.z : b.z};
    }

    // Defined in src/math: exact landing on the target, angles in degrees.
    static Vector3 MoveTowards(const Vector3& current, const Vector3& target, float maxDelta);
    static Vector3 RotateTowards(const Vector3& current, const Vector3& target, float maxRadians, float maxMagnitudeDelta);
    static Vector3 ProjectOnPlane(const Vector3& v, const Vector3& planeNormal);
    static Vector3 Project(const Vector3& v, const Vector3& onNormal);
    static Vector3 Reflect(const Vector3& direction, const Vector3& normal);
    static Vector3 ClampMagnitude(const Vector3& v, float maxLength);
    static Vector3 Slerp(const Vector3& a, const Vector3& b, float t);
    static float Angle(const Vector3& from, const Vector3& to);
    static float SignedAngle(const Vector3& from, const Vector3& to, const Vector3& axis);
    // Critically damped smoothing; velocity is the caller's state.
    static Vector3 SmoothDamp(const Vector3& current, const Vector3& target, Vector3& velocity, float smoothTime,
                              float deltaTime, float maxSpeed = INFINITY);
    static bool Approximately(const Vector3& a, const Vector3& b, float tolerance = 1e-4f) {
        // Compares squares to avoid a root. The tolerance is an absolute distance, not one
        // relative to the vectors' size, and a gap equal to it passes; one of 0.00005 passes by
        // default, as 2.5e-9 <= 1e-8.
        return (a - b).SqrMagnitude() <= tolerance * tolerance;
    }
    bool IsFinite() const { return std::isfinite(x) && std::isfinite(y) && std::isfinite(z); }
};

// Lets the scalar stand on the left; the member operator covers only vector * scalar.
constexpr Vector3 operator*(float s, const Vector3& v) { return v * s; }

}  // namespace engine
