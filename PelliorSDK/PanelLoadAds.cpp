/*
 * Runs an ad break that stops game time, waits for an interstitial to end and lets the player out
 * after a countdown. ShowPanel opens the panel and requests the ad from the native source or the
 * ad manager. A close, a failed native show or a timeout leads to StartCountdown, which
 * _countdownInitialized limits to once per break. RealtimeTick does the counting and watches for
 * an ad that does not open, using adShownThisBreak_ and breakOpenedAt_. ClosePanel hides the panel
 * and starts time again.
 */
#include "PelliorSDK/QAdManager.h"
#include "PelliorSDK/PanelLoadAds.h"

#include "PelliorSDK/AdManager.h"
#include "PelliorSDK/FirebaseManager.h"
#include "PelliorSDK/GameConfig.h"
#include "PelliorSDK/KeepFirstInstance.h"
#include "engine/core/Object.h"
#include "engine/core/Registry.h"
#include "engine/log/Log.h"
#include "engine/scene/SceneManager.h"
#include "engine/store/SettingsStore.h"
#include "engine/time/Time.h"
#include "engine/ui/Controls.h"
#include "engine/ui/Graphics.h"

BW_REGISTER_COMPONENT(PanelLoadAds);

namespace {

// The medium rectangle that OnAdClosed puts up is not among these types, so its own events cannot
// feed back into the break.
bool EndsBreakAd(AdUnitConfig::AdType type) {
    using AdType = AdUnitConfig::AdType;
    return type == AdType::Interstitial || type == AdType::InterstitialOpen || type == AdType::NativeOverlay;
}

}  // namespace

PanelLoadAds* PanelLoadAds::Instance() { return instance_.Get(); }

void PanelLoadAds::Fields(engine::FieldVisitor& v) {
    v.Field("panel", panel);
    v.Field("txtCountDown", txtCountDown);
    v.Field("btnCountDown", btnCountDown);
}

void PanelLoadAds::OnCreate() {
    if (!KeepFirstInstance(instance_, this)) {
        duplicate_ = true;
        return;
    }
    RegisterMethod("ClosePanel", [this] { ClosePanel(); });
    RegisterMessage("ShowPanel", [this](const std::string& position) { ShowPanel(position); });
    CacheRefs();
    // Objects found in one scene may be gone after the next load; CacheRefs looks up again
    // whichever references have become empty.
    sceneLoaded_ = engine::SceneManager::SceneLoaded().Subscribe(
        [this](const engine::SceneInfo&, engine::LoadMode) { CacheRefs(); });
    if (AdManager* ads = AdManager::Instance()) {
        adShown_ = ads->OnAdShown.Subscribe([this](AdType type) {
            if (IsPanelActive() && EndsBreakAd(type)) adShownThisBreak_ = true;
        });
        adClosed_ = ads->OnAdClosed.Subscribe([this](AdType type) { OnAdClosed(type); });
    }
}

void PanelLoadAds::OnStart() {
    if (duplicate_) return;
    // Two tickers would take two off the count every second, so an earlier one is stopped first.
    StopRoutine(_realtimeTickCo);
    _realtimeTickCo = StartRoutine(RealtimeTick());
    if (engine::Button* b = btnCountDown.Get()) closeClicked_ = b->onClick.Subscribe([this] { ClosePanel(); });
    if (engine::Object* p = panel.Get()) p->SetActive(false);
}

void PanelLoadAds::OnDestroy() {
    sceneLoaded_.Release();
    closeClicked_.Release();
    adShown_.Release();
    adClosed_.Release();
    nativeResult_.Release();
}

void PanelLoadAds::CacheRefs() {
    engine::Object* self = GetObject();
    // A panel set in scene data or found earlier is kept. Otherwise the child "Panel" is tried
    // first, then an object named "PanelLoadAds" anywhere.
    if (!panel.Get()) {
        engine::Object* found = self->FindChild("Panel");
        if (!found) {
            found = engine::Object::Find("PanelLoadAds");
            // Our own object cannot be the panel: hiding it would stop the
            // countdown ticker with it, and the break could never be closed.
            if (found == self) found = nullptr;
        }
        panel = found;
        if (!found) engine::Log::Error("PanelLoadAds: 'panel' is null. Assign in Inspector or fix the path/tag.");
    }
    if (!txtCountDown.Get()) txtCountDown = self->GetComponentInChildren<engine::Text>(true);
    if (!btnCountDown.Get()) btnCountDown = self->GetComponentInChildren<engine::Button>(true);
}

bool PanelLoadAds::IsPanelActive() const {
    engine::Object* p = panel.Get();
    return p && p->ActiveSelf();
}

