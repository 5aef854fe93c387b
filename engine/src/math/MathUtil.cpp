#include "engine/math/MathUtil.h"

#include <algorithm>
#include <climits>

namespace engine {
namespace {
int SaturateToInt(float f) {
    if (std::isnan(f)) return 0;
    // 2^31 is exactly representable; anything at or above it does not fit.
    if (f >= 2147483648.0f) return INT_MAX;
    if (f < -2147483648.0f) return INT_MIN;
    return static_cast<int>(f);
}
}  // namespace

float math::SmoothDamp(float current, float target, float& velocity, float smoothTime, float deltaTime,
                        float maxSpeed) {
    if (!(deltaTime > 0)) return current;
    smoothTime = std::max(0.0001f, smoothTime);
    // Critically damped spring, integrated with a Pade approximation of exp(-omega dt).
    float omega = 2.0f / smoothTime;
    float x = omega * deltaTime;
    float decay = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);

    const float originalTarget = target;
    float maxChange = std::max(0.0f, maxSpeed) * smoothTime;
    float change = Clamp(current - target, -maxChange, maxChange);
    float clampedTarget = current - change;

    float temp = (velocity + omega * change) * deltaTime;
    velocity = (velocity - omega * temp) * decay;
    float output = clampedTarget + (change + temp) * decay;

    // The step must never carry the value past the target, nor off it once there.
    if (current == originalTarget || (originalTarget - current > 0.0f) == (output > originalTarget)) {
        output = originalTarget;
        velocity = 0.0f;
    }
    return output;
}

float math::SmoothDampAngle(float current, float target, float& velocity, float smoothTime, float deltaTime,
                             float maxSpeed) {
    // Chase the nearest equivalent of the target so the turn takes the short way.
    return SmoothDamp(current, current + DeltaAngle(current, target), velocity, smoothTime, deltaTime, maxSpeed);
}

float math::Round(float f) {
    if (!std::isfinite(f)) return f;
    float lo = std::floor(f);
    float diff = f - lo;
    if (diff < 0.5f) return lo;
    if (diff > 0.5f) return lo + 1.0f;
    return std::fmod(lo, 2.0f) == 0.0f ? lo : lo + 1.0f;
}

int math::RoundToInt(float f) { return SaturateToInt(Round(f)); }
int math::FloorToInt(float f) { return SaturateToInt(std::floor(f)); }
int math::CeilToInt(float f) { return SaturateToInt(std::ceil(f)); }

}  // namespace engine
