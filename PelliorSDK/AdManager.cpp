/*
 * Picks, shows and loads the game's ads, asking the native coordinator QAdManager first for
 * interstitial and rewarded requests. Loading runs one routine per ad type, trying units in
 * priority order; results arrive through the Trigger methods, which adjust retry counts and
 * penalties and may start another pass. The pending OnUserEarnedReward callback and the lastAdShow
 * stamp link showing to closing: the first is paid once, the second drives the interstitial
 * cooldown. OnCreate has to load the configuration before EnsureUnits builds the units, and
 * LoadAdSequentially starts no load until the mediation has reported its start.
 */
#include "PelliorSDK/Native/FullScreenNativeAd.h"
#include "PelliorSDK/QAdManager.h"
#include "PelliorSDK/AdManager.h"

#include <algorithm>
#include <cstdio>

#include "PelliorSDK/FirebaseManager.h"
#include "PelliorSDK/GameConfig.h"
#include "PelliorSDK/GoogleAdmobMediation.h"
#include "engine/core/Registry.h"
#include "engine/log/Log.h"
#include "engine/math/MathUtil.h"
#include "engine/platform/Consent.h"
#include "engine/platform/Platform.h"
#include "engine/store/SettingsStore.h"
#include "engine/time/Time.h"

BW_REGISTER_COMPONENT(AdManager);

using AdType = AdUnitConfig::AdType;

namespace {
// Seconds allowed for each unit, not for the whole pass: three silent units hold a pass for about
// 30 seconds.
constexpr float kLoadTimeout = 10.0f;
constexpr float kOverlayAutoHide = 20.0f;
// Types whose show starts the cooldown interval at once.
constexpr unsigned kStartsIntervalOnShow = 0x1b8;
// Types reloaded when one closes.
constexpr unsigned kReloadOnClose = 0x194;
// Types never retried after a failed load.
constexpr unsigned kNoRetry = 0x2a;

std::string OneDecimal(float v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.1f", v);
    return buf;
}
}  // namespace

// The order in each row is the order of preference, not just a set: an interstitial request takes
// a loaded NativeOverlay before an Interstitial. A type without a row is served only by itself.
const std::map<AdType, std::vector<AdType>>& AdManager::AllowedForRequest() {
    static const std::map<AdType, std::vector<AdType>> table{
        {AdType::Interstitial, {AdType::NativeOverlay, AdType::Interstitial}},
        {AdType::Rewarded, {AdType::Rewarded, AdType::RewardedInter, AdType::NativeOverlay, AdType::Interstitial}},
    };
    return table;
}

AdManager::AdManager() = default;
AdManager::~AdManager() = default;

void AdManager::OnCreate() {
    adConfigList = AdConfigList::Load("AdConfigList");
    if (!adConfigList) engine::Log::Error("[AdManager] The ad configuration 'AdConfigList' is missing; no ad units");
    engine::Log::Info("AdConfig loaded: " + std::to_string(adConfigList ? adConfigList->adUnits.size() : 0) +
                      " units");
    // The handler captures this, so OnDestroy releases the subscription before the component goes
    // away.
    sceneChanged_ = engine::SceneManager::ActiveSceneChanged().Subscribe(
        [this](engine::SceneInfo previous, engine::SceneInfo next) { OnActiveSceneChanged(previous, next); });
}

void AdManager::Init() {
    mediation_ = std::make_shared<GoogleAdmobMediation>();
    // Subscribed before Init runs, so an answer given during that call is not missed.
    mediation_->SubscribeInitDone([this] { OnAdServiceInitDone(); });
    mediation_->Init();
}

void AdManager::OnStart() {
    EnsureUnits();
    StartRoutine(MonitorInternetAndStabilize());
}

void AdManager::OnDestroy() {
    sceneChanged_.Release();
    SDKSingleton<AdManager>::OnDestroy();
}

// The network can answer before this component's first start step; the
// start-up loads then still find every unit.
void AdManager::EnsureUnits() {
    // Both OnStart and OnAdServiceInitDone call this, in either order. A second build would
    // replace units that may hold loaded ads and leave running load routines with dangling AdUnit
    // pointers.
    if (unitsBuilt_) return;
    unitsBuilt_ = true;
    if (!adConfigList) return;
    for (const AdUnitConfig& entry : adConfigList->adUnits) {
        auto unit = std::make_unique<AdUnit>(entry);
        // A repeated name replaces the unit in its old place, so the order stays the same. Lists
        // from AdConfigList::FromJson carry no repeated names.
        auto same = std::find_if(adUnits_.begin(), adUnits_.end(), [&](auto& p) { return p.first == entry.adName; });
        if (same != adUnits_.end())
            same->second = std::move(unit);
        else
            adUnits_.emplace_back(entry.adName, std::move(unit));
    }
}

