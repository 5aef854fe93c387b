/*
 * Shows a native ad as a horizontal strip at the top or bottom of the screen, placed from the
 * screen size, safe area and margins instead of a placeholder object. LoadAd asks for the unit ids
 * in order, moving on at each failure message; a success marks the strip ready, restarts the
 * refresh timer and shows the strip if that was wanted. ShowInternal computes the rectangle, keeps
 * it inside the viewport and hands it to the plugin. The flags _isLoading, isReady_ and _isShowing
 * tie the plugin's messages to the public calls, and outcomes leave through RaiseResult.
 */
#include "Base/Ads/Scripts/QativeBanner.h"

#include "Base/Ads/Scripts/QativePlugin.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <exception>
#include <string>

#include "engine/core/Object.h"
#include "engine/core/Registry.h"
#include "engine/log/Log.h"
#include "engine/platform/Platform.h"

BW_REGISTER_COMPONENT(QativeBanner);

namespace {

// An empty string counts as blank too, since all_of is true for an empty range. The unsigned char
// parameter matters: std::isspace is undefined for negative char values.
bool IsBlank(const std::string& s) {
    return std::all_of(s.begin(), s.end(), [](unsigned char c) { return std::isspace(c) != 0; });
}

// In the default rounding mode halves go to the even side: 10.5 gives 10 and 11.5 gives 12.
int RoundEven(float v) { return static_cast<int>(std::nearbyint(v)); }

// The strip's values are whole pixels; they print without a fraction.
std::string Num(float v) { return std::to_string(static_cast<long long>(v)); }

}  // namespace

QativeBanner::QativeBanner() {
    RegisterMessage("OnAdLoaded", [this](const std::string& t) { OnAdLoaded(t); });
    RegisterMessage("OnAdFailedToLoad", [this](const std::string& t) { OnAdFailedToLoad(t); });
    RegisterMessage("OnAdShown", [this](const std::string&) { RaiseResult(AdEvent::Show); });
    RegisterMessage("OnAdShowFailed", [this](const std::string&) {
        // Cleared before the event, so that a listener may ask for another show at once.
        _isShowing = false;
        RaiseResult(AdEvent::ShowFailed);
    });
    RegisterMessage("OnAdShowSuccess", [this](const std::string&) {
        _isShowing = false;
        RaiseResult(AdEvent::ShowSuccess);
    });
    RegisterMessage("OnAdClicked", [this](const std::string&) { RaiseResult(AdEvent::Click); });
    RegisterMessage("OnAdDestroyed", [this](const std::string&) {
        // The next ShowAd has to load first. adInstance stays open and can serve that load.
        isReady_ = false;
        _isShowing = false;
        RaiseResult(AdEvent::Destroyed);
    });
}

void QativeBanner::Fields(engine::FieldVisitor& v) {
    v.Field("placementName", placementName);
    v.Field("itemName", itemName);
    v.Field("priorityAdUnitIds", priorityAdUnitIds);
    v.Field("layoutName", layoutName);
    v.Field("desiredAspectRatio", desiredAspectRatio);
    v.Field("desiredScaleType", desiredScaleType);
    v.Field("showCloseButtonAfterSeconds", showCloseButtonAfterSeconds);
    v.Field("enableCloseButtonAfterSeconds", enableCloseButtonAfterSeconds);
    v.Field("isSupportMedia", isSupportMedia);
    v.Field("position", position);
    v.Field("bannerHeightPx", bannerHeightPx);
    v.Field("horizontalMarginPx", horizontalMarginPx);
    v.Field("verticalOffsetPx", verticalOffsetPx);
    v.Field("loadOnStart", loadOnStart);
    v.Field("showOnLoaded", showOnLoaded);
    v.Field("autoRefreshSeconds", autoRefreshSeconds);
    v.Field("verboseLog", verboseLog);
}

std::string QativeBanner::Line(const std::string& message) const {
    return _tag + " [" + itemName + "/" + placementName + "] " + message;
}
void QativeBanner::Warn(const std::string& message) const { engine::Log::Warning(Line(message)); }
void QativeBanner::Info(const std::string& message) const {
    if (verboseLog) engine::Log::Info(Line(message));
}

