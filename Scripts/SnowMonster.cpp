#include "Scripts/SnowMonster.h"

#include <cmath>

#include "Scripts/EnemyShared.h"
#include "Scripts/Wait.h"
#include "engine/anim/LegacyAnimation.h"
#include "engine/core/Object.h"
#include "engine/math/MathUtil.h"
#include "engine/physics/Body.h"
#include "engine/physics/Physics.h"
#include "engine/time/Time.h"
#include "engine/tween/Tween.h"

BW_REGISTER_COMPONENT(SnowMonster);

using engine::Quaternion;
using engine::Vector3;

namespace {
// The physics layer "Default".
constexpr uint32_t kDefaultLayerMask = 1u << 0;
// Centre to centre, the monster's half width and the bear's radius apart.
constexpr float kBesideBear = 1.2f;
}  // namespace

void SnowMonster::OnStart() { EnemyManager::OnStart(); }

void SnowMonster::OnUpdate() {
    if (auto* b = body.Get()) b->SetVelocity(gravity != 0 ? Vector3(0, -10, 0) : Vector3());
    if (dead) {
        currentState = EnemyState::Dead;
        return;
    }
    switch (currentState) {
        // One more lunge every frame the state lasts; the first to end
        // returns the monster to Idle.
        case EnemyState::Attacking: StartRoutine(animation()); break;
        case EnemyState::Chasing: ChasingPlayer(); break;
        case EnemyState::Idle: InitDetech(); break;
        default: break;
    }
}

bool SnowMonster::PlayerCheckMonsterLand() const {
    return Prey() && engine::Physics::Raycast(TargetPosition(), Vector3::Down(), 1.0f, kDefaultLayerMask);
}

bool SnowMonster::flag() const {
    if (!Prey()) return false;
    Vector3 bear = TargetPosition();
    return (Position() - bear).SqrMagnitude() < range && Position().y < bear.y && PlayerCheckMonsterLand();
}

void SnowMonster::InitDetech() {
    if (flag()) currentState = EnemyState::Chasing;
}

void SnowMonster::ChasingPlayer() {
    engine::Transform& t = GetTransform();
    Vector3 bear = TargetPosition();
    // It faces where it goes: its lunge leaps along its facing, turned only
    // a few degrees toward the bear, and would carry a monster that closed
    // in sideways or backwards past the bear or away from it.
    EnemyShared::TurnAlong(t, bear - t.Position());
    t.SetPosition(Vector3::MoveTowards(t.Position(), Vector3(bear.x, 0, bear.z), speed * engine::Time::DeltaTime()));
    bool close = (t.Position() - bear).SqrMagnitude() <= range / 30.0f;
    currentState = close ? EnemyState::Attacking : EnemyState::Idle;
}

void SnowMonster::AttackPlayer() { StartRoutine(animation()); }

engine::Routine SnowMonster::animation() {
    engine::Transform& t = GetTransform();
    Vector3 pos = t.Position();
    Vector3 bear = TargetPosition();
    float a = std::atan2(bear.x - pos.x, bear.z - pos.z) * engine::math::Rad2Deg;
    Quaternion r = Quaternion::RotateTowards(t.Rotation(), Quaternion::Euler(0, a, 0), 5.0f);
    Vector3 d = r * Vector3(0, jump, speed);
    t.SetRotation(r);
    engine::Object* model = GetObject()->Child(0);
    engine::Ref<engine::LegacyAnimation> clip = model ? model->GetComponent<engine::LegacyAnimation>() : nullptr;
    if (clip) {
        clip->SetEnabled(true);
        clip->Play("snow_monster");
    }
    co_await Wait::For(0.5f);
    if (auto* c = clip.Get()) c->speed = 0;
    if (auto* b = body.Get()) b->SetVelocity(d);
    co_await Wait::For(0.3f);
    if (auto* b = body.Get()) b->SetVelocity(Vector3());
    if (auto* c = clip.Get()) c->speed = 1;
    // The body has no gravity: the lunge would leave the monster in the air,
    // or on the bear's head, where it never sees the bear again. It settles
    // back to the height it lunged from, beside the bear.
    Vector3 land = t.Position();
    if (Prey()) {
        Vector3 off = TargetPosition() - land;
        off.y = 0;
        const float gap = off.Magnitude();
        if (gap < kBesideBear) land -= (gap > 1e-4f ? off / gap : t.Forward()) * (kBesideBear - gap);
    }
    land.y = pos.y;
    engine::Tween::Move(GetObject(), land, 0.2f);
    co_await Wait::For(0.2f);
    currentState = EnemyState::Idle;
}
