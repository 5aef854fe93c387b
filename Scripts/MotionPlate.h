#pragma once
// A plate that shuttles along one world axis, out and home with rests in
// between, or turns in quarter turns with pauses; either way it carries the
// bear while the bear stands in its trigger volume.
#include "engine/core/Component.h"
#include "engine/math/Vector3.h"

class MotionPlate : public engine::Component {
public:
    enum class TypeMotion : int { Move = 0, Rotate = 1 };
    enum class TypeDirection : int { LEFT = 0, RIGHT = 1, FORWARD = 2, BACKWARD = 3, UP = 4, DOWN = 5 };

    TypeMotion motion = TypeMotion::Move;
    TypeDirection direction = TypeDirection::LEFT;
    float timeDelay = 0;
    float distance = 0;
    engine::Vector3 to;
    // Yaw the quarter turns start from; advanced with every turn.
    float euler = 0;
    engine::Vector3 lastPos;

    void Fields(engine::FieldVisitor& v) override;
    void OnStart() override;
    void OnTriggerStay(engine::Collider& other) override;
    void OnTriggerExit(engine::Collider& other) override;

    // The world-space unit vector of the outward leg.
    static engine::Vector3 Axis(TypeDirection direction);

private:
    engine::Routine Shuttle();
    // The bear (not riding) stands in the box the plate sweeps on its way
    // to `target`.
    bool BearInTheWay(const engine::Vector3& target) const;
    engine::Routine QuarterTurns();
};
