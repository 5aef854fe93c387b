/*
 * Places the shadow by a downward ray from the parent each late update, then shows or hides the
 * children by whether it hit.
 */
#include "Scripts/BlobShadow.h"

#include "engine/core/Object.h"
#include "engine/math/Quaternion.h"
#include "engine/physics/Physics.h"

BW_REGISTER_COMPONENT(BlobShadow);

void BlobShadow::Fields(engine::FieldVisitor& v) { v.Field("reach", reach, engine::FieldLimits{0, 1000}); }

void BlobShadow::OnLateUpdate() {
    engine::Object* self = GetObject();
    engine::Object* owner = self->Parent();
    if (!owner) return;
    // The character's own layer holds its capsule, which the ray starts in.
    const uint32_t mask = engine::kAllLayers & ~(1u << owner->Layer());
    engine::RaycastHit hit;
    // Starts at the parent's pivot, not the shadow's own place, which is moved to the last hit.
    // Triggers are ignored, so the disc does not settle on an invisible volume.
    const bool found = engine::Physics::Raycast(owner->GetTransform().Position(), engine::Vector3::Down(), hit, reach,
                                                mask, engine::QueryTriggers::Ignore);
    if (found)
        GetTransform().SetPositionAndRotation(hit.point,
                                              engine::Quaternion::FromToRotation(engine::Vector3::Up(), hit.normal));
    for (engine::Object* disc : self->Children())
        if (disc->ActiveSelf() != found) disc->SetActive(found);
}
