/*
 * Puts up the frame panel around a native-overlay ad, takes it down, and closes it unaided after a
 * fixed wait. Both opening paths run ShowFrame, hide the banner and start an AutoCloseAds routine
 * numbered from openings_. CloseAd undoes an opening, whether the close button, the registered
 * "CloseAd" method or the timer calls it. The timer acts only if its number is still the latest
 * and the panel is still up.
 */
#include "PelliorSDK/Native/FullScreenNativeAd.h"

#include <cstdio>
#include <string>

#include "PelliorSDK/AdManager.h"
#include "PelliorSDK/FirebaseManager.h"
#include "PelliorSDK/KeepFirstInstance.h"
#include "engine/core/Object.h"
#include "engine/core/Registry.h"
#include "engine/log/Log.h"
#include "engine/platform/Platform.h"
#include "engine/ui/Controls.h"

BW_REGISTER_COMPONENT(FullScreenNativeAd);

namespace {

// Gives minutes and seconds, so 9 min 5 s past the hour logs as "09:05" and the opening and
// closing lines can be compared.
std::string ClockNow() {
    engine::DateTime now = engine::Platform::Now();
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%02d:%02d", now.minute, now.second);
    return buffer;
}

}  // namespace

FullScreenNativeAd* FullScreenNativeAd::Instance() { return instance_.Get(); }

void FullScreenNativeAd::Fields(engine::FieldVisitor& v) {
    v.Field("closeButton", closeButton);
    v.Field("panel", panel);
}

void FullScreenNativeAd::OnCreate() {
    // Only a copy that finds a panel already in use removes itself; two
    // arriving in one scene keep the first, rather than both going.
    if (!KeepFirstInstance(instance_, this)) {
        duplicate_ = true;
        return;
    }
    RegisterMethod("CloseAd", [this] { CloseAd(); });
    if (engine::Object* p = panel.Get()) p->SetActive(false);
}

void FullScreenNativeAd::OnStart() {
    if (duplicate_) return;
    if (engine::Button* b = closeButton.Get()) closeClicked_ = b->onClick.Subscribe([this] { CloseAd(); });
}

void FullScreenNativeAd::OnDestroy() { closeClicked_.Release(); }

bool FullScreenNativeAd::IsAdShowing() const {
    engine::Object* p = panel.Get();
    return p && p->ActiveSelf();
}

void FullScreenNativeAd::ShowFrame() {
    if (engine::Object* p = panel.Get()) p->SetActive(true);
    if (engine::Button* b = closeButton.Get()) b->GetObject()->SetActive(false);
}

void FullScreenNativeAd::OpenPanelOnly() {
    // _opened stays set until CloseAd, so a repeated call does not start another timer.
    if (_opened) return;
    _opened = true;
    engine::Log::Info("OpenPanelOnly called");
    ShowFrame();
    if (AdManager* ads = AdManager::Instance()) ads->HideBanner();
    // Incremented before the call, so the first opening passes 1. A second one raises openings_ to
    // 2, and the timer still holding 1 then ends without closing anything.
    StartRoutine(AutoCloseAds(++openings_));
}

void FullScreenNativeAd::ShowFullScreenAd() {
    engine::Log::Info("ShowFullScreenAd called");
    AdManager* ads = AdManager::Instance();
    // Checked before the frame is touched, so an ad that is not ready leaves no empty panel on
    // screen.
    if (!ads || !ads->IsAdReady(AdUnitConfig::AdType::NativeOverlay)) {
        engine::Log::Error("NativeOverlayAd is not loaded yet.");
        return;
    }
    ShowFrame();
    ads->HideBanner();
    ads->ShowAd(AdUnitConfig::AdType::NativeOverlay, "");
    StartRoutine(AutoCloseAds(++openings_));
}

void FullScreenNativeAd::CloseAd() {
    _opened = false;
    if (AdManager* ads = AdManager::Instance()) ads->HideNativeOverlay();
    if (engine::Object* p = panel.Get()) p->SetActive(false);
    if (engine::Button* b = closeButton.Get()) b->GetObject()->SetActive(false);
}

engine::Routine FullScreenNativeAd::AutoCloseAds(uint64_t opening) {
    engine::Log::Info("ShowCloseAds called:" + ClockNow());
    co_await engine::WaitRealSeconds(kAutoCloseSeconds);
    // The panel may have been destroyed during the wait.
    if (!panel.Get()) co_return;
    // Closing again after the player did would hide and destroy an overlay
    // loaded since, never shown, and restart the interval with no ad seen.
    if (opening != openings_ || !IsAdShowing()) {
        engine::Log::Info("Full-screen native ad already closed:" + ClockNow());
        co_return;
    }
    engine::Log::Info("Auto-closing the full-screen native ad:" + ClockNow());
    CloseAd();
    // Logged here and not in CloseAd, so closes by the player do not count as automatic ones.
    if (FirebaseManager* analytics = FirebaseManager::Instance()) analytics->LogEvent("ad_native_auto_hide");
}
