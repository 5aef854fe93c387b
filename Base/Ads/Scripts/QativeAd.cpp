/*
 * Carries one native ad through loading, showing, destroying and refreshing by calling a Java
 * object and reacting to the messages it sends back. LoadAd starts at the first unit id, and
 * OnAdFailedToLoad moves on until one succeeds or the list ends. OnAdLoaded marks the ad ready;
 * ShowAd then passes the placeholder's pixel rectangle to the plugin, and a show asked for too
 * early is remembered until that moment. The flags _isLoading, _isShowing and isCanShowAd are
 * shared by these paths and decide which calls go through. Events leave through RaiseResult, and a
 * timed routine reloads banner placements.
 */
#include "Base/Ads/Scripts/QativeAd.h"

#include "Base/Ads/Scripts/QativePlugin.h"

#include <algorithm>
#include <cmath>
#include <exception>

#include <nlohmann/json.hpp>

#include "engine/core/Object.h"
#include "engine/core/Registry.h"
#include "engine/log/Log.h"
#include "engine/platform/Platform.h"
#include "engine/render/Camera.h"
#include "engine/time/Time.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"

BW_REGISTER_COMPONENT(QativeAd);

namespace {

// The map lives inside the function so that it exists on first use, even when a source registers
// itself during the static initialisation of another source file.
std::map<std::string, std::function<int()>>& RefreshSources() {
    static std::map<std::string, std::function<int()>> sources;
    return sources;
}

// Round to nearest, a half going to the even neighbour.
float RoundEven(float v) { return std::nearbyint(v); }

}  // namespace

const char* QativeAd::ToString(AdEvent e) {
    switch (e) {
        case AdEvent::None: return "None";
        case AdEvent::LoadRequest: return "LoadRequest";
        case AdEvent::LoadAvaiable: return "LoadAvaiable";
        case AdEvent::LoadNotAvaiable: return "LoadNotAvaiable";
        case AdEvent::LoadTimeOut: return "LoadTimeOut";
        case AdEvent::ShowRequest: return "ShowRequest";
        case AdEvent::Show: return "Show";
        case AdEvent::ShowFailed: return "ShowFailed";
        case AdEvent::ShowSuccess: return "ShowSuccess";
        case AdEvent::Click: return "Click";
        case AdEvent::Destroyed: return "Destroyed";
    }
    // Reached only by a value outside the enum, such as an arbitrary number cast to AdEvent.
    return "?";
}

void QativeAd::RegisterRefreshTimeSource(const std::string& className, std::function<int()> read) {
    // A second registration under the same name replaces the first.
    RefreshSources()[className] = std::move(read);
}
void QativeAd::UnregisterRefreshTimeSource(const std::string& className) { RefreshSources().erase(className); }

QativeAd::QativeAd() {
    RegisterMessage("OnAdLoaded", [this](const std::string& t) { OnAdLoaded(t); });
    RegisterMessage("OnAdFailedToLoad", [this](const std::string& t) { OnAdFailedToLoad(t); });
    RegisterMessage("OnAdShown", [this](const std::string& t) { OnAdShown(t); });
    RegisterMessage("OnAdShowFailed", [this](const std::string& t) { OnAdShowFailed(t); });
    RegisterMessage("OnAdShowSuccess", [this](const std::string& t) { OnAdShowSuccess(t); });
    RegisterMessage("OnAdClicked", [this](const std::string& t) { OnAdClicked(t); });
    RegisterMessage("OnAdDestroyed", [this](const std::string& t) { OnAdDestroyed(t); });
    RegisterMessage("OnAdClosed", [this](const std::string& t) { OnAdClosed(t); });
}

