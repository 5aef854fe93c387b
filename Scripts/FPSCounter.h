#pragma once
// Fixes the frame-rate target at 60, measures the frame rate and shows it in
// a corner of the screen. The first counter survives scene loads; every
// later one, in any scene, removes its own object.
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"

class FPSCounter : public engine::Component {
public:
    void OnCreate() override;
    void OnUpdate() override;
    void OnOverlay() override;

    // The last computed frame rate (a whole number).
    float fps = 0;
    // The value shown; equal to fps after each computation.
    float lastFps = 0;
    // Smoothed real frame time in seconds.
    float deltaTime = 0.016667f;

    // The first frame counter.
    static engine::Ref<FPSCounter> instance;

private:
    engine::Routine CalculateFPS();
    // The text shown, and the rate it was written for.
    std::string label_;
    float labelFps_ = 0;
};
