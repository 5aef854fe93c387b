#include "Scripts/MotionPlate.h"

#include "Scripts/PlayerController.h"
#include "Scripts/Wait.h"
#include "engine/core/Object.h"
#include "engine/math/Quaternion.h"
#include "engine/physics/Collider.h"
#include "engine/time/Time.h"
#include "engine/tween/Tween.h"

BW_REGISTER_COMPONENT(MotionPlate);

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

engine::Routine MotionPlate::Shuttle() {
    co_await Wait::For(timeDelay);
    for (;;) {
        to = GetTransform().Position() + Axis(direction) * distance;
        engine::Tween::Move(GetObject(), to, timeDelay * 0.5f).SetEase(engine::Ease::OutCubic);
        co_await Wait::For(timeDelay);
        engine::Tween::Move(GetObject(), lastPos, timeDelay * 0.5f).SetEase(engine::Ease::OutCubic);
        co_await Wait::For(timeDelay);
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
