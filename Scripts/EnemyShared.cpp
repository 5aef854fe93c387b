/*
 * Helpers without state of their own, used by enemies for dying, sensing and turning. Death comes
 * in two steps: Begin silences and drops the enemy, and Remove, called after a delay the caller
 * picks, replaces it with the effect. In between the object still exists. Nothing here guards
 * against a second Begin, so callers keep their own dead flag.
 */
#include "Scripts/EnemyShared.h"

#include <algorithm>

#include "Scripts/AutoDestroy.h"
#include "Scripts/PlayerController.h"
#include "engine/core/Object.h"
#include "engine/nav/NavAgent.h"
#include "engine/physics/Body.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/time/Random.h"
#include "engine/time/Time.h"

using engine::Collider;
using engine::Object;
using engine::Vector3;

void EnemyShared::Begin(Object* enemy, Object* player, engine::Body* body, const engine::TemplateRef& deathSound) {
    AutoDestroy::PlayAt(deathSound, enemy->GetTransform().Position(), 90, 110);
    // This loop also switches off the enemy's own collider, so turning that one back on has to
    // come afterwards.
    for (Collider* c : enemy->GetComponentsInChildren<Collider>()) c->SetEnabled(false);
    if (auto* own = enemy->GetComponent<Collider>()) {
        own->SetEnabled(true);
        if (player)
            if (auto* bear = player->GetComponent<Collider>()) engine::PhysicsWorld::Get().IgnoreCollision(*own, *bear);
    }
    // A walking agent would keep writing the position and hold the body up
    // (and keep walking a corpse toward the bear); physics takes it back.
    if (auto* agent = enemy->GetComponent<engine::NavAgent>()) agent->SetEnabled(false);
    if (body) body->SetVelocity(Vector3(0, -20, 0));
}

void EnemyShared::Remove(Object* enemy, const engine::TemplateRef& deathFX) {
    AutoDestroy::Spawn(deathFX, enemy->GetTransform().Position());
    Object::Destroy(enemy);
}

// With a radius of 0.5 and a stopping distance of 0.2, the walk counts as over once 1 unit or less
// is left.
bool EnemyShared::AtRoamPoint(const engine::NavAgent* agent) {
    // A path still pending has an infinite way to go.
    return !agent || agent->RemainingDistance() <= std::max(agent->StoppingDistance(), 2 * agent->Radius());
}

void EnemyShared::ByteField(engine::FieldVisitor& v, const char* name, uint8_t& value) {
    int wide = value;
    v.Field(name, wide, engine::FieldLimits{0, 255});
    // The cast relies on the field limits: a value of 256 would wrap to 0.
    value = static_cast<uint8_t>(wide);
}

bool EnemyShared::GroundBelow(Object* enemy, float distance, int layers) {
    return engine::Physics::Raycast(enemy->GetTransform().Position(), Vector3::Down(), distance,
                                    static_cast<uint32_t>(layers), engine::QueryTriggers::Ignore);
}

// A player object without a PlayerController still counts as prey; only a set gameOver rules it
// out.
Object* EnemyShared::Prey(Object* player) {
    if (!player) return nullptr;
    auto* bear = player->GetComponent<PlayerController>();
    return bear && bear->gameOver ? nullptr : player;
}

// Draws from the enclosing square until a point falls inside the circle. About 79 percent of draws
// do, so the loop seldom runs more than a few times.
void EnemyShared::InsideUnitCircle(float& x, float& y) {
    do {
        x = engine::Random::Range(-1.0f, 1.0f);
        y = engine::Random::Range(-1.0f, 1.0f);
    } while (x * x + y * y > 1.0f);
}

void EnemyShared::TurnAlong(engine::Transform& t, engine::Vector3 heading) {
    heading.y = 0;
    // A zero heading has no direction to look along, so this test must come before LookRotation.
    // At 60 frames per second the turn below is at most 6 degrees a frame.
    if (heading.SqrMagnitude() <= 0.01f) return;
    t.SetRotation(engine::Quaternion::RotateTowards(t.Rotation(), engine::Quaternion::LookRotation(heading),
                                                    360.0f * engine::Time::DeltaTime()));
}
