#pragma once
// A coin, heart or key, by the tag of its own object. It turns slowly in
// place; once collected it flies into the bear, shrinking, and takes effect:
// a coin counts for the run, a key is carried, a heart is away for a while
// and grows back where its flight ended.
#include <cstdint>

#include "engine/core/Component.h"
#include "engine/core/Fields.h"

class Collectible : public engine::Component {
public:
    engine::TemplateRef collectFX;
    // For a key: the bear whose cage it opens.
    int32_t keyID = 0;
    // Yaw the idle turning starts from; a quarter turn more after each turn.
    float euler = 0;

    void Fields(engine::FieldVisitor& v) override;
    void OnCreate() override;
    void OnStart() override;

    void Collect();
    // Flying or away: a second touch must not count it again.
    bool Collecting() const { return collecting_; }

private:
    engine::Routine IdleTurn();
    engine::Routine CollectAnimation();
    engine::Routine HeartReturn();

    bool collecting_ = false;
};