void QativeBanner::OnCreate() {
    // The name must be in place before an instance is opened under it.
    GetObject()->SetName(placementName);
    // Opening an instance may start the vendor's SDK on a phone: not before
    // ad requests are allowed. The first load opens it otherwise.
    if (QativePlugin::RequestsAllowed()) InitializePlugin();
}

void QativeBanner::OnStart() {
    if (!loadOnStart) return;
    if (QativePlugin::RequestsAllowed()) {
        LoadAd();
        return;
    }
    // The strip starts with the first scene, before consent has been
    // gathered: it loads once ad requests are allowed, never without.
    StartRoutine(LoadOnceAllowed());
}

engine::Routine QativeBanner::LoadOnceAllowed() {
    // While requests stay forbidden the routine just keeps waiting, and listeners are told
    // nothing.
    co_await engine::WaitUntil{[] { return QativePlugin::RequestsAllowed(); }};
    LoadAd();
}

void QativeBanner::OnDestroy() {
    // Stopped first, so that the timer cannot reload an ad that is being torn down.
    StopRefresh();
    TryDestroyNativeSilently();
    RaiseResult(AdEvent::Destroyed);
}

// ---- the bridge

void QativeBanner::InitializePlugin() {
    adInstance.Release();
    try {
        adInstance = QativePlugin::OpenAdInstance(placementName);
        Info("Android plugin initialized.");
    } catch (const std::exception& ex) {
        Warn(std::string("Android plugin init failed: ") + ex.what());
        // A null handle is how EnsureAdInstance learns of the failure.
        adInstance.Release();
    }
}

bool QativeBanner::EnsureAdInstance() {
    if (adInstance.IsNull()) InitializePlugin();
    return !adInstance.IsNull();
}

void QativeBanner::TryDestroyNativeSilently() {
    if (adInstance.IsNull()) return;
    // Whatever is thrown is swallowed here, so that the handle is still released and OnDestroy
    // still gets to raise Destroyed.
    try {
        QativePlugin::DestroyAd(placementName);
    } catch (...) {
    }
    adInstance.Release();
}

void QativeBanner::DestroyAd() {
    isReady_ = false;
    // Unlike in TryDestroyNativeSilently, a failure is logged and leaves adInstance open. The two
    // local Java handles are released on both paths, and None is raised even when there was no
    // instance.
    if (!adInstance.IsNull()) {
        engine::JavaClass cls;
        engine::JavaObject manager;
        try {
            cls = engine::JavaClass::Open(ManagerClassName);
            manager = cls.CallStaticObject("getInstance", {});
            manager.CallVoid("destroyAd", {engine::JavaValue::String(placementName)});
            adInstance.Release();
        } catch (const std::exception& ex) {
            Warn(std::string("DestroyAd error: ") + ex.what());
        }
        manager.Release();
        cls.Release();
    }
    _isShowing = false;
    RaiseResult(AdEvent::None);
}

// ---- loading

void QativeBanner::LoadAd(std::function<void(AdEvent)> oneShot, float) {
    if (_isLoading) return;
    if (!QativePlugin::RequestsAllowed()) {
        Info("Consent does not allow ad requests; nothing loaded.");
        return;
    }
    _isLoading = true;
    // Stored only after both guards, so a call that is turned away does not disturb the callback
    // of the load in progress.
    results_.oneShot = std::move(oneShot);
    isReady_ = false;
    RaiseResult(AdEvent::LoadRequest);
    bool canTry = true;
    if (priorityAdUnitIds.empty()) {
        Warn("No ad unit IDs configured. Abort load.");
        // With no ids the instance is not even opened.
        canTry = false;
    } else if (!EnsureAdInstance()) {
        canTry = false;
    }
    if (!canTry) {
        _isLoading = false;
        RaiseResult(AdEvent::LoadNotAvaiable);
        return;
    }
    // Reached only when a load is really about to start; an attempt that failed above leaves a
    // running timer in place to try again.
    StopRefresh();
    _currentIndex = 0;
    TryLoadCurrentId();
}

