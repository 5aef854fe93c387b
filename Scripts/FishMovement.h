#pragma once
// A school of fish: each child wanders between random points around the
// place it started from, turning and speeding up smoothly.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"

class FishMovement : public engine::Component {
public:
    float roamRadius = 6;
    float minSpeed = 1.2f;
    float maxSpeed = 2.4f;
    // Speed units per second squared.
    float accel = 2.5f;
    float rotSpeedDeg = 180;
    float targetReachDist = 0.2f;
    // Seconds before a fish picks a new target anyway: minimum, maximum.
    engine::Vector2 retargetTime{2, 5};
    std::vector<engine::ObjectRef> fish;
    // Parallel to fish: each one's world position at creation.
    std::vector<engine::Vector3> homePos;

    void Fields(engine::FieldVisitor& v) override;
    void OnCreate() override;
    void OnStart() override;

    // A point inside the roaming circle around the fish's home, a fifth of
    // the way from its current height back to its home height.
    engine::Vector3 PickNewTarget(size_t fishIndex) const;

private:
    engine::Routine Swim(size_t fishIndex);
};
