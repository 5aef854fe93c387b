/*
 * Merges the world bounds of active, non-trigger layer 0 colliders into one box, places the main
 * camera above it, then switches canvases off. Both failure checks precede the first change, so
 * false leaves the scene untouched; after success nothing is restored.
 */
#include "Overview.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core/Object.h"
#include "engine/log/Log.h"
#include "engine/math/Bounds.h"
#include "engine/math/Quaternion.h"
#include "engine/physics/Collider.h"
#include "engine/render/Camera.h"
#include "engine/ui/Canvas.h"

namespace bearworld {

bool LookFromAbove(float aspect) {
    engine::Camera* cam = engine::Camera::Main();
    if (!cam) {
        engine::Log::Warning("Overview: the scene has no main camera; the picture is the last frame's view");
        return false;
    }
    bool any = false;
    engine::Bounds all;
    engine::detail::ForEachObject([&](engine::Object* o) {
        if (o->IsDestroyed() || !o->ActiveInHierarchy() || o->Layer() != 0) return;
        auto* c = o->GetComponent<engine::Collider>();
        if (!c || c->isTrigger) return;
        engine::Bounds b = c->WorldBounds();
        // The first box replaces the default one, which would otherwise stretch the result to
        // wherever it lies.
        if (!any) all = b; else all.Encapsulate(b);
        any = true;
    });
    // Written as a negation so a NaN aspect fails too.
    if (!any || !(aspect > 0)) {
        engine::Log::Warning("Overview: nothing solid on the ground layer; the picture is the last frame's view");
        return false;
    }
    // North (+z) up the picture; a small margin round the edge.
    const engine::Vector3 e = all.extents;
    // Extents are half sizes: x 30, z 10 at aspect 2 give max(10, 15) * 1.05 = 15.75, and a 60
    // degree view then needs height 27.3.
    const float half = std::max(e.z, e.x / aspect) * 1.05f;
    const float height = half / std::tan(cam->fieldOfView * 0.5f * 3.14159265f / 180.0f);
    engine::Transform& t = cam->GetObject()->GetTransform();
    // Height counts from the box's top, where perspective shows least ground.
    t.SetPosition({all.center.x, all.center.y + e.y + height, all.center.z});
    t.SetRotation(engine::Quaternion::Euler(90, 0, 0));
    // The box's underside is height + 2 * e.y away.
    cam->farClip = std::max(cam->farClip, height + 2 * e.y + 10);
    // A map, not a moment of play: the screen's controls and panels are left out.
    std::vector<engine::Object*> canvases;
    // Collected first, so no active state changes during the walk.
    engine::detail::ForEachObject([&](engine::Object* o) {
        if (!o->IsDestroyed() && o->ActiveSelf() && o->GetComponent<engine::Canvas>()) canvases.push_back(o);
    });
    for (engine::Object* o : canvases) o->SetActive(false);
    return true;
}

}  // namespace bearworld
