/*
 * Moves the main camera to a set pose once, when the player enters, and switches the shared
 * CameraController to the chosen mode; leaving switches the mode only. Camera and controller are
 * looked up at each event, so either may be absent.
 */
#include "Scripts/MiniGameTriggerCamera.h"

#include "engine/core/Object.h"
#include "engine/math/Quaternion.h"
#include "engine/physics/Collider.h"
#include "engine/render/Camera.h"

BW_REGISTER_COMPONENT(MiniGameTriggerCamera);

void MiniGameTriggerCamera::Fields(engine::FieldVisitor& v) {
    v.Field("pos", pos);
    v.Field("rot", rot);
    v.Field("mode", mode);
}

void MiniGameTriggerCamera::OnTriggerEnter(engine::Collider& other) {
    if (!other.GetObject()->CompareTag("Player")) return;
    if (engine::Camera* cam = engine::Camera::Main())
        cam->GetTransform().SetPositionAndRotation(pos, engine::Quaternion::Euler(rot));
    if (CameraController* controller = CameraController::Instance()) controller->mode = mode;
}

void MiniGameTriggerCamera::OnTriggerExit(engine::Collider& other) {
    if (!other.GetObject()->CompareTag("Player")) return;
    // Free is set whatever mode was active before the entry.
    if (CameraController* controller = CameraController::Instance())
        controller->mode = CameraController::CameraMode::Free;
}
