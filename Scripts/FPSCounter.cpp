#include "Scripts/FPSCounter.h"

#include "PelliorSDK/KeepFirstInstance.h"
#include "engine/core/Object.h"
#include "engine/core/Registry.h"
#include "engine/math/MathUtil.h"
#include "engine/math/TextUtil.h"
#include "engine/platform/Platform.h"
#include "engine/render/Overlay.h"
#include "engine/time/Time.h"

BW_REGISTER_COMPONENT(FPSCounter);

engine::Ref<FPSCounter> FPSCounter::instance;

void FPSCounter::OnCreate() {
    if (!KeepFirstInstance(instance, this)) return;
    engine::Time::SetTargetFrameRate(60);
    RegisterRoutine("CalculateFPS", [this] { return CalculateFPS(); });
    StartRoutine("CalculateFPS");
}

void FPSCounter::OnUpdate() {
    // Real time: the counter measures frames, whatever the time scale.
    deltaTime += (engine::Time::RealDeltaTime() - deltaTime) * 0.1f;
}

engine::Routine FPSCounter::CalculateFPS() {
    for (;;) {
        // A clock that reports no time would make the rate infinite.
        if (deltaTime <= 0) {
            co_await engine::WaitSeconds(0.25f);
            continue;
        }
        // The measured rate is taken whole first: a frame time that settles
        // a hair above 1/60 measures 59.99999, and half of a gap of one
        // frame is a half that would round back down for ever. A step that
        // rounds to no change lands on the rate itself.
        float measured = engine::math::Round(1.0f / deltaTime);
        float value = engine::math::Round(lastFps + (measured - lastFps) * 0.5f);
        if (value == lastFps) value = measured;
        fps = value;
        lastFps = value;
        co_await engine::WaitSeconds(0.25f);
    }
}

void FPSCounter::OnOverlay() {
    float width = static_cast<float>(engine::Platform::ScreenWidth());
    float height = static_cast<float>(engine::Platform::ScreenHeight());
    // The rate changes four times a second at most: written again only then.
    if (label_.empty() || labelFps_ != lastFps) {
        label_ = engine::TextUtil::FormatNumber(lastFps) + " FPS";
        labelFps_ = lastFps;
    }
    engine::Overlay::Label(engine::Rect(width - 100, height - 32, 100, 32), label_, 28);
}
