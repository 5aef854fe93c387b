/*
 * Moves the linked vehicle to respawnPoint whenever an object tagged "Player" enters the trigger;
 * with no vehicle linked, nothing happens.
 */
#include "Scripts/SpawnVehicle.h"

#include "engine/core/Object.h"
#include "engine/math/Quaternion.h"
#include "engine/physics/Body.h"
#include "engine/physics/Collider.h"

BW_REGISTER_COMPONENT(SpawnVehicle);

void SpawnVehicle::Fields(engine::FieldVisitor& v) {
    v.Field("respawnPoint", respawnPoint);
    v.Field("vehicle", vehicle);
}

void SpawnVehicle::OnTriggerEnter(engine::Collider& other) {
    if (!other.GetObject()->CompareTag("Player")) return;
    engine::Object* car = vehicle.Get();
    if (!car) return;
    car->GetTransform().SetPositionAndRotation(respawnPoint, engine::Quaternion::Identity());
    if (auto* body = car->GetComponent<engine::Body>()) {
        // Clears speed and spin so that the car does not carry its earlier motion away from the
        // spawn point.
        body->SetVelocity({});
        body->SetAngularVelocity({});
    }
}
