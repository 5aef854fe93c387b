#pragma once
// One rock of the turtle's rain: falls straight down, tumbling, and bursts
// into particles 1.35 s after it was made.
#include <cstdint>

#include "engine/core/Component.h"
#include "engine/math/Vector3.h"

class FallingRock : public engine::Component {
public:
    static constexpr float kLifetime = 1.35f;
    static constexpr float kFallSpeed = 14;

    // Tumble of the model, degrees per second about its own axes.
    engine::Vector3 dir;
    uint8_t rotateSpeed = 200;
    engine::TemplateRef particles;

    void Fields(engine::FieldVisitor& v) override;
    void OnCreate() override;
    void OnUpdate() override;
    void DestroyRock();
};
