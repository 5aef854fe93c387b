/*
 * Drops the object when the player enters its trigger: the body is handed to gravity with a
 * downward push, two effects play, and the effects and the object are removed after 3 and 5
 * seconds.
 */
#include "Scripts/NoseTrigger.h"

#include "engine/core/Object.h"
#include "engine/physics/Body.h"
#include "engine/physics/Collider.h"
#include "engine/render/Effects.h"

BW_REGISTER_COMPONENT(NoseTrigger);

using engine::Object;

void NoseTrigger::Fields(engine::FieldVisitor& v) {
    v.Field("rockVFX", rockVFX);
    v.Field("duskVFX", duskVFX);
}

void NoseTrigger::Burst(Object* vfx) {
    if (!vfx || vfx->IsDestroyed()) return;
    // An effect kept hidden has to be active before its particles can play.
    vfx->SetActive(true);
    for (auto* particles : vfx->GetComponentsInChildren<engine::ParticleSystem>()) particles->Play();
    // Of several delayed destructions the earliest wins, so a replay keeps
    // the first entry's end.
    Object::Destroy(vfx, 3);
}

void NoseTrigger::OnTriggerEnter(engine::Collider& other) {
    if (!other.GetObject()->CompareTag("Player")) return;
    if (auto* body = GetObject()->GetComponent<engine::Body>()) {
        // Must come before the push, since a kinematic body ignores impulses.
        body->isKinematic = false;
        body->useGravity = true;
        body->AddForce({0, -kDropImpulse, 0}, engine::ForceMode::Impulse);
    }
    Burst(rockVFX.Get());
    Burst(duskVFX.Get());
    Object::Destroy(GetObject(), 5);
}