void QativeAd::Fields(engine::FieldVisitor& v) {
    v.Field("placementName", placementName);
    v.Field("itemName", itemName);
    v.Field("priorityAdUnitIds", priorityAdUnitIds);
    v.Field("layoutName", layoutName);
    v.Field("desiredAspectRatio", desiredAspectRatio);
    v.Field("desiredScaleType", desiredScaleType);
    v.Field("showCloseButtonAfterSeconds", showCloseButtonAfterSeconds);
    v.Field("enableCloseButtonAfterSeconds", enableCloseButtonAfterSeconds);
    v.Field("isSupportMedia", isSupportMedia);
    v.Field("loadOnStart", loadOnStart);
    v.Field("showOnLoaded", showOnLoaded);
    v.Field("canvas", canvas);
    v.Field("uiCamera", uiCamera);
    v.Field("placeholderGo", placeholderGo);
    v.Field("IsBannerPlacement", IsBannerPlacement);
    v.Field("UseGameConfigRefreshTime", UseGameConfigRefreshTime);
    v.Field("AutoRefreshSeconds", AutoRefreshSeconds);
    v.Field("GameConfigClassName", GameConfigClassName);
    v.Field("verboseLog", verboseLog);
}

std::string QativeAd::Line(const std::string& message) const {
    // With the default names a line starts with "[QativeAd] [Interstitial/NativeInterstitial]".
    return _tag + " [" + itemName + "/" + placementName + "] " + message;
}
void QativeAd::Warn(const std::string& message) const { engine::Log::Warning(Line(message)); }
void QativeAd::Error(const std::string& message) const { engine::Log::Error(Line(message)); }
void QativeAd::Info(const std::string& message) const {
    if (verboseLog) engine::Log::Info(Line(message));
}

void QativeAd::SetPlaceholderActive(bool active) {
    if (engine::Object* p = placeholderGo.Get()) p->SetActive(active);
}

void QativeAd::OnCreate() {
    if (engine::Object* p = placeholderGo.Get()) {
        // Looked up only here: without a placeholder at this point GetScreenRect logs an error and
        // returns a zero rectangle, even if one is assigned later.
        placeholderRectransform = p->GetComponent<engine::RectTransform>();
        p->SetActive(false);
    }
    // Set before an instance is opened, so that the plugin's answers can find this object by name.
    GetObject()->SetName(placementName);
    // Opening an instance may start the vendor's SDK on a phone: not before
    // ad requests are allowed. The first load opens it otherwise.
    if (QativePlugin::RequestsAllowed()) InitializePlugin();
}

void QativeAd::OnStart() {
    if (loadOnStart) LoadAd();
}

void QativeAd::OnDestroy() {
    // The timer goes first, so that it cannot start another load once the ad is dropped.
    StopAutoRefresh();
    TryDestroyNativeSilently();
    RaiseResult(AdEvent::Destroyed);
}

// ---- the bridge

void QativeAd::InitializePlugin() {
    // The old handle is let go before a new one is opened. After a failure the handle is null,
    // which LoadAd tests for.
    adInstance.Release();
    try {
        adInstance = QativePlugin::OpenAdInstance(placementName);
    } catch (const std::exception& ex) {
        Error(std::string("Android plugin init failed: ") + ex.what());
        adInstance.Release();
    }
}

void QativeAd::TryDestroyNativeSilently() {
    // The handle is released only when the destroy call went through; after an exception it is
    // kept, and LoadAd goes on using it instead of opening a new one.
    try {
        QativePlugin::DestroyAd(placementName);
        adInstance.Release();
    } catch (const std::exception& ex) {
        Warn(std::string("DestroyAd error: ") + ex.what());
    }
}

// ---- loading

void QativeAd::LoadAd() {
    // The plugin answers later by message, so _isLoading stays set after this method returns and
    // turns away a second load until the outcome clears it.
    if (_isLoading) return;
    if (!QativePlugin::RequestsAllowed()) {
        Info("Consent does not allow ad requests; nothing loaded.");
        return;
    }
    _isLoading = true;
    if (priorityAdUnitIds.empty()) {
        Warn("No ad unit IDs in priorityAdUnitIds. Aborting load.");
        // Cleared before the event goes out, so that a listener calling LoadAd at once is not
        // turned away.
        _isLoading = false;
        RaiseResult(AdEvent::LoadNotAvaiable);
        return;
    }
    StopAutoRefresh();
    // Written without raising an event. IELoadAd polls this field, and a LoadAvaiable or
    // LoadNotAvaiable left from an earlier load would end its wait too soon.
    results_.status = AdEvent::LoadRequest;
    if (adInstance.IsNull()) InitializePlugin();
    if (adInstance.IsNull()) {
        _isLoading = false;
        Error("LoadAd: adInstance is null after InitializePlugin.");
        return;
    }
    currentAdIndex = 0;
    TryLoadWithCurrentIndex();
}

