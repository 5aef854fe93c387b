#pragma once
// The companion's speech bubble: a translated hint shown by its animation.
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"

namespace engine {
class Text;
class LegacyAnimation;
}  // namespace engine

class DodoraTooltip : public engine::Component {
public:
    // The most recently created tooltip.
    static inline engine::Ref<DodoraTooltip> instance;

    engine::Ref<engine::Text> tooltipText;
    engine::Ref<engine::LegacyAnimation> anima;

    void Fields(engine::FieldVisitor& v) override;
    void OnCreate() override;
    void ShowTooltip(const std::string& text);
    // Puts the bubble away at once, as its animation does at its end: a hint
    // that has been followed should not stand over what it led to.
    void HideTooltip();
};
