#include "engine/math/Vector3.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {
constexpr float kRadToDeg = 57.29577951308232f;

// Any unit vector perpendicular to n (n a unit vector).
Vector3 AnyPerpendicular(const Vector3& n) {
    Vector3 p = Vector3::Cross(n, Vector3::Right());
    if (p.SqrMagnitude() < 1e-6f) p = Vector3::Cross(n, Vector3::Up());
    return p.Normalized();
}

// Turns unit vector a towards unit vector b by `step` radians in their common
// plane. For opposite vectors the plane is picked arbitrarily.
Vector3 TurnTowards(const Vector3& a, const Vector3& b, float step) {
    Vector3 perp = b - a * Vector3::Dot(a, b);
    perp = perp.Normalized();
    if (perp == Vector3::Zero()) perp = AnyPerpendicular(a);
    return (a * std::cos(step) + perp * std::sin(step)).Normalized();
}

float MoveTowardsScalar(float current, float target, float maxDelta) {
    if (std::fabs(target - current) <= maxDelta) return target;
    return current + (target > current ? maxDelta : -maxDelta);
}

// Angle between two unit vectors in radians; atan2 keeps small angles exact
// where acos of a dot close to 1 would not.
float UnitAngle(const Vector3& a, const Vector3& b) {
    return std::atan2(Vector3::Cross(a, b).Magnitude(), Vector3::Dot(a, b));
}
}  // namespace

Vector3 Vector3::MoveTowards(const Vector3& current, const Vector3& target, float maxDelta) {
    Vector3 d = target - current;
    float m = d.Magnitude();
    if (m <= maxDelta || m == 0) return target;
    return current + d / m * maxDelta;
}

Vector3 Vector3::RotateTowards(const Vector3& current, const Vector3& target, float maxRadians,
                               float maxMagnitudeDelta) {
    float curMag = current.Magnitude();
    float tgtMag = target.Magnitude();
    // Without a direction on either side there is nothing to turn.
    if (curMag <= 1e-5f || tgtMag <= 1e-5f) return MoveTowards(current, target, maxMagnitudeDelta);

    Vector3 curDir = current / curMag;
    Vector3 tgtDir = target / tgtMag;
    float angle = UnitAngle(curDir, tgtDir);
    float newMag = MoveTowardsScalar(curMag, tgtMag, maxMagnitudeDelta);

    // A negative step turns away from the target, but never beyond the opposite direction.
    const float pi = 3.14159265358979f;
    float remaining = std::clamp(angle - maxRadians, 0.0f, pi);
    if (remaining <= 0.0f) {
        if (newMag == tgtMag) return target;
        return tgtDir * newMag;
    }
    float step = angle - remaining;
    return TurnTowards(curDir, tgtDir, step) * newMag;
}

Vector3 Vector3::ProjectOnPlane(const Vector3& v, const Vector3& planeNormal) {
    float sq = planeNormal.SqrMagnitude();
    if (sq < 1e-12f) return v;
    return v - planeNormal * (Dot(v, planeNormal) / sq);
}

Vector3 Vector3::Project(const Vector3& v, const Vector3& onNormal) {
    float sq = onNormal.SqrMagnitude();
    if (sq < 1e-12f) return Zero();
    return onNormal * (Dot(v, onNormal) / sq);
}

Vector3 Vector3::Reflect(const Vector3& direction, const Vector3& normal) {
    return direction - normal * (2.0f * Dot(normal, direction));
}

Vector3 Vector3::ClampMagnitude(const Vector3& v, float maxLength) {
    if (maxLength <= 0) return Zero();
    float sq = v.SqrMagnitude();
    if (sq > maxLength * maxLength) return v * (maxLength / std::sqrt(sq));
    return v;
}

Vector3 Vector3::Slerp(const Vector3& a, const Vector3& b, float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    if (t == 0.0f) return a;
    if (t == 1.0f) return b;
    float aMag = a.Magnitude();
    float bMag = b.Magnitude();
    if (aMag <= 1e-5f || bMag <= 1e-5f) return LerpUnclamped(a, b, t);
    Vector3 aDir = a / aMag;
    Vector3 bDir = b / bMag;
    float angle = UnitAngle(aDir, bDir);
    float mag = aMag + (bMag - aMag) * t;
    return TurnTowards(aDir, bDir, angle * t) * mag;
}

float Vector3::Angle(const Vector3& from, const Vector3& to) {
    // Unnormalised inputs are fine for atan2(|a x b|, a . b), as long as neither is zero.
    if (from.SqrMagnitude() < 1e-20f || to.SqrMagnitude() < 1e-20f) return 0.0f;
    Vector3 a = from / from.Magnitude();
    Vector3 b = to / to.Magnitude();
    return UnitAngle(a, b) * kRadToDeg;
}

float Vector3::SignedAngle(const Vector3& from, const Vector3& to, const Vector3& axis) {
    float angle = Angle(from, to);
    return Dot(axis, Cross(from, to)) < 0 ? -angle : angle;
}

Vector3 Vector3::SmoothDamp(const Vector3& current, const Vector3& target, Vector3& velocity, float smoothTime,
                            float deltaTime, float maxSpeed) {
    if (!(deltaTime > 0)) return current;
    smoothTime = std::max(0.0001f, smoothTime);
    // Critically damped spring, integrated with a Pade approximation of exp(-omega dt).
    float omega = 2.0f / smoothTime;
    float x = omega * deltaTime;
    float decay = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);

    Vector3 change = current - target;
    const Vector3 originalTarget = target;
    change = ClampMagnitude(change, std::max(0.0f, maxSpeed) * smoothTime);
    Vector3 clampedTarget = current - change;

    Vector3 temp = (velocity + change * omega) * deltaTime;
    velocity = (velocity - temp * omega) * decay;
    Vector3 output = clampedTarget + (change + temp) * decay;

    // The step must never carry the value past the target, nor off it once there.
    if (current == originalTarget || Dot(originalTarget - current, output - originalTarget) > 0) {
        output = originalTarget;
        velocity = Zero();
    }
    return output;
}

}  // namespace engine
