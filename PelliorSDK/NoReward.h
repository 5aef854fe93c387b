#pragma once
// The popup telling the player that no rewarded ad is available right now.
//
//   NoReward::Instance()->ShowPopup();
//
// The popup and its button come from scene data: one made on demand by
// Instance() has neither and only logs when asked to show.
#include "Scripts/Singleton.h"
#include "engine/core/Event.h"
#include "engine/core/Handle.h"
#include "engine/tween/Tween.h"

namespace engine {
class Button;
}  // namespace engine

class NoReward : public Singleton<NoReward> {
public:
    NoReward() = default;

    void Fields(engine::FieldVisitor& v) override;
    void OnStart() override;
    void OnDestroy() override;

    void ShowPopup();
    void HidePopup();

    engine::ObjectRef popupPanel;
    engine::Ref<engine::Button> okButton;
    engine::TweenHandle popupTween;

private:
    engine::Subscription okClicked_;
};
