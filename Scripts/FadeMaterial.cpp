/*
 * Fades the object out as soon as it starts, and out or back in whenever Fade or Show is called.
 * Both go through To, which finds the renderer if needed, ends the running tween and starts the
 * next.
 */
#include "Scripts/FadeMaterial.h"

#include "engine/core/Object.h"
#include "engine/render/Material.h"

BW_REGISTER_COMPONENT(FadeMaterial);

void FadeMaterial::Fields(engine::FieldVisitor& v) { v.Field("duration", duration, {0, 1e6}); }

void FadeMaterial::OnStart() {
    meshRenderer = GetObject()->GetComponent<engine::Renderer>();
    Fade();
}

void FadeMaterial::To(float alpha, float seconds) {
    // A button may be touched in the first step, before this component starts.
    if (!meshRenderer) meshRenderer = GetObject()->GetComponent<engine::Renderer>();
    engine::Renderer* r = meshRenderer.Get();
    if (!r) return;
    fade_.Kill();
    fade_ = engine::Tween::Fade(r, alpha, seconds).SetEase(engine::Ease::Linear);
}

void FadeMaterial::Fade() { To(0, duration); }

void FadeMaterial::Show() { To(1, duration / 3); }