// The pointers stay owned by adUnits_; callers must not delete them.
std::vector<AdUnit*> AdManager::Units() const {
    std::vector<AdUnit*> out;
    for (auto& [name, unit] : adUnits_) out.push_back(unit.get());
    return out;
}

AdUnit* AdManager::FindUnit(const std::string& adName) const {
    for (auto& [name, unit] : adUnits_)
        if (name == adName) return unit.get();
    return nullptr;
}

void AdManager::LogEvent(const std::string& name,
                         const std::vector<std::pair<std::string, std::string>>& parameters) {
    // Without a FirebaseManager instance the event is dropped silently.
    if (FirebaseManager* analytics = FirebaseManager::Instance())
        analytics->LogEvent(name, parameters);
}

// ---- show policy -----------------------------------------------------------------

void AdManager::ShowAd(AdType adType, const std::string& position) {
    if (adType == AdType::Banner) return;
    if (adType == AdType::MREC) {
        // The medium rectangle is the native coordinator's.
        if (QAdManager* native = QAdManager::Instance()) native->ShowMREC();
        return;
    }
    currentPosition = position;
    // Rewarded requests skip the review, start-up and cooldown tests and go straight to whatever
    // is ready.
    if (adType != AdType::Rewarded) {
        if (GameConfig::InReview || !isAdServiceInitialized) {
            engine::Log::Warning("[AdManager] Ads not pass in config.");
            return;
        }
        // A pending reward callback lifts the cooldown for an interstitial request.
        if (adType == AdType::Interstitial && !IsDurationInterstitialPass() && !OnUserEarnedReward) {
            engine::Log::Warning("[AdManager] Interstitial cooldown not passed.");
            return;
        }
    }
    if (TryShowByReadyPriority(adType, position)) return;
    engine::Log::Warning(std::string("[AdManager] No READY ad among allowed types for request ") +
                         AdUnitConfig::TypeName(adType));
    // Nothing was shown, so the callback must not stay behind: it would lift the next
    // interstitial's cooldown and be paid when that ad closes.
    if (adType == AdType::Rewarded) OnUserEarnedReward = nullptr;
    LogEvent("ad_show_failed", {{"ad_type", AdUnitConfig::TypeName(adType)}, {"position", position}});
}

void AdManager::ShowReward(std::function<void()> onRewarded, const std::string& position) {
    // Stored before ShowAd, which clears it again if no ad can be shown. A callback still pending
    // from an earlier request is replaced.
    OnUserEarnedReward = std::move(onRewarded);
    ShowAd(AdType::Rewarded, position);
}

