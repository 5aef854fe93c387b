/*
 * Turns its object to the main camera's position before rendering; with no main camera the
 * rotation stays.
 */
#include "Scripts/LookAtCamera.h"

#include "engine/core/Object.h"
#include "engine/render/Camera.h"

BW_REGISTER_COMPONENT(LookAtCamera);

void LookAtCamera::OnPreRender() {
    if (engine::Camera* cam = engine::Camera::Main()) GetTransform().LookAt(cam->GetTransform().Position());
}
