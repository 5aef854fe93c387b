/*
 * Shows a translated hint in the bubble and plays its animation, or puts the bubble away. The
 * newest tooltip created becomes `instance`.
 */
#include "Scripts/DodoraTooltip.h"

#include "Scripts/EngineLifetime.h"
#include "Scripts/LanguageManager.h"
#include "engine/anim/LegacyAnimation.h"
#include "engine/core/Object.h"
#include "engine/core/Registry.h"
#include "engine/ui/Graphics.h"

BW_REGISTER_COMPONENT(DodoraTooltip);

void DodoraTooltip::Fields(engine::FieldVisitor& v) {
    v.Field("tooltipText", tooltipText);
    v.Field("anima", anima);
}

void DodoraTooltip::OnCreate() {
    instance = this;
    EngineLifetime::AtShutdown(&instance, [] { instance.Reset(); });
}

void DodoraTooltip::ShowTooltip(const std::string& text) {
    if (engine::Text* label = tooltipText.Get()) label->text = LanguageManager::Translate(text);
    if (engine::LegacyAnimation* animation = anima.Get()) animation->Play();
}

void DodoraTooltip::HideTooltip() {
    engine::LegacyAnimation* animation = anima.Get();
    if (!animation) return;
    // Stopped first, so that a running clip cannot write over the zero scale. ShowTooltip does not
    // restore the scale; that is left to the animation.
    animation->Stop();
    animation->GetTransform().SetLocalScale(engine::Vector3::Zero());
}
