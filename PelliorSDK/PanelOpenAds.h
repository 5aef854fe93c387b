#pragma once
// The app-open overlay: when the application returns to the foreground it
// shows an app-open ad, or a short waiting popup with a progress slider while
// one loads. The popup hides when the ad closes, after the third load
// failure, or when the slider (on game time) has run out.
#include <cstdint>

#include "PelliorSDK/AdUnitConfig.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Handle.h"
#include "engine/platform/AppStateNotifier.h"
#include "engine/tween/Tween.h"

namespace engine {
class Slider;
struct AdError;
}  // namespace engine

class PanelOpenAds : public engine::Component {
public:
    using AdType = AdUnitConfig::AdType;

    void Fields(engine::FieldVisitor& v) override;
    void OnStart() override;
    void OnUpdate() override;
    void OnDestroy() override;

    void OnAppStateChanged(engine::AppState state);
    void ShowPopup();
    void HidePopup();
    void StartSlider();

    engine::ObjectRef panelContent;
    engine::Ref<engine::Slider> slider;
    float duration = 5;
    float timer = 0;
    bool isRunning = false;
    int32_t failLoadAdsCount = 0;
    // An app-open ad was shown for the current return: a later answer of
    // another load in flight shows none.
    bool shownThisReturn = false;
    engine::TweenHandle popupTween;

private:
    void ResetSlider();
    void OnAdLoaded(AdType type);
    void OnAdFailedToLoad(AdType type, const engine::AdError& error);
    void OnAdClosed(AdType type);

    engine::Subscription adLoaded_;
    engine::Subscription adFailed_;
    engine::Subscription adClosed_;
    engine::Subscription appState_;
};
