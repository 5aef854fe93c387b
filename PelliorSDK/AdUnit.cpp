/*
 * Takes one configured ad through its life: LoadAd asks the network, the answer lands in the slot
 * for the unit's type, and ShowAd presents what the slot holds. The network's events are turned
 * into reports to the ad manager, and some shows and revenue also go to analytics. Callbacks are
 * wrapped so that they end with the unit, and the manager is looked up again for each report
 * because it may be gone by then. Banners, full-screen ads and overlays take separate paths, since
 * they are held and released differently.
 */
#include "PelliorSDK/Native/FullScreenNativeAd.h"
#include "PelliorSDK/PanelLoadAds.h"
#include "PelliorSDK/AdUnit.h"

#include "PelliorSDK/AdManager.h"
#include "PelliorSDK/FirebaseManager.h"
#include "PelliorSDK/GameConfig.h"
#include "PelliorSDK/Monet/AdMobAutoTracker.h"
#include "Scripts/CinematicManager.h"
#include "engine/log/Log.h"
#include "engine/platform/Consent.h"
#include "engine/platform/Platform.h"
#include "engine/store/SettingsStore.h"

using AdType = AdUnitConfig::AdType;

namespace {
// LoadAd calls this only for the types it sends through AdNetwork::Load(), so of those just the
// two interstitial types reach the default.
engine::AdFormat FormatOf(AdType type) {
    switch (type) {
        case AdType::Banner: return engine::AdFormat::Banner;
        case AdType::MREC: return engine::AdFormat::MediumRectangle;
        case AdType::Rewarded: return engine::AdFormat::Rewarded;
        case AdType::AppOpen: return engine::AdFormat::AppOpen;
        case AdType::NativeOverlay: return engine::AdFormat::NativeOverlay;
        case AdType::RewardedInter: return engine::AdFormat::RewardedInterstitial;
        default: return engine::AdFormat::Interstitial;
    }
}
}  // namespace

// The wrapper holds life_ weakly. Once the unit is destroyed lock() gives null and fn, which has
// captured a bare `this`, is not run.
template <class F>
auto AdUnit::WhileAlive(F fn) {
    return [weak = std::weak_ptr<int>(life_), fn = std::move(fn)](auto&&... args) {
        if (weak.lock()) fn(std::forward<decltype(args)>(args)...);
    };
}

// MAX_RETRY is copied here, so a remote value that reaches GameConfig later does not change a unit
// that already exists.
AdUnit::AdUnit(AdUnitConfig cfg) : config(std::move(cfg)), MAX_RETRY(GameConfig::MaxRetryLoadAd) {
    adManager = AdManager::Instance();
}

AdUnit::~AdUnit() {
    // What is still held goes with the unit; the ad on screen stays with the
    // network until it closes.
    if (bannerView) bannerView->Destroy();
}

// The two interstitial types share a slot, which cannot clash because a unit has one type. Types
// without a slot give null; OnFullScreenLoaded() dereferences the result untested, which holds as
// long as LoadAd() passes that handler only for types listed here.
std::shared_ptr<engine::Ad>* AdUnit::FullScreenSlot() {
    switch (config.adType) {
        case AdType::Interstitial:
        case AdType::InterstitialOpen: return &interstitialAd;
        case AdType::Rewarded: return &rewardedAd;
        case AdType::AppOpen: return &appOpenAd;
        case AdType::RewardedInter: return &rewardedInterstitialAd;
        case AdType::NativeOverlay: return &nativeOverlayAd;
        default: return nullptr;
    }
}

// A banner counts as loaded from the moment LoadAd() creates its view, before the network has
// answered, so a second LoadAd() is turned away while the first is pending. An overlay is tested
// for presence only; the other formats must also pass CanShow().
bool AdUnit::IsLoaded() const {
    switch (config.adType) {
        case AdType::Banner:
        case AdType::MREC: return bannerView != nullptr;
        case AdType::Interstitial:
        case AdType::InterstitialOpen: return interstitialAd && interstitialAd->CanShow();
        case AdType::Rewarded: return rewardedAd && rewardedAd->CanShow();
        case AdType::AppOpen: return appOpenAd && appOpenAd->CanShow();
        case AdType::NativeOverlay: return nativeOverlayAd != nullptr;
        case AdType::RewardedInter: return rewardedInterstitialAd && rewardedInterstitialAd->CanShow();
        default: return false;
    }
}

bool AdUnit::IsShowingFullScreen() const {
    // If ad A is up when a load stores ad B, the slot knows only B, and showing_ still answers for
    // A.
    if (showing_ && showing_->IsOnScreen()) return true;
    for (const std::shared_ptr<engine::Ad>* ad :
         {&interstitialAd, &rewardedAd, &appOpenAd, &rewardedInterstitialAd, &nativeOverlayAd})
        if (*ad && (*ad)->IsOnScreen()) return true;
    return false;
}