bool AdManager::TryShowByReadyPriority(AdType requestType, const std::string& position) {
    auto row = AllowedForRequest().find(requestType);
    // A ready native interstitial serves interstitial and rewarded requests first.
    if (requestType == AdType::Rewarded || requestType == AdType::Interstitial)
        if (QAdManager* native = QAdManager::Instance(); native && native->IsInterstitialReady()) {
            native->ShowInterstitial(requestType, position, nullptr);
            return true;
        }
    std::vector<AdType> allowed = row != AllowedForRequest().end() ? row->second : std::vector<AdType>{requestType};
    // A type outside the list gets allowed.size(), so rank below that size doubles as the
    // membership test. For a rewarded request Rewarded is 0, RewardedInter 1, NativeOverlay 2,
    // Interstitial 3, and a Banner gets 4 and is left out.
    auto rank = [&](AdType t) { return std::find(allowed.begin(), allowed.end(), t) - allowed.begin(); };

    // A native overlay has no frame or close button of its own: without the
    // full-screen native panel around it the player could not close it.
    FullScreenNativeAd* frame = FullScreenNativeAd::Instance();
    const bool overlayFramed = frame && frame->panel.Get();
    std::vector<AdUnit*> candidates;
    for (auto& [name, unit] : adUnits_)
        if (rank(unit->config.adType) < static_cast<long>(allowed.size()) && unit->IsLoaded() &&
            (unit->config.adType != AdType::NativeOverlay || overlayFramed))
            candidates.push_back(unit.get());
    // Type preference outweighs priority: for an interstitial request a NativeOverlay of priority
    // 5 beats an Interstitial of priority 1. Lower numbers win within a type, and the stable sort
    // leaves ties in list order.
    std::stable_sort(candidates.begin(), candidates.end(), [&](AdUnit* a, AdUnit* b) {
        if (rank(a->config.adType) != rank(b->config.adType)) return rank(a->config.adType) < rank(b->config.adType);
        return a->config.priority < b->config.priority;
    });
    if (candidates.empty()) return false;
    AdUnit* unit = candidates.front();
    engine::Log::Info(std::string("[AdManager] Showing ") + AdUnitConfig::TypeName(unit->config.adType) +
                      " from unit " + unit->config.adName + " (priority=" + std::to_string(unit->config.priority) +
                      ")");
    // frame cannot be null here, since overlays become candidates only when overlayFramed holds.
    // The panel opens before the ad is shown in it.
    if (unit->config.adType == AdType::NativeOverlay) frame->OpenPanelOnly();
    unit->ShowAd();
    // Types outside the mask get their stamp only on closing, in TriggerAdClosed, which stamps
    // every type.
    if (TypeInMask(unit->config.adType, kStartsIntervalOnShow)) UpdateTimeShow();
    LogEvent("ad_show", {{"ad_type", AdUnitConfig::TypeName(unit->config.adType)},
                         {"ad_name", unit->config.adName},
                         {"position", position}});
    return true;
}

// Looks at the configured units only; a ready native interstitial is not counted.
bool AdManager::AnyLoaded(AdType type) const {
    return std::any_of(adUnits_.begin(), adUnits_.end(),
                       [&](auto& p) { return p.second->config.adType == type && p.second->IsLoaded(); });
}

// Also decides whether loading is needed, so a loaded Interstitial alone makes Rewarded ready and
// LoadAdSequentially then skips the rewarded load. NativeOverlay is not counted for either
// request, although the show path can use one.
bool AdManager::IsAdReady(AdType adType) const {
    QAdManager* native = QAdManager::Instance();
    const bool nativeReady = native && native->IsInterstitialReady();
    if (adType == AdType::Interstitial) return nativeReady || AnyLoaded(AdType::Interstitial);
    if (adType == AdType::Rewarded)
        return AnyLoaded(AdType::Rewarded) || AnyLoaded(AdType::RewardedInter) || nativeReady ||
               AnyLoaded(AdType::Interstitial);
    return AnyLoaded(adType);
}

void AdManager::HideBanner() {
    for (auto& [name, unit] : adUnits_)
        if (unit->config.adType == AdType::Banner) unit->HideBanner();
}

void AdManager::HideMREC() {
    for (auto& [name, unit] : adUnits_)
        if (unit->config.adType == AdType::MREC) unit->HideMREC();
    // ShowAd shows the medium rectangle through QAdManager, so hiding the units alone would leave
    // it on screen.
    if (QAdManager* native = QAdManager::Instance()) native->HideMREC();
}

void AdManager::HideNativeOverlay() {
    for (auto& [name, unit] : adUnits_)
        if (unit->config.adType == AdType::NativeOverlay) unit->HideNativeOverlayAd();
}

void AdManager::UpdateTimeShow() { lastAdShow = engine::Time::RealNowPrecise(); }

bool AdManager::IsDurationInterstitialPass() const {
    // No ad has been stamped yet, so the first interstitial need not wait. After that the
    // comparison is strict: with a duration of 30, exactly 30 seconds is still too early.
    if (!lastAdShow) return true;
    return engine::Time::RealNowPrecise() - *lastAdShow > static_cast<double>(GameConfig::AdDuration);
}

bool AdManager::IsDurationCollapsePass() const {
    // Needs a ready Native unit, and Native units never load.
    return IsAdReady(AdType::Native) && IsDurationInterstitialPass();
}

// ---- reports ----------------------------------------------------------------------

