#pragma once
// A flock on the ground: each bird hops and turns about in place until the
// bear comes near, then the whole flock flies off up and to the side and is
// gone when its shortest flight ends.
#include <vector>

#include "engine/anim/LegacyAnimation.h"
#include "engine/core/Component.h"
#include "engine/core/Handle.h"

class BirdTrigger : public engine::Component {
public:
    // The children, in child order.
    std::vector<engine::ObjectRef> birdTransforms;
    // Parallel to birdTransforms; empty for a bird without an animation.
    std::vector<engine::Ref<engine::LegacyAnimation>> birdAnimations;
    // Parallel too: each bird's idle or flight routine.
    std::vector<engine::RoutineHandle> runningCoroutines;
    // The flight times drawn by the last FlyAway, parallel (0: no flight).
    std::vector<float> flightTimes;

    void OnCreate() override;
    void OnStart() override;

    // Called by the player's contact handling on a volume tagged "Birds".
    void FlyAway();

private:
    engine::Routine Idle(size_t bird);
    engine::Routine Fly(size_t bird, float flightTime, float speed);
};
