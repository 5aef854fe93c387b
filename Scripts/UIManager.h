#pragma once
// Base of the hub's popup panels: translates the panel's listed texts when
// it starts, and opens and closes panels with a scale animation.
#include <functional>
#include <vector>

#include "Scripts/TextTranslate.h"
#include "engine/core/Component.h"

namespace engine {
class Object;
}

class UIManager : public engine::Component {
public:
    // Each entry's text shows the translation of its key.
    std::vector<TextTranslate> list_text;

    void Fields(engine::FieldVisitor& v) override;
    // Translates list_text. Derived panels that replace it call it first.
    void OnStart() override;

    // Shrinks the target to nothing in 0.5 s, then runs call (when set). The
    // target stays active: callers hide what they need in call.
    virtual void ClosePopup(engine::Object* target, std::function<void()> call = {});
    // Shows the target and grows it from nothing to full size in 1 s,
    // overshooting before it settles, then runs call (when set).
    virtual void OpenPopup(engine::Object* target, std::function<void()> call = {});

    // Shows each listed text in the current language (again, after the
    // player picked another).
    void TranslateTexts();
};
