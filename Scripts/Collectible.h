#pragma once
// A coin, heart or key, by the tag of its own object. It turns slowly in
// place; once collected it flies into the bear, shrinking, and takes effect:
// a coin counts for the run, a key is carried, a heart is away for a while
// and grows back where its flight ended.
#include <cstdint>

#include "engine/core/Component.h"
#include "engine/core/Fields.h"
#include "engine/math/Quaternion.h"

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
    void OnUpdate() override;

    void Collect();
    // Flying or away: a second touch must not count it again.
    bool Collecting() const { return collecting_; }

private:
    // Where the idle turn carries on in the next frame.
    enum class TurnAt : uint8_t {
        NewTurn,  // the next quarter turn, from `euler`
        Yawing,   // about the vertical axis, a step at a time
        Tilted,   // off the vertical axis: the general turn
    };
    // How a turn about the vertical axis reaches the coin's own rotation.
    enum class Under : uint8_t {
        Nothing,   // a root: the world rotation is its own
        Unturned,  // a parent with exactly no rotation in the world
        Turned,    // anything else: through the parent's inverse
    };

    void IdleTurn();
    static Under WhatIsAbove(const engine::Transform& t);
    static void SetYaw(engine::Transform& t, const engine::Quaternion& yaw, Under above);
    engine::Routine CollectAnimation();
    engine::Routine HeartReturn();

    bool collecting_ = false;

    // The idle turn, one frame's step at a time.
    TurnAt turnAt_ = TurnAt::NewTurn;
    Under above_ = Under::Nothing;
    uint64_t turnedFrame_ = 0;
    uint64_t written_ = 0;
    float yaw_ = 0;
    float current_ = 0;
    float left_ = 0;
    float stepMade_ = 0;
    engine::Quaternion target_;
    engine::Quaternion at_;
    engine::Quaternion stepTurn_;
};
