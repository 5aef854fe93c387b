/*
 * Counts down in a label whenever the component is enabled and keeps the close button hidden until
 * the count ends.
 */
#include "PelliorSDK/Native/CountdownTimer.h"

#include <cmath>
#include <string>

#include "engine/core/Object.h"
#include "engine/core/Registry.h"
#include "engine/log/Log.h"
#include "engine/ui/Graphics.h"

BW_REGISTER_COMPONENT(CountdownTimer);

void CountdownTimer::Fields(engine::FieldVisitor& v) {
    v.Field("countdownTime", countdownTime, {0, 3600});
    v.Field("countdownText", countdownText);
    v.Field("btnClose", btnClose);
}

void CountdownTimer::OnEnable() {
    // A re-enable without the object going inactive would otherwise leave
    // two countdowns writing one label.
    StopRoutine(running_);
    running_ = StartRoutine(Countdown());
}

engine::Routine CountdownTimer::Countdown() {
    if (engine::Object* b = btnClose.Get()) b->SetActive(false);
    currentTime = countdownTime;
    // A countdownTime of 0 skips the loop, so the close button appears at once.
    while (currentTime > 0) {
        if (engine::Text* t = countdownText.Get()) {
            t->GetObject()->SetActive(true);
            // Rounding up keeps the label from showing 0 while waiting: 2.5 reads as 3, 2, 1 and
            // takes three full waits.
            t->text = "Skip Ad in " + std::to_string(static_cast<int>(std::ceil(currentTime)));
        }
        // Real seconds keep the count running even when game time is paused.
        co_await engine::WaitRealSeconds(1);
        currentTime -= 1;
    }
    if (engine::Text* t = countdownText.Get()) t->text = "0";
    engine::Log::Info("Countdown Finished!");
    if (engine::Text* t = countdownText.Get()) t->GetObject()->SetActive(false);
    if (engine::Object* b = btnClose.Get()) b->SetActive(true);
}
