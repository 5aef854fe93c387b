#pragma once
// Starts a looping legacy animation part-way through its default clip and at
// its own speed, so that copies of one prop do not move in step.
#include "engine/core/Component.h"

class AnimationOffset : public engine::Component {
public:
    float startTime = 0;
    float speed = 1;

    void Fields(engine::FieldVisitor& v) override;
    void OnStart() override;
};
