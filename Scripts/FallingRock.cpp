/*
 * Moves the object down at a constant speed by writing its position, and spins only its first
 * child. OnCreate picks the spin and schedules the end; 1.35 seconds at 14 units per second make a
 * drop of about 18.9 units.
 */
#include "Scripts/FallingRock.h"

#include "Scripts/AutoDestroy.h"
#include "engine/core/Object.h"
#include "engine/time/Random.h"
#include "engine/time/Time.h"

BW_REGISTER_COMPONENT(FallingRock);

using engine::Object;
using engine::Quaternion;

void FallingRock::Fields(engine::FieldVisitor& v) {
    v.Field("dir", dir);
    int spin = rotateSpeed;
    v.Field("rotateSpeed", spin, {0, 255});
    rotateSpeed = static_cast<uint8_t>(spin);
    v.Field("particles", particles);
}

void FallingRock::OnCreate() {
    RegisterMethod("DestroyRock", [this] { DestroyRock(); });
    Invoke("DestroyRock", kLifetime);
    // Each axis gets its own whole number of degrees per second, in either direction. Whatever dir
    // held before is replaced.
    int r = rotateSpeed;
    if (r > 0)
        dir = {static_cast<float>(engine::Random::Range(-r, r)), static_cast<float>(engine::Random::Range(-r, r)),
               static_cast<float>(engine::Random::Range(-r, r))};
    else
        dir = {};
}

void FallingRock::OnUpdate() {
    float dt = engine::Time::DeltaTime();
    engine::Transform& t = GetTransform();
    t.SetPosition(t.Position() + engine::Vector3{0, -kFallSpeed * dt, 0});
    if (Object* model = GetObject()->Child(0)) {
        engine::Transform& m = model->GetTransform();
        m.SetLocalRotation(m.LocalRotation() * Quaternion::Euler(dir * dt));
    }
}

void FallingRock::DestroyRock() {
    // The method is public as well as scheduled, so a call on a rock already destroyed must not
    // burst twice.
    if (GetObject()->IsDestroyed()) return;
    AutoDestroy::Spawn(particles, GetTransform().Position(), Quaternion::Euler(-90, 0, 0));
    Object::Destroy(GetObject());
}
