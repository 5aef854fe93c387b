/*
 * Runs the boss fight through a few flags. A player touching the trigger sets entered and
 * isInCinmeratic, the first update with no cinematic running calls StartBoss, and activated then
 * opens the chase and the attacks. OnUpdate works out dir and the attack countdown, OnPhysicsStep
 * turns dir into velocity, and Attack holds canAttack false while it plays, which stops both the
 * movement and the countdown. A block hit that counts cancels the running attack and, if hp was 1,
 * ends the fight.
 */
#include "Scripts/GuardianBoss.h"

#include "Scripts/ArenaLayout.h"
#include "Scripts/BallPhysics.h"
#include "Scripts/CameraController.h"
#include "Scripts/CinematicManager.h"
#include "Scripts/PlayerController.h"
#include "engine/anim/Animator.h"
#include "engine/anim/LegacyAnimation.h"
#include "engine/core/Object.h"
#include "engine/log/Log.h"
#include "engine/physics/Body.h"
#include "engine/physics/Collider.h"
#include "engine/pool/ObjectPool.h"
#include "engine/render/Camera.h"
#include "engine/render/Effects.h"
#include "engine/time/Time.h"

BW_REGISTER_COMPONENT(GuardianBoss);

using engine::Object;
using engine::Quaternion;
using engine::Vector3;

namespace {

// How long a knock from the bear carries the block: time enough to roll
// across the arena.
constexpr float kKnockCarries = 4;

// Where the bear lands when the guardian wakes, in the arena's layout.
constexpr Vector3 kArenaDrop{-150, -79, -230};

// Null when there is no main camera or it carries no CameraController, so callers test the result.
CameraController* MainCameraController() {
    engine::Camera* cam = engine::Camera::Main();
    return cam ? cam->GetObject()->GetComponent<CameraController>() : nullptr;
}

// A missing manager counts as not running, which lets the fight start when nothing can play the
// intro.
bool CinematicRunning() {
    CinematicManager* m = CinematicManager::instance.Get();
    return m && m->isRunning;
}

// The length test avoids a division by zero when two points coincide; the zero vector that results
// must not be turned into a rotation.
Vector3 UnitOrZero(const Vector3& v) {
    float len = v.Magnitude();
    return len > 0.00001f ? v / len : Vector3();
}

}  // namespace

void GuardianBoss::Fields(engine::FieldVisitor& v) {
    v.Field("boss", boss);
    v.Field("particleSpawnBoss", particleSpawnBoss);
    v.Field("tomb", tomb);
    v.Field("bossText", bossText);
    v.Field("rotationSpeed", rotationSpeed);
    v.Field("meleeRange", meleeRange, {0, 100000});
    v.Field("aoeRange", aoeRange, {0, 100000});
    v.Field("spawnShockwavePos", spawnShockwavePos);
    v.Field("startCinematics", startCinematics);
    v.Field("deathCinematic", deathCinematic);
    v.Field("speed", speed);
    v.Field("delayAttack", delayAttack, {0, 3600});
    v.Field("shockWave", shockWave);
    v.Field("key", key);
    v.Field("brigde", brigde);
    v.Field("activated", activated);
    v.Field("layout", layout);
}

engine::CapsuleCollider* GuardianBoss::Capsule() const { return GetObject()->GetComponent<engine::CapsuleCollider>(); }

void GuardianBoss::OnCreate() {
    // The capsule stays off until the fight, so nothing bumps the sleeping tomb.
    if (auto* capsule = Capsule()) capsule->SetEnabled(false);
    player = Object::Find("Player");
    rb = GetObject()->GetComponent<engine::Body>();
    if (Object* model = GetObject()->Child(0)) anim = model->GetComponent<engine::Animator>();
    // The first attack comes a full delayAttack into the fight, since the countdown runs only once
    // the guardian is active.
    timeBtwAttack = delayAttack;
    ArenaLayout::PlaceShots(layout, startCinematics);
    ArenaLayout::PlaceShots(layout, deathCinematic);
}

void GuardianBoss::OnTriggerEnter(engine::Collider& other) {
    if (activated || entered || !other.GetObject()->CompareTag("Player")) return;
    entered = true;
    isInCinmeratic = true;
    if (Object* t = tomb.Get()) t->SetActive(false);
    if (Object* b = boss.Get()) b->SetActive(true);
    if (auto* a = anim.Get()) a->SetBool("activated", true);
    if (Object* entry = GetObject()->FindChild("Enable Trigger")) entry->SetActive(false);

    if (Object* bear = player.Get()) {
        // Measured before the teleport below, which would change the offset. Height is dropped
        // first: a bear at (3, 1, 4) from the guardian gives h (0.6, 0, 0.8) and a dash of (6, 10,
        // 8), outward and up.
        Vector3 offset = bear->GetTransform().Position() - GetTransform().Position();
        Vector3 h = UnitOrZero({offset.x, 0, offset.z});
        if (auto* pc = bear->GetComponent<PlayerController>()) pc->SetDash({10 * h.x, 10, 10 * h.z});
        bear->GetTransform().SetPositionAndRotation(ArenaLayout::Point(layout, kArenaDrop),
                                                   ArenaLayout::Rotation(layout, Quaternion::Euler(0, 180, 0)));
    }
    if (auto* burst = particleSpawnBoss.Get()) {
        burst->GetObject()->SetActive(true);
        burst->Play();
    }
    if (auto* title = bossText.Get()) {
        title->GetObject()->SetActive(true);
        title->Play();
    }
    if (CinematicManager* m = CinematicManager::instance.Get())
        m->StartCinematicQueue(startCinematics);
    else
        engine::Log::Warning("GuardianBoss " + GetObject()->Path() + ": no cinematic manager; the fight starts at once");
}

