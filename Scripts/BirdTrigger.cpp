/*
 * Animates a flock from parallel lists filled once from the child objects, where one index means
 * the same bird throughout. OnStart gives each animated bird an endless Idle routine; FlyAway
 * swaps it for a timed Fly routine. The first flight to finish destroys the whole object.
 */
#include "Scripts/BirdTrigger.h"

#include "Scripts/Wait.h"
#include "engine/core/Object.h"
#include "engine/log/Log.h"
#include "engine/time/Random.h"
#include "engine/time/Time.h"

BW_REGISTER_COMPONENT(BirdTrigger);

using engine::Object;
using engine::Vector3;

void BirdTrigger::OnCreate() {
    birdTransforms.clear();
    birdAnimations.clear();
    for (Object* child : GetObject()->Children()) {
        birdTransforms.emplace_back(child);
        auto* anim = child->GetComponent<engine::LegacyAnimation>();
        if (!anim) engine::Log::Warning("Missing Animation component on: " + child->Name());
        birdAnimations.emplace_back(anim);
    }
    // Sized to match the birds, so that the routines can index them without checks.
    runningCoroutines.assign(birdTransforms.size(), {});
    flightTimes.assign(birdTransforms.size(), 0);
}

void BirdTrigger::OnStart() {
    for (size_t i = 0; i < birdTransforms.size(); ++i)
        if (birdAnimations[i]) runningCoroutines[i] = StartRoutine(Idle(i));
}

void BirdTrigger::FlyAway() {
    for (size_t i = 0; i < birdTransforms.size(); ++i) {
        auto* anim = birdAnimations[i].Get();
        if (!anim || !birdTransforms[i]) continue;
        // Idle left running would play its hop over the flight. On a second call this stops the
        // earlier flight, which starts over with a new time.
        StopRoutine(runningCoroutines[i]);
        anim->Play("bird_fly");
        const float flightTime = engine::Random::Range(3.0f, 6.0f);
        const float speed = engine::Random::Range(6.0f, 8.0f);
        flightTimes[i] = flightTime;
        runningCoroutines[i] = StartRoutine(Fly(i, flightTime, speed));
    }
}

engine::Routine BirdTrigger::Idle(size_t bird) {
    for (;;) {
        // Looked up again after each wait, since the bird may have been destroyed meanwhile.
        Object* o = birdTransforms[bird].Get();
        auto* anim = birdAnimations[bird].Get();
        if (!o || !anim) co_return;
        anim->Play("bird_idle");
        co_await Wait::EndOfFrame();
        const float delay = engine::Random::Range(0.5f, 5.0f);
        if (Object* b = birdTransforms[bird].Get())
            b->GetTransform().SetRotation(engine::Quaternion::Euler(0, engine::Random::Range(0.0f, 360.0f), 0));
        // A random wait is never the same twice: awaited as a value, not
        // kept in Wait's tables.
        co_await engine::WaitSeconds(delay);
        if (auto* a = birdAnimations[bird].Get()) a->Play("bird_jump");
        co_await Wait::EndOfFrame();
        // The same delay serves twice: a draw of 2 waits two seconds before the hop and two after
        // it.
        co_await engine::WaitSeconds(delay);
    }
}

engine::Routine BirdTrigger::Fly(size_t bird, float flightTime, float speed) {
    float flown = 0;
    while (flown < flightTime) {
        if (Object* b = birdTransforms[bird].Get()) {
            engine::Transform& t = b->GetTransform();
            // Normalized so that speed is the true pace: an upright bird climbs at 45 degrees, and
            // 7 units a second gives about 4.9 up and 4.9 sideways.
            const Vector3 way = (t.Right() + Vector3::Up()).Normalized();
            t.SetPosition(t.Position() + way * (speed * engine::Time::DeltaTime()));
        }
        flown += engine::Time::DeltaTime();
        co_await engine::NextFrame();
    }
    // The first flight to end takes the whole flock with it.
    if (Object* b = birdTransforms[bird].Get()) Object::Destroy(b);
    Object::Destroy(GetObject());
}
