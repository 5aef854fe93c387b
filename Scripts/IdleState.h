#pragma once
// Picks the bear's idle variant: on the first idle frame, then after 30 s of
// idling, animator "Time" gets a random variant 0 to 2, held until the
// state's loop is 98% through. A behaviour of the animator's idle state.
#include "engine/anim/AnimatorStateMachine.h"

class IdleState : public engine::StateBehaviour {
public:
    float time = 0;
    float time_bored = 0;
    bool _active = false;

    void OnStateUpdate(engine::Animator& animator, const engine::StateInfo& state) override;
    // One update with an explicit frame time.
    void Tick(engine::Animator& animator, float normalizedTime, float deltaTime);
};
