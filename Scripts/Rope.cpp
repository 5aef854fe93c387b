/*
 * Finds or adds a line and a spring at start and ties both to one fixed world point. From then on
 * the spring holds the body, and only the line's first point is moved, just before rendering, to
 * follow it. An attack entering the trigger pushes the object and logs an event when analytics are
 * available.
 */
#include "Scripts/Rope.h"

#include "PelliorSDK/FirebaseManager.h"
#include "Scripts/PropPush.h"
#include "engine/physics/Joints.h"

BW_REGISTER_COMPONENT(Rope);

using engine::Vector3;

void Rope::Fields(engine::FieldVisitor& v) {
    v.Field("lr", lr);
    v.Field("jointPos", jointPos);
    v.Field("rope_material", rope_material);
}

void Rope::OnStart() {
    engine::Object* self = GetObject();
    auto* line = self->GetComponent<engine::LineRenderer>();
    if (!line) line = self->AddComponent<engine::LineRenderer>();
    lr = line;
    auto* spring = self->GetComponent<engine::SpringJoint>();
    if (!spring) spring = self->AddComponent<engine::SpringJoint>();

    // The line has no material of its own here: it takes the material's tint.
    if (!rope_material.empty()) line->color = engine::Material::Shared(rope_material)->color;
    line->width = 0.1f;
    line->useWorldSpace = true;
    // Worked out once: a rope starting at (0, 5, 0) with jointPos (0, 3, 0) stays anchored at (0,
    // 8, 0) however it swings.
    const Vector3 anchor = GetTransform().Position() + jointPos;
    line->points.resize(2);
    line->points[0] = GetTransform().Position();
    line->points[1] = anchor;
    // Without a connected body the connected anchor is a world point.
    spring->connectedBody.Reset();
    spring->connectedAnchor = anchor;
}

void Rope::OnPreRender() {
    if (auto* line = lr.Get(); line && !line->points.empty()) line->points[0] = GetTransform().Position();
}

void Rope::OnTriggerEnter(engine::Collider& other) {
    if (!proppush::IsAttack(other)) return;
    proppush::Push(GetObject(), other, kPush);
    if (auto* analytics = FirebaseManager::Instance()) analytics->LogEvent("object_hit", {{"object_name", "rope"}});
}
