/*
 * Shows a popup that grows from zero scale and shrinks away when its button is clicked. OnStart
 * hides it, connects the button and keeps the object across scenes, so ShowPopup refreshes the
 * texts at each opening before animating. Showing and hiding share popupTween, and each stops the
 * running tween before starting its own.
 */
#include "PelliorSDK/NoReward.h"

#include <string>

#include "Scripts/LanguageManager.h"
#include "engine/core/Object.h"
#include "engine/core/Registry.h"
#include "engine/log/Log.h"
#include "engine/ui/Controls.h"
#include "engine/ui/Graphics.h"

BW_REGISTER_COMPONENT(NoReward);

void NoReward::Fields(engine::FieldVisitor& v) {
    v.Field("popupPanel", popupPanel);
    v.Field("okButton", okButton);
}

void NoReward::OnStart() {
    if (engine::Object* p = popupPanel.Get()) {
        p->GetTransform().SetLocalScale({0, 0, 0});
        p->SetActive(false);
    }
    if (engine::Button* b = okButton.Get()) okClicked_ = b->onClick.Subscribe([this] { HidePopup(); });
    GetObject()->KeepAcrossScenes();
}

void NoReward::OnDestroy() {
    okClicked_.Release();
    popupTween.Kill();
}

namespace {

// The scene's own words stay where no language is loaded (or it has none).
void TranslateText(engine::Object* o, const std::string& key) {
    // A child that was not found arrives here as null and is skipped like an object without a
    // text.
    auto* text = o ? o->GetComponent<engine::Text>() : nullptr;
    if (!text) return;
    const std::string translated = LanguageManager::Translate(key);
    // A result equal to the key counts as no translation, so the raw "no_reward_ok" is not written
    // onto the button.
    if (translated != key) text->text = translated;
}

}  // namespace

void NoReward::ShowPopup() {
    engine::Log::Info("ShowPopup called");
    engine::Object* p = popupPanel.Get();
    if (!p) {
        engine::Log::Warning("NoReward: no popup panel in the scene; nothing shown.");
        return;
    }
    // It lives across scenes; each opening speaks the language in play now.
    TranslateText(p->FindChild("Message"), "no_reward_message");
    if (engine::Button* b = okButton.Get()) TranslateText(b->GetObject()->FindChild("Text"), "no_reward_ok");
    p->SetActive(true);
    // Starts from nothing even when the call interrupts a hide that is half done.
    p->GetTransform().SetLocalScale({0, 0, 0});
    // Not completed: a hide in progress must not deactivate the panel now.
    popupTween.Kill();
    popupTween = engine::Tween::Scale(p, 1.0f, 0.4f);
    popupTween.SetEase(engine::Ease::OutBack);
}

void NoReward::HidePopup() {
    engine::Object* p = popupPanel.Get();
    if (!p) return;
    popupTween.Kill();
    engine::ObjectRef target(p);
    popupTween = engine::Tween::Scale(p, 0.0f, 0.3f);
    popupTween.SetEase(engine::Ease::InBack).OnComplete([target] {
        if (engine::Object* o = target.Get()) o->SetActive(false);
    });
}
