#pragma once
// The ad break: opened at natural pauses of play (the end of a cinematic, a
// teleport), it stops game time, shows an interstitial and, once that closes,
// the medium rectangle with a countdown that turns into a close button.
//
//   if (PanelLoadAds* p = PanelLoadAds::Instance()) p->ShowPanel("teleport");
//
// The frame is the child "Panel" of this object (or set in scene data); the
// countdown label and button are the first below this object. The countdown
// button closes the break once it is usable; scene data need not bind it.
// One panel serves the whole run; copies arriving with later scenes remove
// themselves.
#include <cstdint>
#include <string>

#include "Base/Ads/Scripts/QativeAd.h"
#include "PelliorSDK/AdUnitConfig.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Handle.h"
#include "engine/routine/Routine.h"

namespace engine {
class Text;
class Button;
}  // namespace engine

class PanelLoadAds : public engine::Component {
public:
    using AdType = AdUnitConfig::AdType;
    // Real seconds a break waits for its interstitial to open before it
    // offers the countdown anyway.
    static constexpr double kAdOpenTimeout = 5;

    // The panel in use, or null.
    static PanelLoadAds* Instance();

    void Fields(engine::FieldVisitor& v) override;
    void OnCreate() override;
    void OnStart() override;
    void OnDestroy() override;

    void ShowPanel(const std::string& position);
    void ClosePanel();
    bool IsPanelActive() const;
    void OnAdClosed(AdType type);

    engine::ObjectRef panel;
    engine::Ref<engine::Text> txtCountDown;
    engine::Ref<engine::Button> btnCountDown;
    int32_t TimeRemain = 0;
    bool _countdownRunning = false;
    bool _countdownInitialized = false;
    engine::RoutineHandle _realtimeTickCo;

private:
    void CacheRefs();
    void StartCountdown();
    void OnNativeBreakAd(QativeAd::AdEvent e);
    void CountDownTime();
    engine::Routine RealtimeTick();

    static inline engine::Ref<PanelLoadAds> instance_;
    // A copy that removes itself does nothing else.
    bool duplicate_ = false;
    // A full-screen ad opened during the current break.
    bool adShownThisBreak_ = false;
    double breakOpenedAt_ = 0;
    engine::Subscription sceneLoaded_;
    engine::Subscription closeClicked_;
    engine::Subscription adShown_;
    engine::Subscription adClosed_;
    // The native interstitial of the current break.
    engine::Subscription nativeResult_;
};
