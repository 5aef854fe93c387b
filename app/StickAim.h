#pragma once
// Where to push the on-screen stick so that the bear runs toward a world
// point as the main camera sees it: shared by the fight recorder and the
// fight tests, which both play with the bear's own controls.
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

}  // namespace bearworld