// The early returns report nothing to the manager, so neither a loaded nor a failed event follows
// them. Past the guards the outcome arrives later, through a callback.
void AdUnit::LoadAd() {
    if (config.adUnitId.empty()) {
        engine::Log::Error("No valid ad unit ID provided for " + config.adName);
        return;
    }
    if (IsLoaded()) {
        engine::Log::Info(config.adName + " loaded............");
        return;
    }
    // No request may leave before the network has started or while consent
    // does not allow requests, whichever path asked for the load.
    if (!engine::AdNetwork::IsStarted() || !engine::Consent::CanRequestAds()) {
        engine::Log::Warning("[AdManager] Ad requests are not allowed yet; " + config.adName + " not loaded.");
        return;
    }
    engine::Log::Info("Loading ad " + config.adName + " with ID: " + config.adUnitId);
    // One handler serves all types loaded through AdNetwork::Load(); it picks the slot from the
    // unit's type when the answer comes.
    auto onFullScreen = WhileAlive([this](std::shared_ptr<engine::Ad> ad, std::optional<engine::AdError> error) {
        OnFullScreenLoaded(std::move(ad), std::move(error));
    });
    switch (config.adType) {
        case AdType::Banner:
        case AdType::MREC: {
            engine::Log::Info(">>>>>>>>>>>>>>>>>LoadBannerOrMREC<<<<<<<<<<<<<<");
            bool mrec = config.adType == AdType::MREC;
            engine::AdSize size = mrec ? engine::AdSize::MediumRectangle()
                                       : engine::AdSize::AnchoredAdaptive(engine::Platform::ScreenWidth());
            bannerView = std::make_shared<engine::BannerView>(config.adUnitId, size, config.position, mrec);
            // The handlers go on before Load(), so that an answer that comes at once is not
            // missed.
            AttachBannerHandlers(*bannerView);
            bannerView->Load();
            break;
        }
        case AdType::Interstitial:
        case AdType::InterstitialOpen:
        case AdType::Rewarded:
        case AdType::AppOpen:
        case AdType::RewardedInter:
            engine::AdNetwork::Load(FormatOf(config.adType), config.adUnitId, onFullScreen);
            break;
        case AdType::NativeOverlay: {
            engine::NativeAdOptions options;
            options.mediaAspectRatio = engine::NativeAdOptions::MediaAspectRatio::Any;
            options.adChoicesPlacement = engine::AdPosition::BottomLeft;
            engine::AdNetwork::LoadNativeOverlay(
                config.adUnitId, options,
                WhileAlive([this](std::shared_ptr<engine::Ad> ad, std::optional<engine::AdError> error) {
                    OnOverlayLoaded(std::move(ad), std::move(error));
                }));
            break;
        }
        // Native ends here: no request is made for it, and IsLoaded() stays false.
        default: break;
    }
}

void AdUnit::OnFullScreenLoaded(std::shared_ptr<engine::Ad> ad, std::optional<engine::AdError> error) {
    AdManager* manager = adManager.Get();
    // An answer with neither an ad nor an error is also a failure; it is reported with a
    // substitute error of code 0, so the manager hears of it like any other.
    if (error || !ad) {
        if (manager) manager->TriggerAdFailedToLoad(config.adType, error.value_or(engine::AdError{0, "No ad."}));
        return;
    }
    std::shared_ptr<engine::Ad>* slot = FullScreenSlot();
    // The network keeps the ad it is presenting until it closes; one that is
    // merely held would otherwise stay loaded inside the network forever.
    if (*slot && *slot != ad && !(*slot)->IsOnScreen()) (*slot)->Destroy();
    *slot = ad;
    // Attached before the manager hears of the load, so that a listener that shows the ad straight
    // away still gets its events.
    AttachHandlers(*ad);
    if (manager) manager->TriggerAdLoaded(config.adType);
    AdMobAutoTracker::Bind(ad);
}

void AdUnit::OnOverlayLoaded(std::shared_ptr<engine::Ad> ad, std::optional<engine::AdError> error) {
    AdManager* manager = adManager.Get();
    if (error || !ad) {
        if (manager) manager->TriggerAdFailedToLoad(config.adType, error.value_or(engine::AdError{0, "No ad."}));
        return;
    }
    engine::Log::Info("Native Overlay ad " + config.adName + " loaded with ID: " + config.adUnitId);
    // When two loads overlap, a second overlay can arrive while one is held. The older one is
    // destroyed unless it is on screen; in that case showing_ still keeps it after the slot moves
    // on.
    if (nativeOverlayAd && nativeOverlayAd != ad && !nativeOverlayAd->IsOnScreen()) nativeOverlayAd->Destroy();
    nativeOverlayAd = ad;
    if (manager) manager->TriggerAdLoaded(config.adType);
    AttachHandlers(*ad);
    AdMobAutoTracker::Bind(ad);
}

