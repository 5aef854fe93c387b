#pragma once
// A ball that rolls away from the bear's attacks.
#include "engine/core/Component.h"

class BallPhysics : public engine::Component {
public:
    static constexpr float kPush = 100;
    void OnTriggerEnter(engine::Collider& other) override;
    // True within `seconds` of game time after the bear's attack last
    // knocked the ball: what it strikes then, the bear sent it at.
    bool KnockedWithin(float seconds) const;

private:
    double knockedAt_ = -1;
};
