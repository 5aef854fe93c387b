#include "Scripts/MotionPlate.h"

#include <algorithm>

#include "Scripts/PlayerController.h"
#include "Scripts/Wait.h"
#include "engine/core/Object.h"
#include "engine/math/Quaternion.h"
#include "engine/physics/Collider.h"
#include "engine/time/Time.h"
#include "engine/tween/Tween.h"

BW_REGISTER_COMPONENT(MotionPlate);

namespace {
// A bear that only grazes the plate's swept box is not in its way.
constexpr float kClearance = 0.02f;
}  // namespace

void MotionPlate::Fields(engine::FieldVisitor& v) {
    v.Field("motion", motion);
    v.Field("direction", direction);
    v.Field("timeDelay", timeDelay, {0, 1e6});
    v.Field("distance", distance);
    v.Field("euler", euler);
}

engine::Vector3 MotionPlate::Axis(TypeDirection d) {
    switch (d) {
        case TypeDirection::LEFT: return {-1, 0, 0};
        case TypeDirection::RIGHT: return {1, 0, 0};
        case TypeDirection::FORWARD: return {0, 0, 1};
        case TypeDirection::BACKWARD: return {0, 0, -1};
        case TypeDirection::UP: return {0, 1, 0};
        case TypeDirection::DOWN: return {0, -1, 0};
    }
    return {};
}

void MotionPlate::OnStart() {
    if (motion == TypeMotion::Move) {
        lastPos = GetTransform().Position();
        StartRoutine(Shuttle());
    } else if (motion == TypeMotion::Rotate) {
        StartRoutine(QuarterTurns());
    }
}

bool MotionPlate::BearInTheWay(const engine::Vector3& target) const {
    // The bear riding the plate moves with it; one standing in the plate's
    // way (under it as it comes down) would be pushed through the ground.
    engine::Object* bear = engine::Object::Find("Player");
    if (!bear || bear->Parent() == GetObject()) return false;
    auto* box = GetObject()->GetComponent<engine::BoxCollider>();
    auto* capsule = bear->GetComponent<engine::CapsuleCollider>();
    if (!box || !capsule) return false;
    const engine::Vector3 half = box->size * 0.5f;
    const engine::Vector3 from = GetTransform().Position() + box->center, to = target + box->center;
    const engine::Vector3 c = bear->GetTransform().Position() + capsule->center;
    const engine::Vector3 reach{capsule->radius, capsule->height * 0.5f, capsule->radius};
    for (int axis = 0; axis < 3; ++axis) {
        const float lo = std::min(from[axis], to[axis]) - half[axis], hi = std::max(from[axis], to[axis]) + half[axis];
        if (c[axis] + reach[axis] <= lo + kClearance || c[axis] - reach[axis] >= hi - kClearance) return false;
    }
    return true;
}

engine::Routine MotionPlate::Shuttle() {
    co_await Wait::For(timeDelay);
    for (;;) {
        to = GetTransform().Position() + Axis(direction) * distance;
        // Out and back in this one routine: a routine per leg would be made
        // (and its frame allocated) afresh every few seconds.
        for (const engine::Vector3 target : {to, lastPos}) {
            // A leg moves for half the delay and rests for the other half;
            // time held up by the bear in the way is added to it.
            const float moving = timeDelay * 0.5f;
            double end = engine::Time::NowPrecise() + timeDelay;
            double movedUntil = engine::Time::NowPrecise() + moving;
            engine::TweenHandle tween = engine::Tween::Move(GetObject(), target, moving).SetEase(engine::Ease::OutCubic);
            while (engine::Time::NowPrecise() < end) {
                if (tween.IsActive() && BearInTheWay(target)) {
                    tween.Kill();
                    const double heldAt = engine::Time::NowPrecise();
                    while (BearInTheWay(target)) co_await engine::NextFrame();
                    const double held = engine::Time::NowPrecise() - heldAt;
                    end += held;
                    movedUntil += held;
                    tween = engine::Tween::Move(GetObject(), target,
                                                static_cast<float>(std::max(0.05, movedUntil - engine::Time::NowPrecise())))
                                .SetEase(engine::Ease::OutCubic);
                }
                co_await engine::NextFrame();
            }
        }
    }
}

engine::Routine MotionPlate::QuarterTurns() {
    engine::Transform& t = GetTransform();
    for (;;) {
        const float yaw = euler + (direction == TypeDirection::RIGHT ? 90.0f : -90.0f);
        const engine::Quaternion target = engine::Quaternion::Euler(0, yaw, 0);
        while (engine::Quaternion::Angle(t.Rotation(), target) > 0.1f) {
            t.SetRotation(engine::Quaternion::RotateTowards(t.Rotation(), target, 20 * engine::Time::DeltaTime()));
            co_await engine::NextFrame();
        }
        t.SetRotation(target);
        euler = yaw;
        co_await Wait::For(timeDelay);
    }
}

void MotionPlate::OnTriggerStay(engine::Collider& other) {
    engine::Object* o = other.GetObject();
    if (!o->CompareTag("Player")) return;
    if (o->Parent() != GetObject()) o->SetParent(GetObject(), true);
    if (auto* player = o->GetComponent<PlayerController>()) player->StopVelocity();
}

void MotionPlate::OnTriggerExit(engine::Collider& other) {
    engine::Object* o = other.GetObject();
    // Only its own rider: the bear may already stand on the next carrier.
    if (o->CompareTag("Player") && o->Parent() == GetObject()) o->SetParent(nullptr, true);
}
