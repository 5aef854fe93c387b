/*
 * Moves the engine's clock on and gives out its readings through static accessors. Advance turns
 * frameTime into a scaled and an unscaled clock, and adds the scaled part to the accumulator.
 */
#include "engine/time/Time.h"

#include "engine/core/Engine.h"
#include "engine/log/Log.h"

namespace engine {

void Clock::Advance() {
    ++frameCount;
    realDeltaTime = frameTime;
    // A frame of 0.02 at scale 0.5 moves time and the accumulator by 0.01, but realTime by 0.02.
    deltaTime = frameTime * timeScale;
    time += deltaTime;
    realTime += realDeltaTime;
    accumulator += deltaTime;
}

namespace {
Clock& C() { return Engine::Get().GetClock(); }
}  // namespace

float Time::RealDeltaTime() { return C().realDeltaTime; }
float Time::FixedStep() { return C().fixedStep; }
void Time::SetFixedStep(float step) {
    // Written as a negation so that NaN, which fails such comparisons, is refused too.
    if (!(step > 0.0001f) || step > 1.0f) {
        Log::Error("Fixed step " + std::to_string(step) + " refused");
        return;
    }
    C().fixedStep = step;
}
float Time::TimeScale() { return C().timeScale; }
void Time::SetTimeScale(float scale) {
    if (!(scale >= 0) || scale > 100) {
        Log::Error("Time scale " + std::to_string(scale) + " refused");
        return;
    }
    C().timeScale = scale;
}
// Inside a physics step, callers see the step's own time instead of the frame's.
float Time::Now() { return static_cast<float>(C().inPhysicsStep ? C().fixedTime : C().time); }
double Time::NowPrecise() { return C().time; }
float Time::RealNow() { return static_cast<float>(C().realTime); }
double Time::RealNowPrecise() { return C().realTime; }
float Time::FixedNow() { return static_cast<float>(C().fixedTime); }
float Time::SinceSceneLoad() { return static_cast<float>(C().time - C().sceneLoadTime); }
uint64_t Time::FrameCount() { return C().frameCount; }
int Time::TargetFrameRate() { return C().targetFrameRate; }
void Time::SetTargetFrameRate(int fps) { C().targetFrameRate = fps; }
int Time::VSyncCount() { return C().vSyncCount; }
void Time::SetVSyncCount(int count) { C().vSyncCount = count; }

}  // namespace engine