void AdManager::TriggerAdShown(AdType type, std::shared_ptr<engine::Ad> shownAd) {
    OnAdShown.Invoke(type);
    if (type != AdType::NativeOverlay) return;
    // Weak pointers keep the timer from holding an ad alive after its unit has dropped it. Without
    // a given ad, the overlays of all units are taken.
    std::vector<std::weak_ptr<engine::Ad>> overlays;
    if (shownAd) {
        overlays.push_back(shownAd);
    } else {
        for (auto& [name, unit] : adUnits_)
            if (unit->nativeOverlayAd) overlays.push_back(unit->nativeOverlayAd);
    }
    StartRoutine(AutoHideOverlays(std::move(overlays)));
}

// Hides only the overlays that were up when the timer started: a later
// overlay gets its own full time on screen.
engine::Routine AdManager::AutoHideOverlays(std::vector<std::weak_ptr<engine::Ad>> overlays) {
    co_await engine::WaitSeconds(kOverlayAutoHide);
    for (auto& weak : overlays) {
        std::shared_ptr<engine::Ad> overlay = weak.lock();
        if (!overlay) continue;
        // Matched by ad object, not by unit: a unit that has received a new overlay during the
        // wait no longer matches and stays visible.
        for (auto& [name, unit] : adUnits_)
            if (unit->nativeOverlayAd == overlay) unit->HideNativeOverlayAd();
    }
}

void AdManager::TriggerAdClosed(AdType type) {
    if (TypeInMask(type, kReloadOnClose)) {
        // The retry counts are cleared before the reload, so a failure in the new pass is counted
        // afresh.
        for (auto& [name, unit] : adUnits_)
            if (unit->config.adType == type) globalAdRetryController.ResetRetry(type, name);
        LoadAdSequentially(type);
    }
    // An interstitial or overlay that stood in for a rewarded ad pays on closing. The callback is
    // moved out and cleared before it runs, so it is paid once and may itself request another
    // reward.
    if ((type == AdType::Interstitial || type == AdType::NativeOverlay) && OnUserEarnedReward) {
        auto reward = std::move(OnUserEarnedReward);
        OnUserEarnedReward = nullptr;
        reward();
        LogEvent("ad_rewarded_backup", {{"ad_type", AdUnitConfig::TypeName(type)}, {"position", currentPosition}});
    }
    UpdateTimeShow();
    OnAdClosed.Invoke(type);
}

void AdManager::TriggerUserEarnedReward() {
    if (!OnUserEarnedReward) return;
    // Cleared before it runs, so a callback that asks for the next reward
    // keeps that one.
    auto reward = std::move(OnUserEarnedReward);
    OnUserEarnedReward = nullptr;
    reward();
}

void AdManager::TriggerAdLoaded(AdType adType) {
    // The notice carries only the type, so one success clears the retries and penalties of every
    // unit of that type. This happens before listeners run, so they see the cleared state.
    for (auto& [name, unit] : adUnits_)
        if (unit->config.adType == adType) {
            globalAdRetryController.ResetRetry(adType, name);
            unit->penaltyScore = 0;
        }
    OnAdLoaded.Invoke(adType);
}

void AdManager::TriggerAdFailedToLoad(AdType adType, const engine::AdError& error) {
    // Raised first and for every type, because a waiting load routine relies on it to move on to
    // its next unit, even where no retry follows.
    OnAdFailedToLoad.Invoke(adType, error);
    if (TypeInMask(adType, kNoRetry)) return;
    std::vector<AdUnit*> ofType;
    for (auto& [name, unit] : adUnits_)
        if (unit->config.adType == adType) ofType.push_back(unit.get());
    if (ofType.empty()) return;
    // One loaded unit of the type is enough: no retry is counted, no penalty given and no reload
    // scheduled.
    for (AdUnit* u : ofType)
        if (u->IsLoaded()) return;
    int maxCount = 0;
    // The failing unit is not known here, so all units of the type are charged. If three units
    // fail in turn in one pass, each ends with three penalty points, not one.
    for (AdUnit* u : ofType) {
        globalAdRetryController.IncreaseRetry(adType, u->config.adName);
        ++u->penaltyScore;
        maxCount = std::max(maxCount, globalAdRetryController.GetRetryCount(adType, u->config.adName));
    }
    // A highest count of 3 still schedules a retry; 4 stops them until a load, a close or a
    // restored network resets the counts.
    if (maxCount > 3) return;
    float delay = 0;
    // One retry serves the whole type, so it waits for the longest delay among its units.
    for (AdUnit* u : ofType) delay = std::max(delay, globalAdRetryController.GetRetryDelay(adType, u->config.adName));
    StartRoutine(RetryLoadAdWithDelay(adType, delay));
}

