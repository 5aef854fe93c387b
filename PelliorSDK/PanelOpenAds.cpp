/*
 * Shows an app-open ad when the app returns to the foreground, with a popup whose slider fills
 * over `duration` while an ad may still be loading. OnAppStateChanged decides whether a return
 * qualifies, then shows a ready ad or requests a load; OnAdLoaded shows one that arrives while the
 * slider runs. A full slider, the ad's close or a third failed load hides the popup. isRunning and
 * shownThisReturn carry the state between these handlers.
 */
#include "PelliorSDK/PanelOpenAds.h"

#include <algorithm>
#include <string>

#include "PelliorSDK/AdManager.h"
#include "PelliorSDK/Native/FullScreenNativeAd.h"
#include "PelliorSDK/PanelLoadAds.h"
#include "engine/core/Object.h"
#include "engine/core/Registry.h"
#include "engine/log/Log.h"
#include "engine/platform/Platform.h"
#include "engine/time/Time.h"
#include "engine/ui/Controls.h"

BW_REGISTER_COMPONENT(PanelOpenAds);

void PanelOpenAds::Fields(engine::FieldVisitor& v) {
    v.Field("panelContent", panelContent);
    v.Field("slider", slider);
    v.Field("duration", duration, {0.01, 3600});
}

void PanelOpenAds::OnStart() {
    if (AdManager* ads = AdManager::Instance()) {
        adLoaded_ = ads->OnAdLoaded.Subscribe([this](AdType t) { OnAdLoaded(t); });
        adFailed_ = ads->OnAdFailedToLoad.Subscribe(
            [this](AdType t, const engine::AdError& e) { OnAdFailedToLoad(t, e); });
        adClosed_ = ads->OnAdClosed.Subscribe([this](AdType t) { OnAdClosed(t); });
    }
    appState_ = engine::AppStateNotifier::StateChanged().Subscribe(
        [this](engine::AppState s) { OnAppStateChanged(s); });
    if (engine::Object* p = panelContent.Get()) p->SetActive(false);
    ResetSlider();
}

void PanelOpenAds::OnDestroy() {
    adLoaded_.Release();
    adFailed_.Release();
    adClosed_.Release();
    appState_.Release();
    popupTween.Kill();
}

void PanelOpenAds::ResetSlider() {
    timer = 0;
    isRunning = false;
    if (engine::Slider* s = slider.Get()) s->SetValue(0);
}

void PanelOpenAds::StartSlider() {
    ResetSlider();
    isRunning = true;
}

void PanelOpenAds::OnUpdate() {
    if (!isRunning) return;
    timer += engine::Time::DeltaTime();
    engine::Slider* s = slider.Get();
    // Clamped because the last frame can overshoot: 5.1 s of a 5 s duration gives 1.02, which is
    // held at 1. Halfway through, the slider stands at half its maximum.
    if (s) s->SetValue(s->MaxValue() * std::clamp(timer / duration, 0.0f, 1.0f));
    if (timer >= duration) {
        if (s) s->SetValue(s->MaxValue());
        isRunning = false;
        HidePopup();
    }
}

void PanelOpenAds::OnAppStateChanged(engine::AppState state) {
    // This test and the next two keep an app-open ad from being stacked on the ad break, the
    // native panel or another full-screen ad.
    if (PanelLoadAds* breakPanel = PanelLoadAds::Instance(); breakPanel && breakPanel->IsPanelActive()) {
        engine::Log::Info("PanelLoadAds is showing, skip App Open Ad");
        return;
    }
    if (FullScreenNativeAd* native = FullScreenNativeAd::Instance(); native && native->IsAdShowing()) {
        engine::Log::Info("FullScreenNativeAd is showing, skip App Open Ad");
        return;
    }
    AdManager* ads = AdManager::Instance();
    if (ads && ads->IsFullScreenAdShowing()) {
        engine::Log::Info("A full-screen ad is showing, skip App Open Ad");
        return;
    }
    engine::Log::Info(std::string("OnAppStateChanged: ") + engine::ToString(state));
    // A move to the background ends here too, so the popup appears just on a return with a network
    // and with the interstitial interval passed.
    if (!ads || !ads->IsDurationInterstitialPass() || state != engine::AppState::Foreground ||
        engine::Platform::Reachability() == engine::NetworkReachability::NotReachable)
        return;
    bool shown = false;
    if (ads->IsAdReady(AdType::AppOpen)) {
        engine::Log::Info("App is in Foreground, showing App Open Ad");
        ResetSlider();
        shown = ads->ShowAd(AdType::AppOpen, "");
    } else {
        engine::Log::Info("App Open Ad not ready, loading ad");
        ads->LoadAdSequentially(AdType::AppOpen);
    }
    ShowPopup();
    // Written after ShowPopup, which clears the flag. Setting it earlier would lose the result,
    // and a load finishing while the slider runs could show a second ad for the same return.
    shownThisReturn = shown;
}

void PanelOpenAds::ShowPopup() {
    engine::Log::Info("ShowPopup called");
    shownThisReturn = false;
    StartSlider();
    engine::Object* p = panelContent.Get();
    if (!p) return;
    p->SetActive(true);
    p->GetTransform().SetLocalScale({0, 0, 0});
    // Stops a hide that is still waiting or shrinking, which would otherwise deactivate the panel
    // just shown.
    popupTween.Kill();
    popupTween = engine::Tween::Scale(p, 1.0f, 0.2f);
    popupTween.SetEase(engine::Ease::OutBack);
}

void PanelOpenAds::HidePopup() {
    engine::Log::Info("HidePopup called");
    // Failures are counted per popup, so the next one starts again from 0.
    failLoadAdsCount = 0;
    ResetSlider();
    popupTween.Kill();
    engine::Object* p = panelContent.Get();
    if (!p) return;
    engine::ObjectRef target(p);
    popupTween = engine::Tween::Scale(p, 0.0f, 0.3f);
    // The popup stays 2 s more and shrinks for 0.3 s, so it is deactivated about 2.3 s after the
    // call. The slider has already stopped by then, so an ad loaded in that time is not shown.
    popupTween.SetDelay(2).SetEase(engine::Ease::InBack).OnComplete([target] {
        if (engine::Object* o = target.Get()) o->SetActive(false);
    });
}

void PanelOpenAds::OnAdLoaded(AdType type) {
    if (type != AdType::AppOpen) return;
    engine::Log::Info("App Open Ad loaded successfully");
    if (!isRunning || shownThisReturn) return;
    // Keeps the result of the attempt: if the ad was not shown, a later load during the same popup
    // can try again.
    if (AdManager* ads = AdManager::Instance()) shownThisReturn = ads->ShowAd(AdType::AppOpen, "");
}

void PanelOpenAds::OnAdFailedToLoad(AdType type, const engine::AdError&) {
    // Failures that arrive after the slider has stopped are not counted.
    if (type != AdType::AppOpen || !isRunning) return;
    ++failLoadAdsCount;
    engine::Log::Error("App Open Ad failed to load.Count: " + std::to_string(failLoadAdsCount));
    // The first and second failures leave the popup up for another attempt; the third makes the
    // count 3 and hides it.
    if (failLoadAdsCount > 2) HidePopup();
}

void PanelOpenAds::OnAdClosed(AdType type) {
    if (type == AdType::AppOpen) HidePopup();
}
