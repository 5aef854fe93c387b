/*
 * Flips a two-way state at each Trigger, then plays a cinematic or moves blocks, and lastly passes
 * the new state to two animators as "enabled".
 */
#include "Scripts/Lever.h"

#include "Scripts/CinematicManager.h"
#include "engine/anim/Animator.h"
#include "engine/core/Object.h"
#include "engine/log/Log.h"
#include "engine/tween/Tween.h"

BW_REGISTER_COMPONENT(Lever);

void Lever::Fields(engine::FieldVisitor& v) {
    v.Field("isActive", isActive);
    v.Field("outputAnimator", outputAnimator);
    v.Field("cinematic", cinematic);
    v.Field("itemCube", itemCube);
}

void Lever::OnStart() { anim = GetObject()->GetComponent<engine::Animator>(); }

void Lever::Trigger() {
    isActive = !isActive;
    // A cinematic with a caption replaces the block move, even when no manager is there to play
    // it.
    if (!cinematic.text.empty()) {
        if (CinematicManager* cm = CinematicManager::instance.Get())
            cm->StartCinematic(cinematic);
        else
            engine::Log::Warning("Lever on '" + GetObject()->Path() + "': no cinematic manager to play its cinematic");
    } else {
        // Switched on, a block at height 5 moves to 4 in one second; switched off, it goes from 4
        // back to 5.
        const float dy = isActive ? -1.0f : 1.0f;
        for (const engine::ObjectRef& ref : itemCube)
            if (engine::Object* cube = ref.Get())
                engine::Tween::Move(cube, cube->GetTransform().Position() + engine::Vector3{0, dy, 0}, 1)
                    .SetEase(engine::Ease::OutQuart);
    }
    // Covers a Trigger that comes before OnStart has found the animator.
    if (!anim) anim = GetObject()->GetComponent<engine::Animator>();
    if (engine::Animator* a = anim.Get()) a->SetBool("enabled", isActive);
    if (engine::Animator* a = outputAnimator.Get()) a->SetBool("enabled", isActive);
}
