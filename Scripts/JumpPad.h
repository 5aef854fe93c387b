#pragma once
// A pad that throws the bear along its own up or forward axis.
#include "engine/core/Component.h"

class JumpPad : public engine::Component {
public:
    enum class TypePad : int { UP = 0, FORWARD = 1 };

    float power = 0;
    TypePad type = TypePad::UP;

    void Fields(engine::FieldVisitor& v) override;
    void OnTriggerEnter(engine::Collider& other) override;
};
