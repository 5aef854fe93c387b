#pragma once
// A platform that spins about its own vertical axis without end, moved
// through the physics engine so that what stands on it is pushed along.
#include "engine/core/Component.h"
#include "engine/core/Handle.h"

namespace engine {
class Body;
}

class RotationPlatform : public engine::Component {
public:
    engine::Ref<engine::Body> rb;
    // Degrees per second.
    float rotationSpeed = 100;

    void Fields(engine::FieldVisitor& v) override;
    void OnStart() override;
    void OnPhysicsStep() override;
};
