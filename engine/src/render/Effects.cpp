/*
 * Runs a particle effect as a clock: enabling may start it, updates advance it, and reaching the
 * duration wraps or stops it. Overlay text is appended to the shared render state, where Labels()
 * exposes it.
 */
#include "engine/render/Effects.h"

#include <cmath>

#include "RenderState.h"
#include "engine/core/Object.h"
#include "engine/time/Time.h"

namespace engine {

BW_REGISTER_COMPONENT(Projector);
BW_REGISTER_COMPONENT(ParticleSystem);

void Projector::Fields(FieldVisitor& v) { v.Field("orthographicSize", orthographicSize, {0, 1e5}); }

void ParticleSystem::Fields(FieldVisitor& v) {
    v.Field("duration", duration, {0, 1e6});
    v.Field("loop", loop);
    v.Field("playOnCreate", playOnCreate);
    v.Field("color", color);
}

void ParticleSystem::OnEnable() {
    if (playOnCreate) Play();
}

void ParticleSystem::OnUpdate() {
    if (!playing_) return;
    time_ += Time::DeltaTime();
    if (time_ < duration) return;
    // fmod keeps the overshoot, so with a duration of 2 a time of 2.3 carries on from 0.3. A
    // looping effect of zero duration stops, because fmod by zero gives NaN.
    if (loop && duration > 0)
        time_ = std::fmod(time_, duration);
    else
        Stop();
}

void ParticleSystem::Play() {
    playing_ = true;
    time_ = 0;
}

void ParticleSystem::Stop() {
    playing_ = false;
    time_ = 0;
}

void Overlay::Label(const Rect& rect, std::string text, int fontSize) {
    RenderState::Get().labels.push_back({rect, std::move(text), fontSize});
}

const std::vector<OverlayLabel>& Overlay::Labels() { return RenderState::Get().labels; }

}  // namespace engine
