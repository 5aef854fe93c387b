#pragma once
// Where to push the on-screen stick so that the bear runs toward a world
// point as the main camera sees it, and round what stands in its way:
// shared by the fight recorder and the fight tests, which both play with the
// bear's own controls.
#include "engine/core/Transform.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"
#include "engine/render/Camera.h"

namespace bearworld {

// The stick's (x, y) for a run from `from` to `target`; `gain` < 1 walks.
// Zero when the two are the same point on the ground.
inline engine::Vector2 StickToward(const engine::Vector3& from, const engine::Vector3& target, float gain = 1) {
    engine::Vector3 d = target - from;
    d.y = 0;
    if (d.SqrMagnitude() < 1e-6f) return {};
    float yaw = 0;
    if (engine::Camera* cam = engine::Camera::Main()) yaw = cam->GetTransform().EulerAngles().y;
    engine::Vector3 local = engine::Quaternion::Euler(0, -yaw, 0) * d.Normalized();
    return {local.x * gain, local.z * gain};
}

// A point that takes a straight run from `from` to `to` round a circle of
// `radius` about `avoid`: `to` itself when the run keeps clear of it.
inline engine::Vector3 Around(const engine::Vector3& from, const engine::Vector3& to, const engine::Vector3& avoid,
                              float radius) {
    engine::Vector3 run = to - from, off = avoid - from;
    run.y = off.y = 0;
    float length = run.Magnitude();
    if (radius <= 0 || length < 1e-4f) return to;
    engine::Vector3 along = run / length;
    float s = engine::Vector3::Dot(off, along);
    if (s <= 0 || s >= length) return to;
    engine::Vector3 side = off - along * s;
    if (side.Magnitude() >= radius) return to;
    // Out to the side the bear is already on, a little beyond the circle.
    engine::Vector3 normal = side.SqrMagnitude() > 1e-6f ? side.Normalized() * -1.0f : engine::Vector3{along.z, 0, -along.x};
    return avoid + normal * (radius * 1.3f);
}

}  // namespace bearworld
