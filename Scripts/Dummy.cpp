/*
 * Answers an attack in one of two ways, chosen by the object's tag: a tilt that rights itself, or
 * a red tint with a push. The tint is undone by a delayed call by name, so the string registered
 * in the constructor and the one given to Invoke must stay the same.
 */
#include "Scripts/Dummy.h"

#include "Scripts/PropPush.h"
#include "engine/render/Material.h"
#include "engine/tween/Tween.h"

BW_REGISTER_COMPONENT(Dummy);

using engine::Object;
using engine::Vector3;

Dummy::Dummy() { RegisterMethod("ResetColor", [this] { ResetColor(); }); }

void Dummy::SetColour(const engine::Color& c) {
    if (auto* renderer = GetObject()->GetComponent<engine::Renderer>())
        if (auto material = renderer->GetMaterial()) material->color = c;
}

void Dummy::ResetColor() { SetColour(engine::Color(1, 1, 1, 1)); }

void Dummy::OnTriggerEnter(engine::Collider& other) {
    if (!proppush::IsAttack(other)) return;
    Object* self = GetObject();
    if (self->CompareTag("TutorialDummy")) {
        const Vector3 home = self->GetTransform().Position();
        engine::ObjectRef ref = self;
        // The callback runs half a second later, when the object may already be gone, so it
        // captures a handle and looks the object up again.
        engine::Tween::Rotate(self, {17, 0, 0}, 0.5f).SetEase(engine::Ease::OutElastic).OnComplete([ref, home] {
            Object* o = ref.Get();
            if (!o) return;
            engine::Tween::Rotate(o, {0, 0, 0}, 0.5f).SetEase(engine::Ease::OutBack);
            o->GetTransform().SetPosition(home);
        });
        return;
    }
    SetColour(engine::Color(1, 0, 0, 1));
    proppush::Push(self, other, kPush);
    // Only the last hit's second counts.
    CancelInvoke();
    Invoke("ResetColor", 1);
}
