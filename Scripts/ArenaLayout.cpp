#include "Scripts/ArenaLayout.h"

#include "Scripts/Cinematic.h"
#include "engine/core/Object.h"

using engine::Quaternion;
using engine::Vector3;

Vector3 ArenaLayout::Point(const engine::ObjectRef& layout, const Vector3& p) {
    engine::Object* frame = layout.Get();
    return frame ? frame->GetTransform().TransformPoint(p) : p;
}

Quaternion ArenaLayout::Rotation(const engine::ObjectRef& layout, const Quaternion& q) {
    engine::Object* frame = layout.Get();
    return frame ? frame->GetTransform().Rotation() * q : q;
}

Vector3 ArenaLayout::Offset(const engine::ObjectRef& layout, const Vector3& d) {
    engine::Object* frame = layout.Get();
    return frame ? frame->GetTransform().Rotation() * d : d;
}

float ArenaLayout::Height(const engine::ObjectRef& layout, float y) { return Point(layout, {0, y, 0}).y; }

void ArenaLayout::PlaceShot(const engine::ObjectRef& layout, Cinematic& shot) {
    if (!layout) return;
    shot.position = Point(layout, shot.position);
    shot.rotation = Rotation(layout, Quaternion::Euler(shot.rotation)).EulerAngles();
}

void ArenaLayout::PlaceShots(const engine::ObjectRef& layout, std::vector<Cinematic>& shots) {
    for (Cinematic& shot : shots) PlaceShot(layout, shot);
}
