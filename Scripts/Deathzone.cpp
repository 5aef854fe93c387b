/*
 * Kills the player on trigger entry; the PlayerController must sit on the tagged collider's own
 * object, as parents are not searched.
 */
#include "Scripts/Deathzone.h"

#include "Scripts/PlayerController.h"
#include "engine/core/Object.h"
#include "engine/physics/Collider.h"

BW_REGISTER_COMPONENT(Deathzone);

void Deathzone::OnTriggerEnter(engine::Collider& other) {
    engine::Object* o = other.GetObject();
    if (!o->CompareTag("Player")) return;
    if (auto* player = o->GetComponent<PlayerController>()) player->Die();
}
