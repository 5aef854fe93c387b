#pragma once
// The game's single advertising service: the show policy (which request is
// served, by which loaded unit), the pending reward, the lifecycle events of
// the units, and the loading half (sequential loads, retries, penalties,
// network recovery).
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "PelliorSDK/AdConfigList.h"
#include "PelliorSDK/AdUnit.h"
#include "PelliorSDK/GlobalAdRetryController.h"
#include "PelliorSDK/SDKSingleton.h"
#include "engine/core/Event.h"
#include "engine/platform/AdNetwork.h"
#include "engine/routine/Routine.h"
#include "engine/scene/SceneManager.h"

class GoogleAdmobMediation;

class AdManager : public SDKSingleton<AdManager> {
public:
    using AdType = AdUnitConfig::AdType;

    AdManager();
    ~AdManager() override;

    void OnCreate() override;
    void Init() override;
    void OnStart() override;
    void OnDestroy() override;

    // ---- the game's requests
    // Whether the request was served (an ad asked to show).
    bool ShowAd(AdType adType, const std::string& position);
    void ShowReward(std::function<void()> onRewarded, const std::string& position);
    bool IsAdReady(AdType adType) const;
    void HideBanner();
    void HideMREC();
    void HideNativeOverlay();
    void ShowInterBreak() { ShowAd(AdType::Interstitial, ""); }
    bool IsServiceAdInitialized() const { return isAdServiceInitialized; }

    // ---- the cooldown, on the engine's real-time clock: a device clock set
    // back cannot hold ads off
    void UpdateTimeShow();
    bool IsDurationInterstitialPass() const;
    // A full-screen ad is on screen: one of the network's (the native
    // overlay included), the native interstitial or the full-screen native
    // panel. No other is shown over it. The panel is left out for a native
    // overlay, which it frames.
    bool IsFullScreenAdShowing(bool countNativeFrame = true) const;
    static constexpr const char* kFullScreenUpLine = "A full-screen ad is already on screen.";
    bool IsDurationPanelBreak() const { return IsAdReady(AdType::Interstitial) && IsDurationInterstitialPass(); }
    bool IsDurationCollapsePass() const;
    void ReloadNativeAd() {}

    // ---- reports from the units
    // `shownAd` names the overlay that opened, so that its auto-hide hides
    // that overlay only.
    void TriggerAdShown(AdType type, std::shared_ptr<engine::Ad> shownAd = nullptr);
    void TriggerAdClosed(AdType type);
    // An ad that was asked to show and could not (before or after it
    // opened): a close without a reward, and the unit loads a new ad.
    void TriggerAdShowFailed(AdUnit& unit, const engine::AdError& error);
    void TriggerUserEarnedReward();
    void TriggerAdClicked(AdType type) { OnAdClicked.Invoke(type); }
    void TriggerAdRevenuePaid(AdType type, double amount) { OnAdRevenuePaid.Invoke(type, amount); }
    void TriggerAdLoaded(AdType adType);
    void TriggerAdFailedToLoad(AdType adType, const engine::AdError& error);

    // ---- loading
    void OnAdServiceInitDone();
    void LoadAdSequentially(AdType adType);
    engine::Routine RetryLoadAdWithDelay(AdType adType, float delay);
    engine::Routine MonitorInternetAndStabilize();
    void OnNetworkRestored();
    void ResetAllPenalties();
    void ReloadFailedAds();
    void LoadAdManual();

    // Units in configuration order.
    std::vector<AdUnit*> Units() const;
    AdUnit* FindUnit(const std::string& adName) const;

    // ---- events
    engine::Event<AdType> OnAdLoaded;
    engine::Event<AdType, const engine::AdError&> OnAdFailedToLoad;
    engine::Event<AdType> OnAdShown;
    engine::Event<AdType> OnAdClosed;
    engine::Event<AdType> OnAdClicked;
    engine::Event<AdType, double> OnAdRevenuePaid;
    engine::Event<> OnFinishLoadInterOpen;
    engine::Event<> OnInitAdDone;
    // Raised once consent has been gathered without allowing ad requests.
    engine::Event<> OnAdsUnavailable;
    bool AdsUnavailable() const { return adsUnavailable_; }
    // The pending reward: at most one.
    std::function<void()> OnUserEarnedReward;

    static const std::map<AdType, std::vector<AdType>>& AllowedForRequest();

    std::optional<AdConfigList> adConfigList;
    std::map<AdType, engine::RoutineHandle> loadingCoroutines;
    GlobalAdRetryController globalAdRetryController;
    bool isAdServiceInitialized = false;
    // Real seconds of the start of the current full-screen interval; empty
    // until the first one.
    std::optional<double> lastAdShow;
    bool lastInternetReachable = true;
    bool IsCallLoadManual = false;
    std::string currentPosition;

private:
    bool TryShowByReadyPriority(AdType requestType, const std::string& position);
    bool AnyLoaded(AdType type) const;
    bool RequestsAllowed() const;
    void EnsureUnits();
    engine::Routine LoadSequentialRoutine(AdType adType);
    engine::Routine AutoHideOverlays(std::vector<std::weak_ptr<engine::Ad>> overlays);
    void OnActiveSceneChanged(const engine::SceneInfo& previous, const engine::SceneInfo& next);
    void LogEvent(const std::string& name, const std::vector<std::pair<std::string, std::string>>& parameters);

    // Configuration order, with a name index.
    std::vector<std::pair<std::string, std::unique_ptr<AdUnit>>> adUnits_;
    bool unitsBuilt_ = false;
    std::shared_ptr<GoogleAdmobMediation> mediation_;
    bool adsUnavailable_ = false;
    engine::Subscription sceneChanged_;
};
