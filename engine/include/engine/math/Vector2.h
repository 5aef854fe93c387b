/*
 * A pair of floats with the arithmetic, length and interpolation helpers that 2D positions and
 * offsets need. The binary operators return new values, while the compound ones change the vector
 * in place and return it for chaining. Normalized, Distance and MoveTowards go through Magnitude
 * and its square root; ClampMagnitude tests the squared length first and takes a root only when it
 * must shorten.
 */
#pragma once
#include <cmath>

namespace engine {

struct Vector2 {
    float x = 0, y = 0;

    constexpr Vector2() = default;
    constexpr Vector2(float x_, float y_) : x(x_), y(y_) {}

    static constexpr Vector2 Zero() { return {0, 0}; }
    static constexpr Vector2 One() { return {1, 1}; }

    constexpr Vector2 operator+(const Vector2& o) const { return {x + o.x, y + o.y}; }
    constexpr Vector2 operator-(const Vector2& o) const { return {x - o.x, y - o.y}; }
    constexpr Vector2 operator-() const { return {-x, -y}; }
    constexpr Vector2 operator*(float s) const { return {x * s, y * s}; }
    constexpr Vector2 operator/(float s) const { return {x / s, y / s}; }
    Vector2& operator+=(const Vector2& o) { x += o.x; y += o.y; return *this; }
    Vector2& operator-=(const Vector2& o) { x -= o.x; y -= o.y; return *this; }
    Vector2& operator*=(float s) { x *= s; y *= s; return *this; }
    constexpr bool operator==(const Vector2& o) const { return x == o.x && y == o.y; }
    constexpr bool operator!=(const Vector2& o) const { return !(*this == o); }

    float Magnitude() const { return std::sqrt(x * x + y * y); }
    constexpr float SqrMagnitude() const { return x * x + y * y; }
    Vector2 Normalized() const {
        float m = Magnitude();
        // The cutoff keeps a near-zero length out of the division, so callers get a zero vector
        // instead of huge or NaN components.
        return m > 1e-5f ? *this / m : Zero();
    }
    static constexpr float Dot(const Vector2& a, const Vector2& b) { return a.x * b.x + a.y * b.y; }
    static float Distance(const Vector2& a, const Vector2& b) { return (a - b).Magnitude(); }
    static constexpr Vector2 Lerp(const Vector2& a, const Vector2& b, float t) {
        t = t < 0 ? 0 : (t > 1 ? 1 : t);
        return a + (b - a) * t;
    }
    static Vector2 ClampMagnitude(const Vector2& v, float maxLength) {
        float sq = v.SqrMagnitude();
        // Scales by the ratio of lengths, which keeps the direction: (3, 4) with maxLength 2 has
        // sq 25 > 4, so it becomes (3, 4) * 2/5 = (1.2, 1.6).
        if (sq > maxLength * maxLength && sq > 0) return v * (maxLength / std::sqrt(sq));
        return v;
    }
    static Vector2 MoveTowards(const Vector2& current, const Vector2& target, float maxDelta) {
        Vector2 d = target - current;
        float m = d.Magnitude();
        // A negative maxDelta steps away from the target; the m == 0 test then prevents 0/0 when
        // both points coincide.
        if (m <= maxDelta || m == 0) return target;
        return current + d / m * maxDelta;
    }
};

constexpr Vector2 operator*(float s, const Vector2& v) { return v * s; }

}  // namespace engine