void GuardianBoss::OnUpdate() {
    // StartBoss sets activated, so this same update goes on to turn toward the bear.
    if (isInCinmeratic && !CinematicRunning()) StartBoss();
    if (!activated || CinematicRunning()) return;

    if (Object* bear = player.Get()) dir = UnitOrZero(bear->GetTransform().Position() - GetTransform().Position());
    // A zero dir gives no facing, so the rotation is left alone. If the player is gone, dir keeps
    // its last value.
    if (dir.SqrMagnitude() > 0.001f) {
        engine::Transform& t = GetTransform();
        // Turns by a share of the remaining angle, fast at first and then easing: rotationSpeed 5
        // at a 0.02 s frame covers a tenth of it.
        t.SetRotation(Quaternion::Slerp(t.Rotation(), Quaternion::LookRotation(dir),
                                        rotationSpeed * engine::Time::DeltaTime()));
    }
    if (canAttack) {
        if (timeBtwAttack <= 0)
            StartRoutine(Attack());
        else
            timeBtwAttack -= engine::Time::DeltaTime();
    }
}

void GuardianBoss::StartBoss() {
    isInCinmeratic = false;
    if (auto* capsule = Capsule()) capsule->SetEnabled(true);
    if (CameraController* cam = MainCameraController()) {
        cam->mode = CameraController::CameraMode::Focus;
        cam->focusTarget = GetObject();
        // Cut from the wake's last shot straight to the fight's view: eased
        // from wherever the orbit stood, it sweeps through the bear.
        cam->PlaceAtFocus();
    }
    activated = true;
    canAttack = true;
}

void GuardianBoss::OnPhysicsStep() {
    if (!activated) return;
    // Replaces the whole velocity at each step, its vertical part included, and stands the
    // guardian still during an attack. Speed 10 with a 0.02 s step gives a velocity of length 0.2.
    if (auto* body = rb.Get())
        body->SetVelocity(canAttack ? dir * speed * engine::Time::FixedStep() : Vector3());
}

// Straight-line distance, height included, with the limit itself counting as in range. No player
// means out of range, so Attack then picks the slam.
bool GuardianBoss::InRange() const {
    Object* bear = player.Get();
    if (!bear) return false;
    return Vector3::Distance(bear->GetTransform().Position(), GetTransform().Position()) <= meleeRange;
}

// A strike takes 3 s (2 + 1) and a slam 4.5 s (3 + 1.5). The delay is counted only afterwards, so
// with delayAttack 2 strikes begin about 5 s apart.
engine::Routine GuardianBoss::Attack() {
    canAttack = false;
    // Decided once, at the start: a bear that runs off during the swing does not change the
    // attack.
    if (InRange()) {
        engine::Log::Info("Melee Attack");
        if (auto* a = anim.Get()) a->SetInt("attack", 2);
        co_await engine::WaitSeconds(2);
        if (auto* a = anim.Get()) a->SetInt("attack", 0);
        co_await engine::WaitSeconds(1);
    } else {
        engine::Log::Info("AoE");
        if (auto* a = anim.Get()) a->SetInt("attack", 1);
        co_await engine::WaitSeconds(3);
        // Camera, animator and spawn point are looked up after the wait, not held across it,
        // because they may go away in those 3 s.
        if (CameraController* cam = MainCameraController()) cam->ShakeScreen(3);
        if (auto* a = anim.Get()) a->SetInt("attack", 0);
        Object* at = spawnShockwavePos.Get();
        Vector3 where = at ? at->GetTransform().Position() : GetTransform().Position();
        if (shockWave)
            shockwaveGO = engine::ObjectPool::SpawnAt(shockWave, where, Quaternion::Identity());
        else
            engine::Log::Warning("GuardianBoss " + GetObject()->Path() + ": no shockwave template");
        co_await engine::WaitSeconds(1.5f);
    }
    canAttack = true;
    timeBtwAttack = delayAttack;
}

void GuardianBoss::OnCollisionEnter(const engine::Collision& collision) {
    if (!collision.object || collision.object->Name() != "block") return;
    // The guardian creeps at the bear and would walk into a block lying in
    // its way: a rolling block counts only while the bear's knock still
    // carries it.
    if (auto* ball = collision.object->GetComponent<BallPhysics>(); ball && !ball->KnockedWithin(kKnockCarries))
        return;
    // Only the hit that takes hp from 1 to 0 runs the ending; later hits find 0 or less and
    // return.
    int before = hp;
    hp -= 1;
    // Ends an attack caught in one of its waits, which could otherwise still shake the camera and
    // spawn a ring after the guardian's death.
    StopAllRoutines();
    if (before != 1) return;

    engine::Log::Info("Boss beaten: guardian");
    if (Object* b = boss.Get()) b->SetActive(false);
    if (auto* burst = particleSpawnBoss.Get()) {
        burst->GetTransform().SetPosition(GetTransform().Position());
        burst->Play();
    }
    if (auto* capsule = Capsule()) capsule->SetEnabled(false);
    if (CinematicManager* m = CinematicManager::instance.Get()) m->StartCinematicQueue(deathCinematic);
    activated = false;
    // With activated false, OnPhysicsStep no longer sets the velocity, so the body is made
    // kinematic to keep the last one from carrying it on.
    if (auto* body = rb.Get()) body->SetKinematic(true);
    if (Object* bridge = brigde.Get()) bridge->SetActive(true);
    if (Object* ring = shockwaveGO.Get()) engine::ObjectPool::Recycle(ring);
    if (Object* bear = player.Get())
        if (auto* pc = bear->GetComponent<PlayerController>()) pc->StopVelocity();
}
