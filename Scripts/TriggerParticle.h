#pragma once
// Plays a set of particle systems on demand (bound to an animation event or
// a button through the method "PlayParticle").
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"

namespace engine {
class ParticleSystem;
}

class TriggerParticle : public engine::Component {
public:
    std::vector<engine::Ref<engine::ParticleSystem>> particle;

    void Fields(engine::FieldVisitor& v) override;
    void OnCreate() override;

    void PlayParticle();
};
