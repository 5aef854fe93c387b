#pragma once
// Plays an animation's default clip whenever the bear walks in.
#include "engine/core/Component.h"
#include "engine/core/Handle.h"

namespace engine {
class LegacyAnimation;
}

class AnimationTrigger : public engine::Component {
public:
    engine::Ref<engine::LegacyAnimation> anim;

    void Fields(engine::FieldVisitor& v) override;
    void OnTriggerEnter(engine::Collider& other) override;
};
