#pragma once
// Something that breaks after a number of hits into a burst of particles.
// Hits come by the named method "Hit" (animation or event bindings) and
// from the bear's attack volume striking it.
#include <cstdint>

#include "engine/core/Component.h"
#include "engine/core/Fields.h"

class Destructible : public engine::Component {
public:
    // Counts down by one per hit, wrapping at zero: 0 means 256 hits.
    uint8_t hitPoints = 1;
    engine::TemplateRef destroyParticles;

    Destructible();
    void Fields(engine::FieldVisitor& v) override;
    void OnTriggerEnter(engine::Collider& other) override;
    void Hit();
};
