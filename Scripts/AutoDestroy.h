#pragma once
// On one-shot sound and effect objects: the object removes itself `time`
// seconds of game time after it starts, or after each spawn for a copy from
// the object pool, which goes back to the pool instead. Effects come and go
// with every pickup, hit and step, so Spawn takes them from the pool: a
// copy played before is reused, none is made from its template again.
// SoundFX gives a sound copy a random pitch.
#include <cstdint>

#include "engine/core/Component.h"

namespace engine {
class Object;
struct Quaternion;
struct TemplateRef;
struct Vector3;
}  // namespace engine

class AutoDestroy : public engine::Component {
public:
    float time = 1;

    void Fields(engine::FieldVisitor& v) override;
    void OnCreate() override;
    void OnStart() override;
    void OnEnable() override;
    void OnDisable() override;

    // Pitch = a whole number from min up to but not including max, / 100.
    // A copy without an audio source is reported and keeps no pitch.
    void SoundFX(uint8_t min, uint8_t max);

    // A copy of a sound template at a point, with no rotation, its pitch
    // randomised; null when no template is set.
    static engine::Object* PlayAt(const engine::TemplateRef& sound, const engine::Vector3& position, uint8_t min,
                                  uint8_t max);
    // A copy of an effect template at a point, from the pool; null when no
    // template is set.
    static engine::Object* Spawn(const engine::TemplateRef& effect, const engine::Vector3& position);
    static engine::Object* Spawn(const engine::TemplateRef& effect, const engine::Vector3& position,
                                 const engine::Quaternion& rotation);

private:
    void Recycle();
    // A pool copy, seen at its first start: its later spawns count again.
    bool pooled_ = false;
};
