#pragma once
// The clocks. Scaled time advances by the frame time times the time scale;
// real time ignores the scale. Inside a physics step the frame time reads as
// the fixed step. Game code reads time here, never from the wall clock.
#include <cstdint>

namespace engine {

class Clock {
public:
    float frameTime = 1.0f / 60.0f;   // the headless frame length (real)
    float timeScale = 1;
    float fixedStep = 0.02f;
    int maxStepsPerFrame = 8;

    double time = 0;           // scaled, since start
    double realTime = 0;       // since start
    double fixedTime = 0;      // scaled time of the last physics step
    double sceneLoadTime = 0;  // scaled time when the active scene loaded
    float deltaTime = 0;       // this frame, scaled
    float realDeltaTime = 0;   // this frame, unscaled
    double accumulator = 0;
    uint64_t frameCount = 0;
    uint64_t physicsStepCount = 0;
    bool inPhysicsStep = false;
    int targetFrameRate = -1;
    int vSyncCount = 0;

    // Step 1 of the frame.
    void Advance();
};

class Engine;

struct Time {
    // Read by nearly every component every frame: inline, from the running
    // engine's clock, with no look-up of the engine.
    static float DeltaTime() { return running_->inPhysicsStep ? running_->fixedStep : running_->deltaTime; }
    static float RealDeltaTime();
    static float FixedStep();
    static void SetFixedStep(float step);
    static float TimeScale();
    static void SetTimeScale(float scale);
    static float Now();          // scaled seconds since start
    static double NowPrecise();
    static float RealNow();      // real seconds since start
    static double RealNowPrecise();
    static float FixedNow();
    static float SinceSceneLoad();
    static uint64_t FrameCount();
    static int TargetFrameRate();
    static void SetTargetFrameRate(int fps);
    static int VSyncCount();
    static void SetVSyncCount(int count);

private:
    friend class Engine;
    // The clock of the engine that exists, set while it does.
    static inline const Clock* running_ = nullptr;
};

}  // namespace engine
