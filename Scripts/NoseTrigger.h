#pragma once
// A rock hanging over the way that drops when the bear passes beneath it,
// with a burst of rock and dust.
#include "engine/core/Component.h"
#include "engine/core/Handle.h"

class NoseTrigger : public engine::Component {
public:
    static constexpr float kDropImpulse = 20;

    engine::ObjectRef rockVFX;
    engine::ObjectRef duskVFX;

    void Fields(engine::FieldVisitor& v) override;
    void OnTriggerEnter(engine::Collider& other) override;

private:
    static void Burst(engine::Object* vfx);
};
