/*
 * Sets the lift animator's "speed" to 1.2 when a "Player" collider enters; later entries set the
 * same value again.
 */
#include "Scripts/LiftTrigger.h"

#include "engine/anim/Animator.h"
#include "engine/core/Object.h"
#include "engine/physics/Collider.h"

BW_REGISTER_COMPONENT(LiftTrigger);

void LiftTrigger::Fields(engine::FieldVisitor& v) { v.Field("liftAnimator", liftAnimator); }

void LiftTrigger::OnTriggerEnter(engine::Collider& other) {
    if (!other.GetObject()->CompareTag("Player")) return;
    if (engine::Animator* a = liftAnimator.Get()) a->SetFloat("speed", 1.2f);
}
