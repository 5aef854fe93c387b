#pragma once
// The "Skip Ad in" countdown of the full-screen native panel: each time it is
// enabled (each time the panel holding it is shown) it hides the close
// button, counts down on real time, then offers the button.
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/routine/Routine.h"

namespace engine {
class Text;
}  // namespace engine

class CountdownTimer : public engine::Component {
public:
    void Fields(engine::FieldVisitor& v) override;
    void OnEnable() override;

    float countdownTime = 5;
    engine::Ref<engine::Text> countdownText;
    engine::ObjectRef btnClose;
    float currentTime = 0;

private:
    engine::Routine Countdown();
    engine::RoutineHandle running_;
};
