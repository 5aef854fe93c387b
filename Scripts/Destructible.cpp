#include "Scripts/Destructible.h"

#include "Scripts/AutoDestroy.h"
#include "Scripts/PropPush.h"
#include "engine/core/Object.h"

BW_REGISTER_COMPONENT(Destructible);

Destructible::Destructible() { RegisterMethod("Hit", [this] { Hit(); }); }

void Destructible::Fields(engine::FieldVisitor& v) {
    int points = hitPoints;
    v.Field("hitPoints", points, {0, 255});
    hitPoints = static_cast<uint8_t>(points);
    v.Field("destroyParticles", destroyParticles);
}

// A pot in the level has nothing else to break it.
void Destructible::OnTriggerEnter(engine::Collider& other) {
    if (proppush::IsAttack(other)) Hit();
}

void Destructible::Hit() {
    engine::Object* self = GetObject();
    // Already breaking: a second hit in the same frame must not burst twice.
    if (self->IsDestroyed()) return;
    const uint8_t before = hitPoints;
    --hitPoints;
    if (before != 1) return;
    AutoDestroy::Spawn(destroyParticles, GetTransform().Position());
    engine::Object::Destroy(self);
}