QativePlugin::LoadSettings QativeAd::Settings() const {
    // The values are matched to LoadSettings by position. Neighbours of the same type, like the
    // two casts or the two second counts, could be swapped without a compile error.
    return {layoutName,
            static_cast<int32_t>(desiredAspectRatio),
            static_cast<int32_t>(desiredScaleType),
            showCloseButtonAfterSeconds,
            enableCloseButtonAfterSeconds,
            isSupportMedia};
}

void QativeAd::TryLoadWithCurrentIndex() {
    // A request that went out leaves _isLoading set, and its outcome comes back through OnAdLoaded
    // or OnAdFailedToLoad. Exhausted means no usable id was left; that is reported at once,
    // without waiting for a message.
    const QativePlugin::TryResult result = QativePlugin::TryIdsFrom(
        priorityAdUnitIds, currentAdIndex, [](const std::string& id) { return id.empty(); },
        [this](const std::string& id) {
            if (adInstance.IsNull()) {
                _isLoading = false;
                Error("adInstance null. Cannot load.");
                return false;
            }
            QativePlugin::CallLoad(adInstance, id, Settings());
            return true;
        },
        [this](const std::string& m) { Warn(m); });
    if (result != QativePlugin::TryResult::Exhausted) return;
    _isLoading = false;
    RaiseResult(AdEvent::LoadNotAvaiable);
    onAllIdsFailed.Invoke();
}

void QativeAd::OnAdLoaded(const std::string& text) {
    _isLoading = false;
    isCanShowAd = true;
    results_.status = AdEvent::LoadAvaiable;
    if (!text.empty()) {
        // A banner is answered the same text every refresh: read once, as
        // a whole tree of it costs a dozen allocations for one string.
        if (text != answerRead_.text) {
            answerRead_.text = text;
            answerRead_.network.reset();
            // With exceptions switched off, malformed text gives a discarded value instead of a
            // throw, and the answer then names no network.
            nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
            if (!j.is_discarded() && j.is_object()) {
                auto it = j.find("mediationName");
                if (it != j.end() && it->is_string()) answerRead_.network = it->get<std::string>();
            }
        }
        // An answer that names no network leaves adapterName as it was.
        if (answerRead_.network) adapterName = *answerRead_.network;
    }
    RaiseResult(AdEvent::LoadAvaiable);
    if (IsBannerPlacement) StartAutoRefreshIfNeeded();
    if (_wantShowAfterLoad || showOnLoaded) {
        // The wish is used up before showing, so it does not carry over to a later load.
        _wantShowAfterLoad = false;
        ShowAd();
    }
}

void QativeAd::OnAdFailedToLoad(const std::string&) {
    isCanShowAd = false;
    // With two ids, the first failure moves the index from 0 to 1 and asks for the second; the
    // next makes it 2, past the end, and the load is given up.
    ++currentAdIndex;
    if (currentAdIndex < static_cast<int32_t>(priorityAdUnitIds.size())) {
        TryLoadWithCurrentIndex();
        return;
    }
    _isLoading = false;
    RaiseResult(AdEvent::LoadNotAvaiable);
    onAllIdsFailed.Invoke();
    // For a banner the timer is also the retry: after a full round of failures the list is tried
    // again from its first id one interval later.
    if (IsBannerPlacement) StartAutoRefreshIfNeeded();
}

// ---- showing

bool QativeAd::isHasCamera() {
    engine::Canvas* c = canvas.Get();
    if (!c) return false;
    // An overlay canvas is drawn without a camera, so an assigned one is dropped and the check
    // passes.
    if (c->renderMode == engine::CanvasRenderMode::ScreenOverlay) {
        uiCamera = nullptr;
        return true;
    }
    // An assigned uiCamera wins, then the canvas's own camera, then the main one. The choice is
    // written back to a canvas that has none.
    if (!uiCamera) {
        if (c->camera) uiCamera = c->camera.Get();
        else uiCamera = engine::Camera::Main();
    }
    if (!c->camera && uiCamera) c->camera = uiCamera.Get();
    return static_cast<bool>(uiCamera);
}

