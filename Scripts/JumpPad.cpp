#include "Scripts/JumpPad.h"

#include "Scripts/PlayerController.h"
#include "engine/core/Object.h"
#include "engine/physics/Collider.h"

BW_REGISTER_COMPONENT(JumpPad);

using engine::Vector3;

namespace {
// The forward pad's lift, as a share of its power.
constexpr float kForwardLift = 0.5f;
}  // namespace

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
    else if (type == TypePad::FORWARD) {
        // A dash along the ground ends on the step it starts, the bear still
        // on its feet: the pad first lifts the bear off the ground (a purely
        // vertical dash gives its vertical speed), then throws it forward.
        player->SetDash(Vector3(0, power * kForwardLift, 0));
        player->SetDash(GetTransform().Forward().Normalized() * power);
    }
}
