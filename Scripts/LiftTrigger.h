#pragma once
// Starts a lift's animation the first time the bear steps in; it then runs on.
#include "engine/core/Component.h"
#include "engine/core/Handle.h"

namespace engine {
class Animator;
}

class LiftTrigger : public engine::Component {
public:
    engine::Ref<engine::Animator> liftAnimator;

    void Fields(engine::FieldVisitor& v) override;
    void OnTriggerEnter(engine::Collider& other) override;
};
