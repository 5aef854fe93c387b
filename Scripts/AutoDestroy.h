#pragma once
// On one-shot sound and effect objects: the object removes itself `time`
// seconds of game time after it starts. SoundFX gives a sound copy a random
// pitch.
#include <cstdint>

#include "engine/core/Component.h"

namespace engine {
class Object;
struct TemplateRef;
struct Vector3;
}  // namespace engine

class AutoDestroy : public engine::Component {
public:
    float time = 1;

    void Fields(engine::FieldVisitor& v) override;
    void OnStart() override;

    // Pitch = a whole number from min up to but not including max, / 100.
    // A copy without an audio source is reported and keeps no pitch.
    void SoundFX(uint8_t min, uint8_t max);

    // A copy of a sound template at a point, with no rotation, its pitch
    // randomised; null when no template is set.
    static engine::Object* PlayAt(const engine::TemplateRef& sound, const engine::Vector3& position, uint8_t min,
                                  uint8_t max);
};
