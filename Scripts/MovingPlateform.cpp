#include "Scripts/MovingPlateform.h"

#include "engine/core/Object.h"
#include "engine/physics/Collider.h"

BW_REGISTER_COMPONENT(MovingPlateform);

void MovingPlateform::OnTriggerEnter(engine::Collider& other) {
    engine::Object* o = other.GetObject();
    if (o->CompareTag("Player")) o->SetParent(GetObject(), true);
}

void MovingPlateform::OnTriggerExit(engine::Collider& other) {
    engine::Object* o = other.GetObject();
    // Only its own rider: the bear may already stand on the next carrier.
    if (o->CompareTag("Player") && o->Parent() == GetObject()) o->SetParent(nullptr, true);
}
