#pragma once
// 4x4 matrices for the draw pass, column-major as GL reads them. The engine's
// frame is left-handed (X right, Y up, Z forward); the camera looks along its
// +Z, so view space keeps +Z in front and the projection maps depth there.
#include <cmath>

#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"

namespace engine::render {

struct Mat4 {
    float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

    float& At(int row, int col) { return m[col * 4 + row]; }
    float At(int row, int col) const { return m[col * 4 + row]; }

    friend Mat4 operator*(const Mat4& a, const Mat4& b) {
        Mat4 r;
        for (int c = 0; c < 4; ++c)
            for (int row = 0; row < 4; ++row) {
                float s = 0;
                for (int k = 0; k < 4; ++k) s += a.At(row, k) * b.At(k, c);
                r.At(row, c) = s;
            }
        return r;
    }
    // The point's depth after the projection and its divide, -1 at the near
    // plane to 1 at the far one.
    float ClipDepth(const Vector3& p) const {
        const float z = At(2, 0) * p.x + At(2, 1) * p.y + At(2, 2) * p.z + At(2, 3);
        const float w = At(3, 0) * p.x + At(3, 1) * p.y + At(3, 2) * p.z + At(3, 3);
        return w > 1e-6f ? z / w : -1.0f;
    }
    Vector3 TransformPoint(const Vector3& p) const {
        return {At(0, 0) * p.x + At(0, 1) * p.y + At(0, 2) * p.z + At(0, 3),
                At(1, 0) * p.x + At(1, 1) * p.y + At(1, 2) * p.z + At(1, 3),
                At(2, 0) * p.x + At(2, 1) * p.y + At(2, 2) * p.z + At(2, 3)};
    }
};

// Translation, then rotation, then scale applied to a point: T * R * S.
inline Mat4 TRS(const Vector3& t, const Quaternion& q, const Vector3& s) {
    Vector3 x = q * Vector3{1, 0, 0}, y = q * Vector3{0, 1, 0}, z = q * Vector3{0, 0, 1};
    Mat4 r;
    r.At(0, 0) = x.x * s.x; r.At(1, 0) = x.y * s.x; r.At(2, 0) = x.z * s.x;
    r.At(0, 1) = y.x * s.y; r.At(1, 1) = y.y * s.y; r.At(2, 1) = y.z * s.y;
    r.At(0, 2) = z.x * s.z; r.At(1, 2) = z.y * s.z; r.At(2, 2) = z.z * s.z;
    r.At(0, 3) = t.x; r.At(1, 3) = t.y; r.At(2, 3) = t.z;
    return r;
}

// World to camera space for a camera at `pos` turned by `rot` (no scale).
inline Mat4 ViewMatrix(const Vector3& pos, const Quaternion& rot) {
    Quaternion inv = Quaternion::Inverse(rot);
    Vector3 t = inv * Vector3{-pos.x, -pos.y, -pos.z};
    return TRS(t, inv, {1, 1, 1});
}

// A vertical field of view in degrees; depth in front of the camera (+Z)
// maps to -1..1 from the near to the far plane.
inline Mat4 Perspective(float fovDegrees, float aspect, float nearClip, float farClip) {
    float f = 1.0f / std::tan(fovDegrees * 0.5f * kDeg2Rad);
    Mat4 p;
    p.At(0, 0) = f / aspect;
    p.At(1, 1) = f;
    p.At(2, 2) = (farClip + nearClip) / (farClip - nearClip);
    p.At(2, 3) = -2 * farClip * nearClip / (farClip - nearClip);
    p.At(3, 2) = 1;
    p.At(3, 3) = 0;
    return p;
}

// The upper 3x3 of the inverse transpose, for normals under non-uniform
// scale (column-major 3x3). A degenerate matrix gives the plain 3x3.
inline void NormalMatrix(const Mat4& a, float out[9]) {
    float m00 = a.At(0, 0), m01 = a.At(0, 1), m02 = a.At(0, 2);
    float m10 = a.At(1, 0), m11 = a.At(1, 1), m12 = a.At(1, 2);
    float m20 = a.At(2, 0), m21 = a.At(2, 1), m22 = a.At(2, 2);
    float c00 = m11 * m22 - m12 * m21, c01 = m12 * m20 - m10 * m22, c02 = m10 * m21 - m11 * m20;
    float c10 = m02 * m21 - m01 * m22, c11 = m00 * m22 - m02 * m20, c12 = m01 * m20 - m00 * m21;
    float c20 = m01 * m12 - m02 * m11, c21 = m02 * m10 - m00 * m12, c22 = m00 * m11 - m01 * m10;
    float det = m00 * c00 + m01 * c01 + m02 * c02;
    if (std::fabs(det) < 1e-12f) {
        float plain[9] = {m00, m10, m20, m01, m11, m21, m02, m12, m22};
        for (int i = 0; i < 9; ++i) out[i] = plain[i];
        return;
    }
    // inverse transpose = cofactor matrix / det
    float inv = 1.0f / det;
    float r[9] = {c00 * inv, c01 * inv, c02 * inv, c10 * inv, c11 * inv, c12 * inv, c20 * inv, c21 * inv, c22 * inv};
    // column-major: column j holds row entries r[row*3+j]
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col) out[col * 3 + row] = r[row * 3 + col];
}

}  // namespace engine::render