// The handlers hold the ad weakly: the ad owns its handlers, and a strong pointer inside them
// would form a cycle that keeps it alive. App-open ads and overlays go to analytics when they
// open, the other types when they close, so a show is not reported at both ends.
void AdUnit::AttachHandlers(engine::Ad& ad) {
    const AdType type = config.adType;
    const bool reportOnOpen = type == AdType::AppOpen || type == AdType::NativeOverlay;
    std::weak_ptr<engine::Ad> weak = ad.weak_from_this();
    ad.opened.Add(WhileAlive([this, type, reportOnOpen, weak] {
        if (AdManager* m = adManager.Get()) m->TriggerAdShown(type, weak.lock());
        if (reportOnOpen) ReportShowToAnalytics();
    }));
    ad.clicked.Add(WhileAlive([this, type] {
        if (AdManager* m = adManager.Get()) m->OnAdClicked.Invoke(type);
    }));
    ad.showFailed.Add(WhileAlive([this, type, weak](const engine::AdError& error) {
        // Compared with the ad this handler was attached to, so that a late failure of an old
        // overlay does not destroy a newer one in the slot.
        if (type == AdType::NativeOverlay && nativeOverlayAd && nativeOverlayAd == weak.lock()) {
            // An overlay stays loaded until hidden; a failed one is spent.
            nativeOverlayAd->Destroy();
            nativeOverlayAd.reset();
        }
        if (AdManager* m = adManager.Get()) m->TriggerAdShowFailed(*this, error);
        // The full-screen native panel frames the overlay; without this it would stay up around
        // nothing.
        if (type == AdType::NativeOverlay)
            if (FullScreenNativeAd* frame = FullScreenNativeAd::Instance(); frame && frame->IsAdShowing())
                frame->CloseAd();
    }));
    if (type == AdType::NativeOverlay) {
        // The overlay stays loaded until the manager hides it.
        ad.closed.Add(WhileAlive([this] { engine::Log::Info("Native Overlay ad " + config.adName + " closed"); }));
        // HideNativeOverlayAd() reports an overlay's close to the manager, so a report from here
        // as well would close one show twice.
        return;
    }
    ad.closed.Add(WhileAlive([this, type, reportOnOpen] {
        if (AdManager* m = adManager.Get()) m->TriggerAdClosed(type);
        if (!reportOnOpen) ReportShowToAnalytics();
    }));
    ad.paid.Add(WhileAlive([this, weak](const engine::AdValue& value) {
        // The adapter details come from the ad itself, so the report is dropped if the ad has
        // already been freed.
        if (auto a = weak.lock()) ReportRevenue(value, a->GetResponseInfo());
    }));
}

// A banner view delivers its load result as events instead of through a load callback, so the
// outcome is wired here along with the rest. The paid handler holds the view weakly, for the same
// reason as in AttachHandlers().
void AdUnit::AttachBannerHandlers(engine::BannerView& view) {
    const AdType type = config.adType;
    std::weak_ptr<engine::BannerView> weak = view.weak_from_this();
    view.loaded.Add(WhileAlive([this] { OnBannerLoaded(); }));
    view.loadFailed.Add(WhileAlive([this](const engine::AdError& error) { OnBannerLoadFailed(error); }));
    view.opened.Add(WhileAlive([this, type] {
        if (AdManager* m = adManager.Get()) m->TriggerAdShown(type);
    }));
    view.closed.Add(WhileAlive([this, type] {
        if (AdManager* m = adManager.Get()) m->TriggerAdClosed(type);
    }));
    view.clicked.Add(WhileAlive([this, type] {
        if (AdManager* m = adManager.Get()) m->OnAdClicked.Invoke(type);
    }));
    view.paid.Add(WhileAlive([this, weak](const engine::AdValue& value) {
        if (auto v = weak.lock()) ReportRevenue(value, v->GetResponseInfo());
    }));
}

void AdUnit::OnBannerLoaded() {
    // A banner that arrives while nothing asks for it is hidden at once,
    // except before the intro has been played.
    // The two panels' tests join in here once those exist
    // (docs/pending-calls.md); until then no panel is up.
    const bool cinematicRunning = CinematicManager::Running();
    if (engine::Settings::GetInt("tutorial", 0) != 0 && !cinematicRunning) {
        PanelLoadAds* panel = PanelLoadAds::Instance();
        const bool adBreakPanelUp = panel && panel->IsPanelActive();
        // Taken together, the two tests leave a fresh banner visible only when the ad-break panel
        // is up and the full-screen native panel is not. With neither panel up, the first test
        // hides it.
        if (!adBreakPanelUp && bannerView) {
            engine::Log::Info("Hideb banner check PanelLoadAds....");
            bannerView->Hide();
        }
        if (FullScreenNativeAd* full = FullScreenNativeAd::Instance(); full && full->IsAdShowing() && bannerView) {
            engine::Log::Info("Hideb banner check FullScreenNativeAd....");
            bannerView->Hide();
        }
    }
    if (AdManager* m = adManager.Get()) m->TriggerAdLoaded(config.adType);
}