void QativeBanner::TryLoadCurrentId() {
    const QativePlugin::LoadSettings settings{layoutName,
                                              static_cast<int32_t>(desiredAspectRatio),
                                              static_cast<int32_t>(desiredScaleType),
                                              showCloseButtonAfterSeconds,
                                              enableCloseButtonAfterSeconds,
                                              isSupportMedia};
    // After a request has gone out, _isLoading stays set until a message arrives. Exhausted means
    // there was no usable id from _currentIndex on, so the load ends here.
    const QativePlugin::TryResult result = QativePlugin::TryIdsFrom(
        priorityAdUnitIds, _currentIndex, IsBlank,
        [&](const std::string& id) {
            QativePlugin::CallLoad(adInstance, id, settings);
            Info("Load try ID[" + std::to_string(_currentIndex) + "] = " + id);
            return true;
        },
        [this](const std::string& m) { Warn(m); });
    if (result != QativePlugin::TryResult::Exhausted) return;
    _isLoading = false;
    RaiseResult(AdEvent::LoadNotAvaiable);
    onAllIdsFailed.Invoke();
}

void QativeBanner::OnAdLoaded(const std::string&) {
    _isLoading = false;
    isReady_ = true;
    RaiseResult(AdEvent::LoadAvaiable);
    if (autoRefreshSeconds > 0) {
        // Restarting the timer counts the interval from this answer and prevents two routines from
        // running side by side.
        StopRefresh();
        _coRefresh = StartRoutine(CoAutoRefresh());
    }
    if (_wantShowAfterLoad || showOnLoaded) {
        _wantShowAfterLoad = false;
        ShowInternal();
    }
}

void QativeBanner::OnAdFailedToLoad(const std::string&) {
    isReady_ = false;
    // With three ids, failures at 0 and 1 lead to tries at 1 and 2; the third failure makes the
    // index 3, and the load is reported as failed.
    ++_currentIndex;
    if (_currentIndex < static_cast<int32_t>(priorityAdUnitIds.size())) {
        TryLoadCurrentId();
        return;
    }
    _isLoading = false;
    RaiseResult(AdEvent::LoadNotAvaiable);
    onAllIdsFailed.Invoke();
}

// ---- showing

void QativeBanner::ShowAd(std::function<void(AdEvent)> oneShot) {
    results_.oneShot = std::move(oneShot);
    if (_isShowing) return;
    if (isReady_) {
        ShowInternal();
        return;
    }
    // OnAdLoaded shows the strip once it is ready, even when showOnLoaded is off.
    _wantShowAfterLoad = true;
    if (!_isLoading) LoadAd();
}

int QativeBanner::GetNativeViewportHeight() const {
    const int h = engine::Platform::ScreenHeight();
    const engine::Rect safe = engine::Platform::SafeArea();
    // The safe area is measured from the bottom, so its upper edge is y plus height. With a screen
    // 2400 high and a safe area at y 60, height 2240, the edge is 2300, the top inset 100 and the
    // result 2300. It is never below 1.
    const int top = RoundEven(safe.y + safe.height);
    const int topInset = std::clamp(h - top, 0, std::max(h, 0));
    return std::max(1, h - topInset);
}

QativeBanner::StripRect QativeBanner::ComputeBannerRect() const {
    const int w = engine::Platform::ScreenWidth();
    const int h = engine::Platform::ScreenHeight();
    const int viewH = GetNativeViewportHeight();
    const engine::Rect safe = engine::Platform::SafeArea();
    const int top = RoundEven(safe.y + safe.height);
    const int safeBottom = std::clamp(RoundEven(safe.y), 0, viewH);
    // The viewport already excludes the top inset, so in that example safeTop is 2300 - 2300 = 0,
    // while safeBottom is 60.
    const int safeTop = std::clamp(viewH - top, 0, viewH);
    (void)h;
    StripRect r;
    // On a screen 1080 wide, a margin of 20 gives x 20 and width 1040. A margin of 600 would give
    // -120, which is raised to 1; a negative margin gives x 0 and the full width.
    r.width = static_cast<float>(std::clamp(w - 2 * horizontalMarginPx, 1, std::max(w, 1)));
    r.x = static_cast<float>(std::clamp(horizontalMarginPx, 0, std::max(w - 1, 0)));
    const int offset = std::max(verticalOffsetPx, 0);
    const int height = bannerHeightPx < 2 ? 1 : bannerHeightPx;
    r.height = static_cast<float>(height);
    // y is the strip's upper edge, counted downwards. In a viewport of 2300 with safeBottom 60,
    // offset 10 and height 150, a bottom strip gets 2300 - 10 - 150 - 60 = 2080.
    r.y = static_cast<float>(position == BannerPosition::Top ? safeTop + offset
                                                             : viewH - offset - height - safeBottom);
    if (verboseLog)
        engine::Log::Info(_tag + " [" + itemName + "/" + placementName + "] ComputeRect -> viewH=" + std::to_string(viewH) +
         ", safeTop=" + std::to_string(safeTop) + ", safeBottom=" + std::to_string(safeBottom) +
         ", x=" + Num(r.x) + ", yTop=" + Num(r.y) + ", w=" + Num(r.width) + ", h=" + Num(r.height));
    return r;
}

