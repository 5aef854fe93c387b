#pragma once
// Switches a target off each time this component is enabled and back on
// after 3 seconds of game time: while the game is paused it stays off.
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/routine/Routine.h"

class DeActiveAndActive : public engine::Component {
public:
    static constexpr float kOffSeconds = 3;

    void Fields(engine::FieldVisitor& v) override;
    void OnEnable() override;

    engine::ObjectRef ObjectTarget;

private:
    engine::Routine DeactivateThenReactivate();
};
