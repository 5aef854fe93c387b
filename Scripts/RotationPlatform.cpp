/*
 * Turns a body a little further in each physics step; without a body the step does nothing, so the
 * platform stands still after one warning.
 */
#include "Scripts/RotationPlatform.h"

#include "engine/core/Object.h"
#include "engine/log/Log.h"
#include "engine/math/Quaternion.h"
#include "engine/physics/Body.h"
#include "engine/time/Time.h"

BW_REGISTER_COMPONENT(RotationPlatform);

void RotationPlatform::Fields(engine::FieldVisitor& v) { v.Field("rotationSpeed", rotationSpeed); }

void RotationPlatform::OnStart() {
    rb = GetObject()->GetComponent<engine::Body>();
    if (!rb) engine::Log::Warning("RotationPlatform on '" + GetObject()->Path() + "': no Body; it stays still");
}

void RotationPlatform::OnPhysicsStep() {
    engine::Body* body = rb.Get();
    if (!body) return;
    // At 100 degrees per second, a step of 0.02 seconds turns it 2 degrees.
    const float step = rotationSpeed * engine::Time::FixedStep();
    body->MoveRotation(GetTransform().Rotation() * engine::Quaternion::Euler(0, step, 0));
}