QativeAd::ScreenRectPx QativeAd::GetScreenRect() {
    engine::RectTransform* rt = placeholderRectransform.Get();
    engine::Canvas* c = canvas.Get();
    if (!rt || !c) {
        Error("Placeholder or Canvas is not assigned.");
        return {};
    }
    auto corners = rt->WorldCorners();
    engine::Vector3 bl = corners[0];
    engine::Vector3 tr = corners[2];
    // Rectangles of screen canvases already lie in screen pixels here; only
    // a canvas placed in the world goes through its camera.
    if (c->renderMode == engine::CanvasRenderMode::World && uiCamera) {
        bl = uiCamera->WorldToScreenPoint(bl);
        tr = uiCamera->WorldToScreenPoint(tr);
    }
    const float screenH = static_cast<float>(engine::Platform::ScreenHeight());
    ScreenRectPx r;
    r.x = RoundEven(bl.x);
    // The placeholder's y grows upwards, while the plugin's rectangle is measured from the top
    // edge. On a screen 1920 high, a placeholder from y 100 to 350 gives y = 1920 - 350 = 1570 and
    // height 250.
    r.y = RoundEven(screenH - tr.y);
    r.width = RoundEven(std::max(0.0f, tr.x - bl.x));
    r.height = RoundEven(std::max(0.0f, tr.y - bl.y));
    return r;
}

void QativeAd::ShowAd() {
    if (_isShowing) return;
    if (!isCanShowAd) {
        // OnAdLoaded fulfils this wish. A load already under way is left to finish rather than
        // started again.
        _wantShowAfterLoad = true;
        if (!_isLoading) LoadAd();
        return;
    }
    RaiseResult(AdEvent::ShowRequest);
    if (!isHasCamera()) {
        // Without a camera the ad is dropped rather than kept, so the next ShowAd has to load
        // again.
        DestroyAd();
        return;
    }
    _isShowing = true;
    SetPlaceholderActive(true);
    // Measured at the first show and then reused, so later movement of the placeholder is not
    // followed; only an all-zero result is measured again.
    if (placeholderRect.IsZero()) placeholderRect = GetScreenRect();
    if (adInstance.IsNull()) {
        _isShowing = false;
        return;
    }
    using engine::JavaValue;
    try {
        adInstance.CallVoid("showAd", {JavaValue::Int(static_cast<int32_t>(placeholderRect.x)),
                                       JavaValue::Int(static_cast<int32_t>(placeholderRect.y)),
                                       JavaValue::Int(static_cast<int32_t>(placeholderRect.width)),
                                       JavaValue::Int(static_cast<int32_t>(placeholderRect.height))});
        // Raised as soon as the call returns without an exception. The plugin's OnAdShowSuccess
        // message raises the same event, so listeners must cope with hearing it twice.
        RaiseResult(AdEvent::ShowSuccess);
    } catch (const std::exception& ex) {
        Warn(std::string("showAd exception: ") + ex.what());
        RaiseResult(AdEvent::ShowFailed);
    }
    _isShowing = false;
}

void QativeAd::DestroyAd() {
    // The refresh routine is left running, which CoAutoRefresh relies on, as it calls this method
    // itself. Destroying a banner by hand therefore does not end its refresh cycle.
    results_.status = AdEvent::None;
    isCanShowAd = false;
    SetPlaceholderActive(false);
    TryDestroyNativeSilently();
    _isShowing = false;
    RaiseResult(AdEvent::None);
}

// ---- answers

void QativeAd::OnAdShown(const std::string&) { RaiseResult(AdEvent::Show); }
void QativeAd::OnAdShowFailed(const std::string&) {
    // isCanShowAd is left alone, so ShowAd may try again without a new load.
    _isShowing = false;
    RaiseResult(AdEvent::ShowFailed);
    SetPlaceholderActive(false);
}
void QativeAd::OnAdShowSuccess(const std::string&) {
    _isShowing = false;
    RaiseResult(AdEvent::ShowSuccess);
}
void QativeAd::OnAdClicked(const std::string&) { RaiseResult(AdEvent::Click); }
void QativeAd::OnAdDestroyed(const std::string&) {
    isCanShowAd = false;
    _isShowing = false;
    SetPlaceholderActive(false);
    RaiseResult(AdEvent::Destroyed);
}
// The user closed a shown full-screen ad: the ad is dropped like any other,
// so listeners see the close as None.
void QativeAd::OnAdClosed(const std::string&) { DestroyAd(); }

