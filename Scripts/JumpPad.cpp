#include "Scripts/JumpPad.h"

#include "Scripts/PlayerController.h"
#include "engine/core/Object.h"
#include "engine/physics/Collider.h"

BW_REGISTER_COMPONENT(JumpPad);

void JumpPad::Fields(engine::FieldVisitor& v) {
    v.Field("power", power);
    // "type" names the component itself in scene data.
    v.Field("padType", type);
}

void JumpPad::OnTriggerEnter(engine::Collider& other) {
    engine::Object* o = other.GetObject();
    if (!o->CompareTag("Player")) return;
    auto* player = o->GetComponent<PlayerController>();
    if (!player) return;
    if (type == TypePad::UP)
        player->SetDash(GetTransform().Up().Normalized() * power);
    else if (type == TypePad::FORWARD)
        player->SetDash(GetTransform().Forward().Normalized() * power);
}
