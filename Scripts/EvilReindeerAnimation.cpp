/*
 * Expresses the enemy's steps through two animator flags, walk and angry. Changes go through Set,
 * which does nothing when OnCreate found no animator, so a model without one is still accepted.
 */
#include "Scripts/EvilReindeerAnimation.h"

#include "engine/anim/Animator.h"
#include "engine/core/Object.h"
#include "engine/log/Log.h"

BW_REGISTER_COMPONENT(EvilReindeerAnimation);

void EvilReindeerAnimation::OnCreate() { _animator = GetObject()->GetComponent<engine::Animator>(); }

void EvilReindeerAnimation::Set(const char* name, bool value) {
    if (auto* a = _animator.Get()) a->SetBool(name, value);
}

void EvilReindeerAnimation::InitDetech() { Set("angry", true); }

// Reported, never thrown: a call here is a scene wiring mistake, and play
// goes on.
void EvilReindeerAnimation::ChasingPlayer() {
    engine::Log::Error("EvilReindeerAnimation: ChasingPlayer has no animation (not implemented)");
}

// Clears only angry; walk keeps what Roaming or Idle last gave it, so a walking reindeer goes on
// walking.
void EvilReindeerAnimation::ReturnPath() { Set("angry", false); }

void EvilReindeerAnimation::Roaming() {
    Set("walk", true);
    Set("angry", false);
}

void EvilReindeerAnimation::DeathEnemies() {
    engine::Log::Error("EvilReindeerAnimation: DeathEnemies has no animation (not implemented)");
}

void EvilReindeerAnimation::Idle() {
    Set("walk", false);
    Set("angry", false);
}