void PanelLoadAds::ShowPanel(const std::string& position) {
    AdManager* ads = AdManager::Instance();
    if (!ads) return;
    // Before the intro has been played no break interrupts the player.
    if (engine::Settings::GetInt("tutorial", 0) == 0) return;
    // The checks that can refuse a break come before the panel and the time scale are touched, so
    // a refused break leaves play running.
    if (!ads->IsDurationPanelBreak()) return;
    if (ads->IsFullScreenAdShowing()) {
        engine::Log::Warning(std::string("[AdManager] ") + AdManager::kFullScreenUpLine);
        return;
    }
    CacheRefs();
    engine::Object* p = panel.Get();
    if (!p) return;

    p->SetActive(true);
    // The state is reset before the ad is requested: a failure or close reported during the
    // request may already start the countdown, and a later reset would wipe it out.
    _countdownRunning = false;
    _countdownInitialized = false;
    adShownThisBreak_ = false;
    // Taken from the real clock, since game time stands still during the break and could not
    // measure the timeout.
    breakOpenedAt_ = engine::Time::RealNowPrecise();
    if (engine::Button* b = btnCountDown.Get()) b->interactable = false;
    if (engine::Text* t = txtCountDown.Get()) t->text.clear();

    // A ready native interstitial serves the break, and its close ends it.
    if (QAdManager* native = QAdManager::Instance(); native && native->IsInterstitialReady()) {
        // Followed like the network's: a native interstitial that fails to
        // show sends no close, and the break must not hold time at 0 for it.
        nativeResult_.Release();
        if (QativeAd* inter = native->qInterstitial.Get())
            nativeResult_ = inter->onResult.Subscribe([this](QativeAd::AdEvent e) { OnNativeBreakAd(e); });
        // The native ad may call back after this component is destroyed; the reference then tests
        // false, where a captured this would dangle.
        engine::Ref<PanelLoadAds> self = this;
        native->ShowInterstitial(AdType::Interstitial, "loadads", [self] {
            if (self) self->OnAdClosed(AdType::Interstitial);
        });
    } else {
        ads->ShowAd(AdType::Interstitial, "loadads");
    }

    if (FirebaseManager* analytics = FirebaseManager::Instance())
        analytics->LogEvent("panel_load_ads",
                            {{"position", position}, {"scene", engine::SceneManager::ActiveScene().name}});
    // The ticker waits in real seconds, so it keeps running at time scale 0.
    engine::Time::SetTimeScale(0);
}

void PanelLoadAds::OnAdClosed(AdType type) {
    if (!IsPanelActive() || !EndsBreakAd(type)) return;
    // Comes before the countdown test, so the rectangle appears even when the timeout has already
    // started the countdown; the running count is then left alone.
    if (AdManager* ads = AdManager::Instance()) ads->ShowAd(AdType::MREC, "");
    if (_countdownInitialized) return;
    StartCountdown();
}

void PanelLoadAds::OnNativeBreakAd(QativeAd::AdEvent e) {
    if (!IsPanelActive()) return;
    // Marks the ad as open so that the ticker does not time out while the player watches it; the
    // countdown then waits for the close.
    if (e == QativeAd::AdEvent::Show || e == QativeAd::AdEvent::ShowSuccess) {
        adShownThisBreak_ = true;
    } else if (e == QativeAd::AdEvent::ShowFailed && !_countdownInitialized) {
        engine::Log::Warning("PanelLoadAds: the break's native interstitial failed to show; offering the countdown.");
        StartCountdown();
    }
}

void PanelLoadAds::StartCountdown() {
    _countdownInitialized = true;
    TimeRemain = GameConfig::CountDownTime;
    if (engine::Text* t = txtCountDown.Get()) t->text = std::to_string(TimeRemain);
    // The label already shows the full number; the ticker starts counting on its next round.
    _countdownRunning = true;
}

engine::Routine PanelLoadAds::RealtimeTick() {
    for (;;) {
        // Counting comes before the timeout test, so a countdown started by the timeout takes its
        // first step one round later. With rounds a second apart, the 5 s timeout is noticed at
        // the first round at or after 5 s.
        if (IsPanelActive() && _countdownRunning) CountDownTime();
        // An interstitial that never opens (its show failed) sends no close:
        // without this the break would hold game time at 0 for good.
        if (IsPanelActive() && !_countdownInitialized && !adShownThisBreak_ &&
            engine::Time::RealNowPrecise() - breakOpenedAt_ >= kAdOpenTimeout) {
            engine::Log::Warning("PanelLoadAds: the break's interstitial did not open; offering the countdown.");
            StartCountdown();
        }
        co_await engine::WaitRealSeconds(1);
    }
}

// One step per tick, showing the number before lowering it. From TimeRemain 3 the ticks show 3, 2
// and 1, and the fourth finds 0, writes "Close" and enables the button. Later ticks repeat that
// last state without harm.
void PanelLoadAds::CountDownTime() {
    engine::Text* t = txtCountDown.Get();
    engine::Button* b = btnCountDown.Get();
    if (!t || !b) return;
    if (TimeRemain <= 0) {
        b->interactable = true;
        t->text = "Close";
        return;
    }
    b->interactable = false;
    t->text = std::to_string(TimeRemain);
    --TimeRemain;
}

void PanelLoadAds::ClosePanel() {
    engine::Object* p = panel.Get();
    if (!p) return;
    // Game time returns to scale 1, whatever it was before the break.
    engine::Time::SetTimeScale(1);
    p->SetActive(false);
    _countdownRunning = false;
    _countdownInitialized = false;
    // Late events from this break's native ad must not reach the next break.
    nativeResult_.Release();
    if (AdManager* ads = AdManager::Instance()) {
        ads->UpdateTimeShow();
        ads->HideMREC();
        ads->HideBanner();
    }
}
