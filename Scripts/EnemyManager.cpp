/*
 * Finds the body, animator, agent and player at start and keeps them as handles that are checked
 * at each use, so an enemy may lack some of them. While the enemy lives, nothing here moves it
 * beyond a slight downward velocity at start, changes currentState or starts AttackSound, which is
 * only registered. An attack trigger leads to HitByPlayer, which hands the shutdown to EnemyShared
 * and schedules Dispawn.
 */
#include "Scripts/EnemyManager.h"

#include "Scripts/AutoDestroy.h"
#include "Scripts/EnemyShared.h"
#include "Scripts/Wait.h"
#include "engine/anim/Animator.h"
#include "engine/core/Object.h"
#include "engine/log/Log.h"
#include "engine/nav/NavAgent.h"
#include "engine/physics/Body.h"
#include "engine/physics/Collider.h"
#include "engine/time/Random.h"

using engine::Object;
using engine::Vector3;

void EnemyManager::Fields(engine::FieldVisitor& v) {
    EnemyShared::ByteField(v, "health", health);
    EnemyShared::ByteField(v, "speed", speed);
    EnemyShared::ByteField(v, "jump", jump);
    EnemyShared::ByteField(v, "gravity", gravity);
    v.Field("groundCheckDistance", groundCheckDistance, engine::FieldLimits{0, 1000});
    v.Field("groundCheckLayers", groundCheckLayers);
    // Unlike Enemy, this class does not square the value at start, so it has to be entered
    // squared: 400 for a reach of 20 units.
    v.Field("range", range, engine::FieldLimits{0, 1e9});
    v.Field("Chasing", Chasing, engine::FieldLimits{0, 1e9});
    v.Field("deathSound", deathSound);
    v.Field("attackSound", attackSound);
    v.Field("deathFX", deathFX);
}

void EnemyManager::OnCreate() {
    RegisterMethod("Dispawn", [this] { Dispawn(); });
    RegisterRoutine("AttackSound", [this] { return AttackSound(); });
}

void EnemyManager::OnStart() {
    Object* self = GetObject();
    body = self->GetComponent<engine::Body>();
    target = Object::Find("Player");
    Object* model = self->Child(0);
    anim = model ? model->GetComponent<engine::Animator>() : nullptr;
    agent = self->GetComponent<engine::NavAgent>();
    if (!target) engine::Log::Warning("EnemyManager: '" + self->Name() + "' finds no object named Player");
    if (auto* a = agent.Get()) a->SetSpeed(speed);
    if (auto* b = body.Get()) b->SetVelocity(Vector3(0, -1, 0));
}

void EnemyManager::OnTriggerEnter(engine::Collider& other) {
    if (other.GetObject()->CompareTag("PlayerAttack")) HitByPlayer();
}

// The first hit kills, whatever health holds, and the dead flag turns later ones away. The object
// stays for one more second after that, then Dispawn leaves the effect and destroys it.
void EnemyManager::HitByPlayer() {
    if (dead) return;
    dead = true;
    SetAnimBool("dead", true);
    EnemyShared::Begin(GetObject(), target.Get(), body.Get(), deathSound);
    Invoke("Dispawn", 1.0f);
    SetEnabled(false);
}

void EnemyManager::Dispawn() { EnemyShared::Remove(GetObject(), deathFX); }

bool EnemyManager::GroundCheck() const {
    return EnemyShared::GroundBelow(GetObject(), groundCheckDistance, groundCheckLayers);
}

// Plays at once, then again after each random whole number of seconds. The loop has no exit, so it
// lasts until the routine is stopped from outside.
engine::Routine EnemyManager::AttackSound() {
    for (;;) {
        AutoDestroy::PlayAt(attackSound, Position(), 120, 180);
        co_await Wait::For(static_cast<float>(engine::Random::Range(2, 6)));
    }
}

Vector3 EnemyManager::Position() const { return GetTransform().Position(); }

Object* EnemyManager::Prey() const { return EnemyShared::Prey(target.Get()); }

// Without prey the distance to the result is zero, which would pass a nearness test, so ask Prey
// first where that matters.
Vector3 EnemyManager::TargetPosition() const {
    Object* bear = Prey();
    return bear ? bear->GetTransform().Position() : Position();
}

void EnemyManager::SetAnimBool(const char* name, bool value) {
    if (auto* a = anim.Get()) a->SetBool(name, value);
}
