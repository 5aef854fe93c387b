#pragma once
// A ball that rolls away from the bear's attacks.
#include "engine/core/Component.h"

class BallPhysics : public engine::Component {
public:
    static constexpr float kPush = 100;
    void OnTriggerEnter(engine::Collider& other) override;
};
