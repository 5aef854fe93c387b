#include "Scripts/AnimationTrigger.h"

#include "engine/anim/LegacyAnimation.h"
#include "engine/core/Object.h"
#include "engine/physics/Collider.h"

BW_REGISTER_COMPONENT(AnimationTrigger);

void AnimationTrigger::Fields(engine::FieldVisitor& v) { v.Field("anim", anim); }

void AnimationTrigger::OnTriggerEnter(engine::Collider& other) {
    if (!other.GetObject()->CompareTag("Player")) return;
    if (engine::LegacyAnimation* a = anim.Get()) a->Play();
}
