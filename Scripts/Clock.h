#pragma once
// A wall clock showing the device's local time, hands updated once a second.
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/math/Quaternion.h"

class Clock : public engine::Component {
public:
    engine::ObjectRef hour;
    engine::ObjectRef minute;
    engine::ObjectRef second;

    void Fields(engine::FieldVisitor& v) override;
    void OnStart() override;

    // The hand's world rotation for a count on its dial (6 degrees a step for
    // minutes and seconds, 30 for hours of the 24-hour day); the face stands
    // at a yaw of 30 degrees.
    static engine::Quaternion HandRotation(float degrees);

private:
    engine::Routine Tick();
};
