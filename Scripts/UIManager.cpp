/*
 * Fills a panel's listed texts with their translations when the panel starts, and scales popups in
 * and out. The popup methods keep no state: each works on the target it is given and hands its
 * callback to the tween, which runs it when the scaling ends.
 */
#include "Scripts/UIManager.h"

#include "Scripts/LanguageManager.h"
#include "engine/core/Object.h"
#include "engine/core/Registry.h"
#include "engine/log/Log.h"
#include "engine/tween/Tween.h"

BW_REGISTER_COMPONENT(UIManager);

void UIManager::Fields(engine::FieldVisitor& v) { v.Field("list_text", list_text); }

void UIManager::OnStart() { TranslateTexts(); }

void UIManager::TranslateTexts() {
    for (TextTranslate& entry : list_text) {
        engine::Text* text = entry.Value.Get();
        // One missing text must not leave the rest of the panel untranslated.
        if (!text) {
            engine::Log::Warning("UIManager on '" + GetObject()->Name() + "': no text for key '" + entry.Key + "'");
            continue;
        }
        text->text = LanguageManager::Translate(entry.Key);
    }
}

void UIManager::OpenPopup(engine::Object* target, std::function<void()> call) {
    // Without a target the callback is dropped along with the popup, so nothing that waits on it
    // will run.
    if (!target) {
        engine::Log::Warning("UIManager on '" + GetObject()->Name() + "': no popup to open");
        return;
    }
    target->SetActive(true);
    // The tween grows from the current scale, so it is set to zero in case the popup was left at
    // full size.
    target->GetTransform().SetLocalScale(engine::Vector3{0, 0, 0});
    auto tween = engine::Tween::Scale(target, 1.0f, 1.0f).SetEase(engine::Ease::OutBack);
    if (call) tween.OnComplete(std::move(call));
}

void UIManager::ClosePopup(engine::Object* target, std::function<void()> call) {
    if (!target) {
        engine::Log::Warning("UIManager on '" + GetObject()->Name() + "': no popup to close");
        return;
    }
    auto tween = engine::Tween::Scale(target, 0.0f, 0.5f).SetEase(engine::Ease::OutQuart);
    if (call) tween.OnComplete(std::move(call));
}
