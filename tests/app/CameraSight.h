#pragma once
// Whether a camera shows a subject, decided from the scene's geometry: the
// subject's foot point and a point at the middle of its solid bounds lie on
// the screen in front of the camera, and no solid collider other than the
// subject's own (or the bear's, which the camera follows) lies on the line
// from the camera to that middle point.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/core/Object.h"
#include "engine/math/Bounds.h"
#include "engine/math/Vector3.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/platform/Platform.h"
#include "engine/render/Camera.h"

namespace sight {

inline bool IsWithin(const engine::Object* o, const engine::Object* root) {
    for (; o; o = o->Parent())
        if (o == root) return true;
    return false;
}

// The middle of the subject's solid colliders; its foot point lifted by one
// when it has none.
inline engine::Vector3 Middle(engine::Object* subject) {
    bool any = false;
    engine::Bounds all;
    for (engine::Collider* c : subject->GetComponentsInChildren<engine::Collider>()) {
        if (c->isTrigger || !c->Enabled()) continue;
        engine::Bounds b = c->WorldBounds();
        if (!any) all = b;
        else all.Encapsulate(b);
        any = true;
    }
    return any ? all.center : subject->GetTransform().Position() + engine::Vector3(0, 1, 0);
}

// "" when `camera` shows `subject`; else what hides it.
// `ignored` are not in the way: the bear the camera follows, a shield the
// subject wears, the see-through bars of a cage.
inline std::string Unseen(const engine::Camera* camera, engine::Object* subject,
                          const std::vector<engine::Object*>& ignored = {}) {
    if (!camera) return "no main camera";
    const float width = static_cast<float>(engine::Platform::ScreenWidth());
    const float height = static_cast<float>(engine::Platform::ScreenHeight());
    const engine::Vector3 middle = Middle(subject);
    for (const engine::Vector3& p : {subject->GetTransform().Position(), middle}) {
        engine::Vector3 s = camera->WorldToScreenPoint(p);
        if (s.z <= 0) return "behind the camera";
        if (s.x < 0 || s.x > width || s.y < 0 || s.y > height)
            return "off the screen at (" + std::to_string(s.x) + ", " + std::to_string(s.y) + ")";
    }
    const engine::Vector3 from = camera->GetObject()->GetTransform().Position();
    const engine::Vector3 line = middle - from;
    const float length = line.Magnitude();
    if (length < 1e-4f) return "";
    for (const engine::RaycastHit& hit : engine::Physics::RaycastAll(from, line / length, length, engine::kAllLayers,
                                                                     engine::QueryTriggers::Ignore)) {
        if (!hit.object || IsWithin(hit.object, subject) ||
            std::any_of(ignored.begin(), ignored.end(), [&](engine::Object* o) { return o && IsWithin(hit.object, o); }))
            continue;
        auto at = [](const engine::Vector3& v) {
            return "(" + std::to_string(v.x) + ", " + std::to_string(v.y) + ", " + std::to_string(v.z) + ")";
        };
        return "behind '" + hit.object->Path() + "' from the camera at " + at(from) + " to " + at(middle);
    }
    return "";
}

}  // namespace sight
