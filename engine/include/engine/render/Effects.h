#pragma once
#include "engine/core/Component.h"
#include "engine/math/Color.h"

namespace engine {

// A blob shadow cast straight down; only its enabled state matters here.
class Projector : public Component {
public:
    float orthographicSize = 1;
    void Fields(FieldVisitor& v) override;
};

// Plays for `duration` seconds of scaled time, or until stopped when it loops.
class ParticleSystem : public Component {
public:
    float duration = 1;
    bool loop = false;
    bool playOnCreate = true;
    // The puffs' colour and opacity at their birth; they fade as they rise.
    Color color{1, 1, 1, 0.7f};

    void Fields(FieldVisitor& v) override;
    void OnEnable() override;
    void OnUpdate() override;

    void Play();
    void Stop();
    bool IsPlaying() const { return playing_; }
    float Time() const { return time_; }

private:
    bool playing_ = false;
    float time_ = 0;
};

}  // namespace engine
