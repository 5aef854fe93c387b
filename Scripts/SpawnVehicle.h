#pragma once
// Puts a car back on its spawn point, upright and at rest, when the bear
// walks in.
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/math/Vector3.h"

class SpawnVehicle : public engine::Component {
public:
    engine::Vector3 respawnPoint;
    engine::ObjectRef vehicle;

    void Fields(engine::FieldVisitor& v) override;
    void OnTriggerEnter(engine::Collider& other) override;
};