void AdUnit::OnBannerLoadFailed(const engine::AdError& error) {
    // The view must go before the manager is told: while it exists IsLoaded() is true, and a retry
    // started from the report would be turned away by LoadAd().
    if (bannerView) {
        bannerView->Destroy();
        bannerView.reset();
    }
    if (AdManager* m = adManager.Get()) m->TriggerAdFailedToLoad(config.adType, error);
}

// Does nothing when no ad is held. Banners are reported as shown right here; for the other formats
// the report comes from the opened handler. Those formats are also stored in showing_ before
// Show(), so that IsShowingFullScreen() can find the ad even after its slot is refilled.
void AdUnit::ShowAd() {
    if (!IsLoaded()) return;
    AdManager* manager = adManager.Get();
    switch (config.adType) {
        case AdType::Banner:
        case AdType::MREC:
            engine::Log::Info("Show " + config.adName + " with ID: " + config.adUnitId);
            bannerView->Show();
            if (manager) manager->TriggerAdShown(config.adType);
            break;
        case AdType::Interstitial:
        case AdType::InterstitialOpen:
            showing_ = interstitialAd;
            interstitialAd->Show();
            break;
        case AdType::AppOpen:
            showing_ = appOpenAd;
            appOpenAd->Show();
            break;
        case AdType::Rewarded:
        case AdType::RewardedInter: {
            auto& ad = config.adType == AdType::Rewarded ? rewardedAd : rewardedInterstitialAd;
            showing_ = ad;
            // The reward's own contents are ignored. The callback only tells the manager that it
            // was earned, and the manager holds the pending action.
            ad->Show(WhileAlive([this](const engine::AdReward&) {
                if (AdManager* m = adManager.Get()) m->TriggerUserEarnedReward();
            }));
            break;
        }
        case AdType::NativeOverlay:
            engine::Log::Info("Showing Native Overlay ad");
            showing_ = nativeOverlayAd;
            nativeOverlayAd->Render(engine::NativeTemplateStyle{"medium"}, engine::AdPosition::BottomLeft);
            nativeOverlayAd->Show();
            break;
        default: break;
    }
}

// A unit of another type, or one without a view, ignores the call. The view itself is kept, so
// IsLoaded() stays true and a later ShowAd() needs no new load.
void AdUnit::HideBanner() {
    if (config.adType != AdType::Banner || !bannerView) return;
    bannerView->Hide();
    engine::Log::Info("Banner " + config.adName + " hidden");
}

void AdUnit::HideMREC() {
    if (config.adType != AdType::MREC || !bannerView) return;
    bannerView->Hide();
    engine::Log::Info("MREC " + config.adName + " hidden");
}

// Hiding uses the overlay up: it is destroyed, and the next show needs a new load. The slot is
// emptied before the manager is told, so IsLoaded() is already false when it reacts to the close.
void AdUnit::HideNativeOverlayAd() {
    if (!nativeOverlayAd) return;
    nativeOverlayAd->Hide();
    nativeOverlayAd->Destroy();
    nativeOverlayAd.reset();
    if (AdManager* m = adManager.Get()) {
        m->TriggerAdClosed(config.adType);
        m->UpdateTimeShow();
    }
    engine::Log::Info("Native Overlay ad " + config.adName + " hidden");
}

// LoadAd() tests its guards after the wait, so a unit that was filled in the meantime makes no
// second request. The routine uses `this` after resuming, so the unit must outlive it.
engine::Routine AdUnit::DelayedLoadAd(float delay) {
    co_await engine::WaitSeconds(delay);
    LoadAd();
}

void AdUnit::HandleAdFailed(const engine::AdError& error) {
    if (AdManager* m = adManager.Get()) m->TriggerAdFailedToLoad(config.adType, error);
}

// The network counts in millionths of a currency unit: 2500 micros are reported as 0.0025.
void AdUnit::ReportRevenue(const engine::AdValue& value, const engine::ResponseInfo& info) {
    if (FirebaseManager* analytics = FirebaseManager::Instance())
        analytics->OnAdRevenuePaidEvent(static_cast<double>(value.valueMicros) / 1000000.0, info.loadedAdapter);
}

void AdUnit::ReportShowToAnalytics() {
    if (FirebaseManager* analytics = FirebaseManager::Instance()) analytics->ShowAd(config.adType, config.adName);
}