// ---- loading ------------------------------------------------------------------------

bool AdManager::RequestsAllowed() const { return isAdServiceInitialized && engine::Consent::CanRequestAds(); }

void AdManager::OnAdServiceInitDone() {
    EnsureUnits();
    // Set before the loads below, because RequestsAllowed tests it and would turn them away.
    isAdServiceInitialized = true;
    if (!GameConfig::InReview) {
        LoadAdSequentially(AdType::Rewarded);
        LoadAdSequentially(AdType::Interstitial);
        // The opening interstitial is requested only if the first scene in the build is still
        // active when the network answers.
        if (engine::SceneManager::ActiveScene().buildIndex == 0) LoadAdSequentially(AdType::InterstitialOpen);
    }
    OnInitAdDone.Invoke();
}

void AdManager::LoadAdSequentially(AdType adType) {
    if (IsAdReady(adType)) {
        engine::Log::Info(std::string("[AdManager] AdType ") + AdUnitConfig::TypeName(adType) +
                          " already has a loaded ad. Skip loading.");
        if (adType == AdType::Banner || adType == AdType::MREC) ShowAd(adType, "");
        return;
    }
    // Every path into loading passes here: restores, retries, the app-open
    // overlay. None may send a request before the network has started or
    // while consent does not allow requests.
    if (!RequestsAllowed()) {
        engine::Log::Warning(std::string("[AdManager] Ad requests not allowed yet; ") +
                             AdUnitConfig::TypeName(adType) + " not loaded.");
        return;
    }
    // At most one pass runs per type: the older one is stopped before its handle is overwritten,
    // otherwise both would react to the same load events.
    auto stored = loadingCoroutines.find(adType);
    if (stored != loadingCoroutines.end()) StopRoutine(stored->second);
    loadingCoroutines[adType] = StartRoutine(LoadSequentialRoutine(adType));
}

engine::Routine AdManager::LoadSequentialRoutine(AdType adType) {
    std::vector<AdUnit*> candidates;
    // Units that have reached MaxPenalty sit out until their score is reset. The raw pointers are
    // held across frames, which works because EnsureUnits builds the units only once.
    for (auto& [name, unit] : adUnits_)
        if (unit->config.adType == adType && unit->penaltyScore < AdUnit::MaxPenalty) candidates.push_back(unit.get());
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](AdUnit* a, AdUnit* b) { return a->config.priority < b->config.priority; });

    for (AdUnit* unit : candidates) {
        if (IsAdReady(adType)) co_return;
        if (unit->IsLoaded()) continue;
        bool finished = false;
        bool success = false;
        // Scoped to this frame: a pass stopped by a newer one releases both.
        engine::Subscription loaded = OnAdLoaded.Subscribe([&](AdType t) {
            if (t == adType) finished = success = true;
        });
        engine::Subscription failed = OnAdFailedToLoad.Subscribe([&](AdType t, const engine::AdError&) {
            if (t == adType) finished = true;
        });
        unit->LoadAd();
        float timeout = kLoadTimeout;
        // Running out of time just moves on to the next unit; no penalty is given here, since only
        // a reported failure adds one.
        while (!finished && timeout > 0) {
            co_await engine::NextFrame();
            timeout -= engine::Time::DeltaTime();
        }
        loaded.Release();
        failed.Release();
        if (success) break;
    }

    if (adType == AdType::Rewarded) {
        auto inter = loadingCoroutines.find(AdType::RewardedInter);
        bool interStarted = inter != loadingCoroutines.end() && static_cast<bool>(inter->second);
        // Tests AnyLoaded rather than IsAdReady for Rewarded, because the latter would also accept
        // an interstitial in its place.
        if (!IsAdReady(AdType::RewardedInter) && !interStarted && !AnyLoaded(AdType::Rewarded)) {
            engine::Log::Info("[AdManager] All Rewarded attempts failed. Loading RewardedInter as backup.");
            LoadAdSequentially(AdType::RewardedInter);
        }
    } else if (adType == AdType::InterstitialOpen) {
        // Raised when the pass ends without a loaded ad too, or had no candidates at all, so
        // listeners are not left waiting for a success.
        OnFinishLoadInterOpen.Invoke();
    }
}