// ---- dispatch

void QativeAd::RaiseResult(AdEvent e) {
    results_.Raise(e, onResult, [this](const std::string& m) { Warn(m); });
}

// ---- refresh

int QativeAd::TryReadBannerRefreshFromGameConfig() const {
    auto it = RefreshSources().find(GameConfigClassName);
    // An unregistered name, an empty function and a throwing one all give -1, which the caller
    // takes as no setting.
    if (it == RefreshSources().end() || !it->second) return -1;
    try {
        return it->second();
    } catch (...) {
        return -1;
    }
}

void QativeAd::StartAutoRefreshIfNeeded() {
    if (!IsBannerPlacement) return;
    int seconds = AutoRefreshSeconds;
    if (UseGameConfigRefreshTime) {
        // Only a positive answer overrides the component's own value: with AutoRefreshSeconds at
        // 30, an answer of 45 gives 45, while 0 or -1 keeps 30.
        int configured = TryReadBannerRefreshFromGameConfig();
        if (configured > 0) seconds = configured;
    }
    if (seconds <= 0) return;
    // Stopping the old routine first keeps a single timer per component and counts the interval
    // from the latest answer.
    StopAutoRefresh();
    _coAutoRefresh = StartRoutine(CoAutoRefresh(seconds));
}

void QativeAd::StopAutoRefresh() {
    if (_coAutoRefresh) StopRoutine(_coAutoRefresh);
    _coAutoRefresh = {};
}

engine::Routine QativeAd::CoAutoRefresh(int seconds) {
    while (IsBannerPlacement && seconds > 0) {
        co_await engine::WaitRealSeconds(static_cast<float>(seconds));
        // A disabled component ends the routine; a later load answer can start another. A load or
        // show in progress merely skips this round.
        if (!IsActiveAndEnabled()) co_return;
        if (_isLoading || _isShowing) continue;
        DestroyAd();
        co_await engine::NextFrame();
        _wantShowAfterLoad = showOnLoaded || _wantShowAfterLoad;
        // LoadAd stops the current refresh routine, which is this one, and the load's answer
        // starts its successor. The loop goes on only when LoadAd returns before that point, for
        // instance without consent.
        LoadAd();
    }
}

// ---- waiting routines

engine::Routine QativeAd::IELoadAd(std::function<void(AdEvent)> onResultCb, std::string name, float timeOut) {
    // There is room for one callback, so a newer routine replaces that of an older one.
    results_.oneShot = std::move(onResultCb);
    if (!name.empty()) itemName = name;
    float elapsed = 0;
    if (!isCanShowAd) LoadAd();
    while (results_.status != AdEvent::LoadAvaiable) {
        // Tested before the first wait, so a timeOut of 0 ends here unless the status is already
        // LoadAvaiable. Nothing is cancelled: a later answer from the plugin is still handled by
        // OnAdLoaded.
        if (elapsed >= timeOut) {
            RaiseResult(AdEvent::LoadTimeOut);
            co_return;
        }
        if (results_.status == AdEvent::LoadNotAvaiable) {
            RaiseResult(AdEvent::LoadNotAvaiable);
            co_return;
        }
        co_await engine::NextFrame();
        elapsed += engine::Time::DeltaTime();
    }
    if (showOnLoaded) ShowAd();
    while (results_.status == AdEvent::ShowRequest || results_.status == AdEvent::Show ||
           results_.status == AdEvent::ShowSuccess)
        co_await engine::NextFrame();
}

engine::Routine QativeAd::IEShowAd(std::function<void(AdEvent)> onResultCb, std::string name) {
    results_.oneShot = std::move(onResultCb);
    if (!name.empty()) itemName = name;
    // Unlike ShowAd, this routine does not start a load when no ad is ready.
    if (isCanShowAd) ShowAd();
    while (results_.status == AdEvent::ShowRequest || results_.status == AdEvent::Show ||
           results_.status == AdEvent::ShowSuccess)
        co_await engine::NextFrame();
}
