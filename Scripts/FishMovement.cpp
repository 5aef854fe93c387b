/*
 * Lets each child swim by itself around the place where it stood at creation. OnCreate fills two
 * lists that belong together by index, and OnStart starts one Swim routine per entry, which keeps
 * its target, speed and timer as locals. The routines hold only an index, so the lists must keep
 * their order and length while they run.
 */
#include "Scripts/FishMovement.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Object.h"
#include "engine/math/MathUtil.h"
#include "engine/time/Random.h"
#include "engine/time/Time.h"

BW_REGISTER_COMPONENT(FishMovement);

using engine::Object;
using engine::Quaternion;
using engine::Vector3;

void FishMovement::Fields(engine::FieldVisitor& v) {
    v.Field("roamRadius", roamRadius, {0, 1e4});
    v.Field("minSpeed", minSpeed, {0, 1e4});
    v.Field("maxSpeed", maxSpeed, {0, 1e4});
    v.Field("accel", accel, {0, 1e4});
    v.Field("rotSpeedDeg", rotSpeedDeg, {0, 1e5});
    v.Field("targetReachDist", targetReachDist, {0, 1e4});
    v.Field("retargetTime", retargetTime);
}

void FishMovement::OnCreate() {
    fish.clear();
    homePos.clear();
    for (Object* child : GetObject()->Children()) {
        fish.emplace_back(child);
        homePos.push_back(child->GetTransform().Position());
    }
}

void FishMovement::OnStart() {
    for (size_t i = 0; i < fish.size(); ++i) StartRoutine(Swim(i));
}

Vector3 FishMovement::PickNewTarget(size_t i) const {
    Object* f = i < fish.size() ? fish[i].Get() : nullptr;
    if (!f) return {};
    const Vector3 home = homePos[i];
    const Vector3 current = f->GetTransform().Position();
    // Uniform over the disc: the radius grows with the square root.
    const float angle = engine::Random::Range(0.0f, 2.0f * 3.14159265f);
    // A random value of 0.25 gives half the radius, so a quarter of the targets lands in the inner
    // quarter of the area.
    const float r = roamRadius * std::sqrt(engine::Random::Value());
    // The height goes only a fifth of the way home per target: a fish 5 units too high aims 4
    // units too high next.
    return {home.x + std::cos(angle) * r, current.y + (home.y - current.y) * 0.2f, home.z + std::sin(angle) * r};
}

engine::Routine FishMovement::Swim(size_t i) {
    // Random, so awaited as a value rather than kept in Wait's tables.
    co_await engine::WaitSeconds(engine::Random::Range(0.0f, 0.5f));
    Vector3 target = PickNewTarget(i);
    float desired = engine::Random::Range(minSpeed, maxSpeed);
    float speed = desired;
    float timer = engine::Random::Range(retargetTime.x, retargetTime.y);
    for (;;) {
        Object* f = fish[i].Get();
        // The fish is looked up anew each frame, and its routine ends once the fish is gone.
        if (!f) co_return;
        engine::Transform& t = f->GetTransform();
        const float dt = engine::Time::DeltaTime();
        timer -= dt;
        // The timer also covers a fish that circles its target because it cannot turn tightly
        // enough to reach it.
        if (Vector3::Distance(t.Position(), target) <= targetReachDist || timer <= 0) {
            target = PickNewTarget(i);
            desired = engine::Random::Range(minSpeed, maxSpeed);
            timer = engine::Random::Range(retargetTime.x, retargetTime.y);
        }
        const Vector3 toTarget = target - t.Position();
        // Closer than 0.01 units there is no dependable direction left, so the fish keeps its
        // heading.
        const Vector3 dir = toTarget.SqrMagnitude() > 0.0001f ? toTarget.Normalized() : t.Forward();
        t.SetRotation(Quaternion::RotateTowards(t.Rotation(), Quaternion::LookRotation(dir), rotSpeedDeg * dt));
        // The clamp stops the speed at the desired value: from 1.95 toward 2 with a step of 0.1 it
        // becomes 2, not 2.05.
        if (speed < desired) speed = std::min(desired, speed + accel * dt);
        else speed = std::max(desired, speed - accel * dt);
        // Movement follows the nose, not the target, so the limited turn rate bends the path into
        // an arc.
        t.SetPosition(t.Position() + t.Forward() * (speed * dt));
        co_await engine::NextFrame();
    }
}
