#pragma once
// Fades its own renderer's material out (slowly) or in (three times faster).
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/tween/Tween.h"

namespace engine {
class Renderer;
}

class FadeMaterial : public engine::Component {
public:
    engine::Ref<engine::Renderer> meshRenderer;
    // Seconds of the fade out; the fade in takes a third of it.
    float duration = 0;

    void Fields(engine::FieldVisitor& v) override;
    void OnStart() override;

    void Fade();
    void Show();

private:
    void To(float alpha, float seconds);

    // The newest fade alone drives the alpha: a longer fade begun earlier
    // must not take over once a shorter, later one has ended.
    engine::TweenHandle fade_;
};