QativeBanner::StripRect QativeBanner::ClampRectIntoViewport(StripRect r, int viewH) const {
    // Only y is moved, the height is kept: in a viewport of 2300 a strip of 150 starts at 2150 at
    // the latest, and one taller than the viewport starts at 0.
    r.y = std::clamp(r.y, 0.0f, static_cast<float>(std::max(0.0f, viewH - r.height)));
    return r;
}

void QativeBanner::ShowInternal() {
    if (_isShowing) return;
    // Set before ShowRequest is raised, so that a listener calling ShowAd does not enter this
    // method again.
    _isShowing = true;
    RaiseResult(AdEvent::ShowRequest);
    if (!EnsureAdInstance()) {
        _isShowing = false;
        RaiseResult(AdEvent::ShowFailed);
        return;
    }
    const int viewH = GetNativeViewportHeight();
    StripRect r = ClampRectIntoViewport(ComputeBannerRect(), viewH);
    // The clamp can still leave the strip touching the edge: y 2150 with height 150 ends exactly
    // at 2300, and y becomes 2149 below.
    int x = static_cast<int>(r.x), y = static_cast<int>(r.y);
    int w = static_cast<int>(r.width), h = static_cast<int>(r.height);
    // A strip flush with the bottom edge is drawn one pixel above it.
    if (y + h >= viewH) y = std::max(0, viewH - h - 1);
    if (verboseLog)
        engine::Log::Info(_tag + " [" + itemName + "/" + placementName + "] FINAL -> x=" + std::to_string(x) +
         ", yTop=" + std::to_string(y) + ", w=" + std::to_string(w) + ", h=" + std::to_string(h) +
         ", ViewH=" + std::to_string(viewH));
    using engine::JavaValue;
    try {
        adInstance.CallVoid("showAd", {JavaValue::Int(x), JavaValue::Int(y), JavaValue::Int(w), JavaValue::Int(h)});
        // This reports that the call returned without an exception; the plugin's OnAdShowSuccess
        // message raises the same event again when it comes.
        RaiseResult(AdEvent::ShowSuccess);
    } catch (const std::exception& ex) {
        Warn(std::string("showAd exception: ") + ex.what());
        RaiseResult(AdEvent::ShowFailed);
    }
    _isShowing = false;
}

// ---- dispatch

void QativeBanner::RaiseResult(AdEvent e) {
    results_.Raise(e, onResult, [this](const std::string& m) { Warn(m); });
}

// ---- refresh

void QativeBanner::StopRefresh() {
    if (_coRefresh) StopRoutine(_coRefresh);
    _coRefresh = {};
}

void QativeBanner::SafeCall(const std::function<void()>& fn) {
    // Catching here keeps an exception from a listener or the bridge from ending the refresh
    // routine.
    try {
        fn();
    } catch (const std::exception& ex) {
        Warn(std::string("SafeCall error: ") + ex.what());
    }
}

engine::Routine QativeBanner::CoAutoRefresh() {
    // The setting is read anew on each pass, so setting it to 0 ends the loop after the current
    // round.
    while (autoRefreshSeconds > 0) {
        co_await engine::WaitRealSeconds(static_cast<float>(autoRefreshSeconds));
        if (!IsActiveAndEnabled()) co_return;
        SafeCall([this] { DestroyAd(); });
        co_await engine::NextFrame();
        SafeCall([this] {
            LoadAd();
            // The strip is normally still loading here, so this call just notes the wish to show
            // and OnAdLoaded carries it out.
            if (showOnLoaded) ShowAd();
        });
    }
}
