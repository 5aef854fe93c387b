/*
 * Tick either counts idle time toward the next variant or holds the chosen one until its loop
 * ends.
 */
#include "Scripts/IdleState.h"

#include <cmath>

#include "engine/anim/Animator.h"
#include "engine/time/Random.h"
#include "engine/time/Time.h"

BW_REGISTER_STATE_BEHAVIOUR(IdleState);

void IdleState::OnStateUpdate(engine::Animator& animator, const engine::StateInfo& state) {
    Tick(animator, state.normalizedTime, engine::Time::DeltaTime());
}

void IdleState::Tick(engine::Animator& animator, float normalizedTime, float deltaTime) {
    if (!_active) {
        time += deltaTime;
        if (time > time_bored) {
            _active = true;
            animator.SetFloat("Time", static_cast<float>(engine::Random::Range(0, 3)));
        }
    }
    // normalizedTime also counts finished loops, so only its fraction is compared: 2.985 gives
    // 0.985 and ends the variant.
    if (_active && normalizedTime - std::floor(normalizedTime) > 0.98f) {
        animator.SetFloat("Time", 0);
        _active = false;
        time = 0;
        time_bored = 30;
    }
}