engine::Routine AdManager::RetryLoadAdWithDelay(AdType adType, float delay) {
    float timer = 0;
    while (timer < delay) {
        // Checked every frame, so the retry is dropped as soon as another path has made the type
        // ready.
        if (IsAdReady(adType)) co_return;
        co_await engine::NextFrame();
        timer += engine::Time::DeltaTime();
    }
    // The loop does not look again after its last frame, and with a delay of 0 it never runs, so
    // readiness is tested once more here.
    if (IsAdReady(adType)) co_return;
    engine::Log::Info(std::string("[AdManager] Retry loading ") + AdUnitConfig::TypeName(adType) + " after " +
                      OneDecimal(delay) + "s");
    LoadAdSequentially(adType);
}

engine::Routine AdManager::MonitorInternetAndStabilize() {
    engine::Log::Info("[AdManager] Network monitor started.");
    auto reachable = [] { return engine::Platform::Reachability() != engine::NetworkReachability::NotReachable; };
    for (;;) {
        bool now = reachable();
        // Acts only on the change from unreachable to reachable. With a poll every 5 seconds and a
        // second test 2 seconds later, a restored connection is handled after about 7 seconds at
        // most.
        if (now && !lastInternetReachable) {
            engine::Log::Info("[AdManager] Internet connection appears to be back. Validating...");
            co_await engine::WaitSeconds(2.0f);
            if (reachable()) {
                engine::Log::Info("[AdManager] Internet confirmed stable. Reloading ads...");
                OnNetworkRestored();
            }
        }
        lastInternetReachable = now;
        co_await engine::WaitSeconds(5.0f);
    }
}

void AdManager::OnNetworkRestored() {
    engine::Log::Info("[AdManager] Network restored. Resetting penalties and retrying ad loads.");
    // Must come first: units at MaxPenalty would be left out of the new passes, and the retry
    // delays are read from the counts cleared here.
    ResetAllPenalties();
    ReloadFailedAds();
    LoadAdManual();
}

void AdManager::ResetAllPenalties() {
    for (auto& [name, unit] : adUnits_) {
        engine::Log::Info("[AdManager] Resetting penalty and retry for Ad: " + name);
        unit->penaltyScore = 0;
        globalAdRetryController.ResetRetry(unit->config.adType, name);
    }
}

void AdManager::ReloadFailedAds() {
    // The cast relies on the AdType values running from 0 to kTypeCount - 1 without gaps.
    for (int t = 0; t < AdUnitConfig::kTypeCount; ++t) {
        AdType type = static_cast<AdType>(t);
        if (type == AdType::MREC || type == AdType::Native) continue;
        for (auto& [name, unit] : adUnits_) {
            if (unit->config.adType != type || unit->IsLoaded()) continue;
            float delay = globalAdRetryController.GetRetryDelay(type, name);
            engine::Log::Info("[AdManager] Scheduling retry for Ad: " + name + " after " + OneDecimal(delay) + "s");
            // Scheduled once per unloaded unit, yet each retry loads the whole type. Those whose
            // delay ends after an ad has become ready stop without loading.
            StartRoutine(RetryLoadAdWithDelay(type, delay));
        }
    }
}

void AdManager::LoadAdManual() {
    // A refused call leaves IsCallLoadManual unset, so a call made before the network has started
    // can be repeated later; once a call gets through, further ones do nothing.
    if (GameConfig::InReview || IsCallLoadManual || !isAdServiceInitialized) return;
    engine::Log::Info("[AdManager] Loading ads manually...");
    IsCallLoadManual = true;
    LoadAdSequentially(AdType::Interstitial);
    LoadAdSequentially(AdType::Rewarded);
}

// ---- scenes ---------------------------------------------------------------------------

void AdManager::OnActiveSceneChanged(const engine::SceneInfo& previous, const engine::SceneInfo& next) {
    // Banners and medium rectangles do not carry over into the next scene.
    if (isAdServiceInitialized) {
        HideMREC();
        HideBanner();
    }
    // Build indexes 0 to 2 are not counted as plays; index 3 is the first that is. The saturating
    // add holds the counter at its maximum instead of overflowing.
    if (next.buildIndex > 2) engine::Settings::SetInt("numPlay", engine::math::SaturatingAdd(engine::Settings::GetInt("numPlay", 0), 1));
}
