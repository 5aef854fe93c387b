#pragma once
// Holds the camera on a play area while the bear is inside the volume.
#include "Scripts/CameraController.h"
#include "engine/core/Component.h"
#include "engine/math/Vector3.h"

class MiniGameTriggerCamera : public engine::Component {
public:
    engine::Vector3 pos;
    // Euler degrees.
    engine::Vector3 rot;
    CameraController::CameraMode mode = CameraController::CameraMode::Fixed;

    void Fields(engine::FieldVisitor& v) override;
    void OnTriggerEnter(engine::Collider& other) override;
    void OnTriggerExit(engine::Collider& other) override;
};
