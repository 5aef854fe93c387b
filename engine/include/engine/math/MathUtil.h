#pragma once
// Scalar maths for game code: clamping, interpolation, angles in degrees,
// smoothing and rounding. Angles are degrees unless a name says radians.
#include <cmath>
#include <cstdint>
#include <limits>

#include "engine/math/Quaternion.h"

namespace engine {

namespace math {
    inline constexpr float Pi = 3.14159265358979323846f;
    inline constexpr float Deg2Rad = kDeg2Rad;
    inline constexpr float Rad2Deg = kRad2Deg;
    inline constexpr float Infinity = std::numeric_limits<float>::infinity();
    inline constexpr float NegativeInfinity = -std::numeric_limits<float>::infinity();
    // The smallest positive float: "x > Epsilon" means "x is not zero".
    inline constexpr float Epsilon = std::numeric_limits<float>::denorm_min();

    constexpr float Clamp(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }
    constexpr int Clamp(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }
    // Stops at the type's limits instead of wrapping: stored counters that
    // wrapped would turn a long-time player's progress negative.
    constexpr int32_t SaturatingAdd(int32_t a, int32_t b) {
        const int64_t sum = static_cast<int64_t>(a) + b;
        return sum > INT32_MAX ? INT32_MAX : (sum < INT32_MIN ? INT32_MIN : static_cast<int32_t>(sum));
    }
    constexpr float Clamp01(float v) { return Clamp(v, 0.0f, 1.0f); }
    constexpr float Lerp(float a, float b, float t) { return a + (b - a) * Clamp01(t); }
    constexpr float LerpUnclamped(float a, float b, float t) { return a + (b - a) * t; }
    // Where v lies between a and b, clamped to 0..1; 0 when a equals b.
    constexpr float InverseLerp(float a, float b, float v) { return a != b ? Clamp01((v - a) / (b - a)) : 0.0f; }
    // Lands exactly on the target once within maxDelta.
    inline float MoveTowards(float current, float target, float maxDelta) {
        if (std::fabs(target - current) <= maxDelta) return target;
        // A negative maxDelta moves away from the target.
        return current + (target > current ? maxDelta : -maxDelta);
    }
    // t wrapped into [0, length).
    inline float Repeat(float t, float length) {
        if (!(length > 0)) return 0.0f;
        float r = t - std::floor(t / length) * length;
        return Clamp(r, 0.0f, length);
    }
    inline float PingPong(float t, float length) {
        t = Repeat(t, length * 2.0f);
        return length - std::fabs(t - length);
    }
    // Shortest signed difference from current to target, in (-180, 180].
    inline float DeltaAngle(float current, float target) {
        float d = Repeat(target - current, 360.0f);
        return d > 180.0f ? d - 360.0f : d;
    }
    inline float MoveTowardsAngle(float current, float target, float maxDelta) {
        float delta = DeltaAngle(current, target);
        if (-maxDelta < delta && delta < maxDelta) return target;
        return MoveTowards(current, current + delta, maxDelta);
    }
    inline float LerpAngle(float a, float b, float t) { return a + DeltaAngle(a, b) * Clamp01(t); }
    // Hermite ease between from and to.
    constexpr float SmoothStep(float from, float to, float t) {
        t = Clamp01(t);
        t = -2.0f * t * t * t + 3.0f * t * t;
        return to * t + from * (1.0f - t);
    }
    // Critically damped smoothing (smooth time at least 0.0001 s); velocity is
    // the caller's state. Never carries the value past the target.
    float SmoothDamp(float current, float target, float& velocity, float smoothTime, float deltaTime,
                            float maxSpeed = Infinity);
    float SmoothDampAngle(float current, float target, float& velocity, float smoothTime, float deltaTime,
                                 float maxSpeed = Infinity);

    // Equal up to float rounding: a relative tolerance of 1e-6.
    inline bool Approximately(float a, float b) {
        return std::fabs(b - a) < std::fmax(1e-6f * std::fmax(std::fabs(a), std::fabs(b)), Epsilon * 8.0f);
    }
    // 1 for zero and positive values, -1 for negative ones.
    constexpr float Sign(float f) { return f >= 0.0f ? 1.0f : -1.0f; }

    // Halves round to the even neighbour (0.5 -> 0, 1.5 -> 2, 2.5 -> 2, -1.5 -> -2).
    float Round(float f);
    // The int conversions saturate at the int range, and NaN gives 0.
    int RoundToInt(float f);
    int FloorToInt(float f);
    int CeilToInt(float f);
    inline float Floor(float f) { return std::floor(f); }
    inline float Ceil(float f) { return std::ceil(f); }

    constexpr float Abs(float f) { return f < 0 ? -f : f; }
    constexpr int Abs(int v) { return v < 0 ? -v : v; }
    constexpr float Min(float a, float b) { return a < b ? a : b; }
    constexpr float Max(float a, float b) { return a > b ? a : b; }
    constexpr int Min(int a, int b) { return a < b ? a : b; }
    constexpr int Max(int a, int b) { return a > b ? a : b; }
    inline float Sqrt(float f) { return std::sqrt(f); }
    inline float Pow(float f, float p) { return std::pow(f, p); }
    inline float Exp(float f) { return std::exp(f); }
    inline float Log(float f) { return std::log(f); }
    inline float Log10(float f) { return std::log10(f); }
    // Radians.
    inline float Sin(float r) { return std::sin(r); }
    inline float Cos(float r) { return std::cos(r); }
    inline float Tan(float r) { return std::tan(r); }
    inline float Asin(float f) { return std::asin(Clamp(f, -1.0f, 1.0f)); }
    inline float Acos(float f) { return std::acos(Clamp(f, -1.0f, 1.0f)); }
    inline float Atan(float f) { return std::atan(f); }
    inline float Atan2(float y, float x) { return std::atan2(y, x); }
    inline bool IsFinite(float f) { return std::isfinite(f); }
}  // namespace math

}  // namespace engine
