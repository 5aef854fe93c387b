/*
 * Moves the enemy by writing its transform, handling one state per update. Idle lasts a single
 * pass: InitDetech turns it into Chasing or Roaming, Roaming switches to Chasing when flag()
 * holds, and a lost chase drops back to Idle. Species supply their pace through GetStyle and their
 * animator writes through the On hooks.
 */
#include "Scripts/DirectRoamEnemy.h"

#include <cmath>

#include "Scripts/EnemyShared.h"
#include "engine/core/Object.h"
#include "engine/math/MathUtil.h"
#include "engine/physics/Body.h"
#include "engine/time/Random.h"
#include "engine/time/Time.h"

using engine::Quaternion;
using engine::Vector3;

void DirectRoamEnemy::Fields(engine::FieldVisitor& v) {
    EnemyManager::Fields(v);
    v.Field("roamDelay", roamDelay, engine::FieldLimits{0, 1e6});
}

void DirectRoamEnemy::OnStart() {
    startPosition = Position();
    targetPosition = FindNewPosition();
    EnemyManager::OnStart();
}

void DirectRoamEnemy::OnUpdate() {
    // Only whether gravity is zero matters, not its size. This comes before the dead check, so a
    // dead enemy gets the velocity too.
    if (auto* b = body.Get()) b->SetVelocity(gravity != 0 ? Vector3(0, -10, 0) : Vector3());
    if (dead) {
        currentState = EnemyState::Dead;
        return;
    }
    switch (currentState) {
        case EnemyState::Chasing: ChasingPlayer(); break;
        case EnemyState::Roaming: Roaming(); break;
        case EnemyState::Idle: InitDetech(); break;
        default: break;
    }
}

bool DirectRoamEnemy::flag() const {
    if (!Prey()) return false;
    Vector3 bear = TargetPosition();
    // `range` is held against the squared distance: 100 means 10 units.
    return (Position() - bear).SqrMagnitude() < range && Position().y - 2 < bear.y;
}

Vector3 DirectRoamEnemy::FindNewPosition() const {
    float cx = 0, cy = 0;
    EnemyShared::InsideUnitCircle(cx, cy);
    // Only x and z vary, so roam points keep the start height.
    return startPosition + Vector3(5 * cx, 0, 5 * cy);
}

void DirectRoamEnemy::InitDetech() { currentState = flag() ? EnemyState::Chasing : EnemyState::Roaming; }

void DirectRoamEnemy::Roaming() {
    Style style = GetStyle();
    roamDelay = engine::Random::Range(style.minRoamDelay, style.maxRoamDelay);
    OnRoamFrame();
    engine::Transform& t = GetTransform();
    Vector3 pos = t.Position();
    if ((pos - targetPosition).SqrMagnitude() < 0.1f) {
        // The wait counts from lastRoamTime, so walking time is included. roamDelay is drawn anew
        // each frame: with 5 to 10, waits up to 5 seconds never pass and those over 10 always do.
        if (engine::Time::Now() - lastRoamTime > roamDelay) {
            targetPosition = FindNewPosition();
            lastRoamTime = engine::Time::Now();
        }
        OnRoamWalk(false);
    } else {
        OnRoamWalk(true);
    }
    EnemyShared::TurnAlong(t, targetPosition - pos);
    t.SetPosition(Vector3::MoveTowards(pos, targetPosition, speed * engine::Time::DeltaTime()));
    if (flag()) currentState = EnemyState::Chasing;
}

void DirectRoamEnemy::ChasingPlayer() {
    OnChaseFrame();
    Style style = GetStyle();
    engine::Transform& t = GetTransform();
    Vector3 pos = t.Position();
    Vector3 bear = TargetPosition();
    float a = std::atan2(bear.x - pos.x, bear.z - pos.z) * engine::math::Rad2Deg;
    // Five degrees a frame, whatever the frame time.
    Quaternion r = Quaternion::RotateTowards(t.Rotation(), Quaternion::Euler(0, a, 0), 5.0f);
    pos = Vector3::MoveTowards(pos, bear, style.chaseSpeedFactor * speed * engine::Time::DeltaTime());
    if (style.holdChaseHeight) pos.y = kChaseHeight;
    t.SetPositionAndRotation(pos, r);
    // Uses the position after the height is held: at -2 with the bear at 1, height alone adds 9 to
    // the squared distance.
    if ((pos - bear).SqrMagnitude() > Chasing || !Prey()) currentState = EnemyState::Idle;
}
