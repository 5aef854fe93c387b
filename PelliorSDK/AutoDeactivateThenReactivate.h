#pragma once
// Switches a target off each time this component is enabled and back on
// after `delay` seconds of real time, so it comes back even while the game is
// paused at time scale 0.
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/routine/Routine.h"

class AutoDeactivateThenReactivate : public engine::Component {
public:
    void Fields(engine::FieldVisitor& v) override;
    void OnEnable() override;

    engine::ObjectRef targetObject;
    float delay = 3;

private:
    engine::Routine DeactivateThenReactivate();
};
