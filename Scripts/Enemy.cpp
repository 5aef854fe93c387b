/*
 * Drives an enemy by setting its body's velocity every frame until it dies. OnStart finds the
 * body, the player and the animator on the first child; OnUpdate then decides whether the bear is
 * near enough and either steers toward it or rests. Two flags carry state between frames:
 * lastActive makes the animator and the sound routine switch only when the decision changes, and
 * dead lets the death sequence run once.
 */
#include "Scripts/Enemy.h"

#include <cmath>

#include "PelliorSDK/FirebaseManager.h"
#include "Scripts/AutoDestroy.h"
#include "Scripts/EnemyShared.h"
#include "Scripts/Wait.h"
#include "engine/anim/Animator.h"
#include "engine/core/Object.h"
#include "engine/log/Log.h"
#include "engine/math/MathUtil.h"
#include "engine/physics/Body.h"
#include "engine/physics/Collider.h"
#include "engine/time/Random.h"
#include "engine/time/Time.h"

BW_REGISTER_COMPONENT(Enemy);

using engine::Object;
using engine::Quaternion;
using engine::Vector3;

void Enemy::Fields(engine::FieldVisitor& v) {
    v.Field("movementType", movementType);
    EnemyShared::ByteField(v, "speed", speed);
    EnemyShared::ByteField(v, "jump", jump);
    EnemyShared::ByteField(v, "gravity", gravity);
    v.Field("groundCheckDistance", groundCheckDistance, engine::FieldLimits{0, 1000});
    v.Field("groundCheckLayers", groundCheckLayers);
    v.Field("range", range, engine::FieldLimits{0, 1e6});
    v.Field("deathSound", deathSound);
    v.Field("attackSound", attackSound);
    v.Field("deathFX", deathFX);
    v.Field("deathAnimationTime", deathAnimationTime, engine::FieldLimits{0, 1e6});
}

void Enemy::OnCreate() {
    RegisterMethod("Dispawn", [this] { Dispawn(); });
    RegisterRoutine("AttackSound", [this] { return AttackSound(); });
}

void Enemy::OnStart() {
    Object* self = GetObject();
    body = self->GetComponent<engine::Body>();
    target = Object::Find("Player");
    if (!target) engine::Log::Warning("Enemy: '" + self->Name() + "' finds no object named Player");
    // OnUpdate compares this with a squared distance, so 20 becomes 400 here. It must happen only
    // once, as a second pass would make it 160000.
    range = range * range;
    Object* model = self->Child(0);
    anim = model ? model->GetComponent<engine::Animator>() : nullptr;
    if (auto* b = body.Get()) b->SetVelocity(Vector3(0, -1, 0));
}

void Enemy::OnUpdate() {
    if (dead) return;
    engine::Transform& t = GetTransform();
    Vector3 pos = t.Position();
    Object* bear = EnemyShared::Prey(target.Get());
    Vector3 bearPos = bear ? bear->GetTransform().Position() : pos;
    // With a jump of 10, a bear less than 12 units below still wakes the enemy. Above it, only the
    // range sets a limit.
    bool active = bear && (pos - bearPos).SqrMagnitude() < range && bearPos.y > pos.y - 2 - jump;
    engine::Body* b = body.Get();
    if (active) {
        GroundCheck();
        if (!lastActive) {
            if (auto* a = anim.Get()) a->SetBool("active", true);
            StartRoutine("AttackSound");
        }
        // Ground contact overwrites the vertical speed, so no fall speed piles up while standing.
        // In the air a hop of 10 under gravity 25 reaches its top after 0.4 seconds.
        if (isGrounded)
            yVelocity = movementType == MovementType::Jump ? static_cast<float>(jump) : 0.0f;
        else
            yVelocity -= gravity * engine::Time::DeltaTime();
        // With x before z, a bear straight along +z gives 0 degrees and one along +x gives 90,
        // which matches the +z run direction used for the velocity below.
        float a = std::atan2(bearPos.x - pos.x, bearPos.z - pos.z) * engine::math::Rad2Deg;
        // Five degrees a frame, whatever the frame time.
        Quaternion r = Quaternion::RotateTowards(t.Rotation(), Quaternion::Euler(0, a, 0), 5.0f);
        // The run follows the limited facing, not the line to the bear, so the enemy swings round
        // in a curve.
        dir = r * Vector3(0, yVelocity, speed);
        t.SetRotation(r);
        if (b) b->SetVelocity(dir);
        lastActive = true;
        return;
    }
    if (lastActive) {
        if (auto* a = anim.Get()) a->SetBool("active", false);
        StopRoutine("AttackSound");
    }
    // Rest replaces the whole velocity: an enemy with gravity sinks at 10 units per second, and
    // one with zero gravity hangs where it is.
    if (b) b->SetVelocity(gravity != 0 ? Vector3(0, -10, 0) : Vector3());
    lastActive = false;
}

void Enemy::GroundCheck() { isGrounded = EnemyShared::GroundBelow(GetObject(), groundCheckDistance, groundCheckLayers); }

engine::Routine Enemy::AttackSound() {
    for (;;) {
        AutoDestroy::PlayAt(attackSound, GetTransform().Position(), 120, 180);
        co_await Wait::For(static_cast<float>(engine::Random::Range(2, 6)));
    }
}

void Enemy::OnTriggerEnter(engine::Collider& other) {
    if (!other.GetObject()->CompareTag("Swim")) return;
    HitByPlayer();
    if (auto* analytics = FirebaseManager::Instance()) analytics->LogEvent("object_hit", {{"object_name", "enemy"}});
}

void Enemy::HitByPlayer() {
    if (dead) return;
    dead = true;
    if (auto* a = anim.Get()) a->SetBool("dead", true);
    EnemyShared::Begin(GetObject(), target.Get(), body.Get(), deathSound);
    Invoke("Dispawn", deathAnimationTime);
    SetEnabled(false);
}

void Enemy::Dispawn() { EnemyShared::Remove(GetObject(), deathFX); }
