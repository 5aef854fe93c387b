#pragma once
// The shove a prop takes from the bear's attack: away from the attacker's
// root object, stronger the further that root stands from the prop, applied
// as a continuous force over the next physics step.
#include "engine/core/Object.h"
#include "engine/physics/Body.h"
#include "engine/physics/Collider.h"

namespace proppush {

// True when `other` is an attack hit volume.
inline bool IsAttack(const engine::Collider& other) { return other.GetObject()->CompareTag("PlayerAttack"); }

inline void Push(engine::Object* prop, const engine::Collider& attack, float factor) {
    auto* body = prop->GetComponent<engine::Body>();
    if (!body) return;
    const engine::Vector3 from = attack.GetObject()->Root()->GetTransform().Position();
    body->AddForce((prop->GetTransform().Position() - from) * factor, engine::ForceMode::Force);
}

}  // namespace proppush
