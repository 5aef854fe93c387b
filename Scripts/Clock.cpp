/*
 * One endless routine, started with the component, reads the time and turns whichever hands are
 * set.
 */
#include "Scripts/Clock.h"

#include "Scripts/Wait.h"
#include "engine/core/Object.h"
#include "engine/platform/Platform.h"

BW_REGISTER_COMPONENT(Clock);

void Clock::Fields(engine::FieldVisitor& v) {
    v.Field("hour", hour);
    v.Field("minute", minute);
    v.Field("second", second);
}

engine::Quaternion Clock::HandRotation(float degrees) { return engine::Quaternion::Euler(0, 30, degrees); }

void Clock::OnStart() { StartRoutine(Tick()); }

engine::Routine Clock::Tick() {
    for (;;) {
        const engine::DateTime now = engine::Platform::Now();
        // Second 15 gives 90 degrees, a quarter of the dial.
        if (auto* s = second.Get()) s->GetTransform().SetRotation(HandRotation(6.0f * now.second));
        if (auto* m = minute.Get()) m->GetTransform().SetRotation(HandRotation(6.0f * now.minute));
        // Whole hours only: the hand jumps on the hour.
        if (auto* h = hour.Get()) h->GetTransform().SetRotation(HandRotation(30.0f * now.hour));
        // The time is read afresh on each pass, so late wake-ups don't add up.
        co_await Wait::For(1);
    }
}
