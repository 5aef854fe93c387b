#pragma once
// One configured ad unit: loads, shows and hides the ad network's ad of its
// format and turns the network's callbacks into the ad manager's reports.
// Owned by the ad manager's unit table for the rest of the run.
#include <memory>
#include <optional>
#include <string>

#include "PelliorSDK/AdUnitConfig.h"
#include "engine/core/Handle.h"
#include "engine/platform/AdNetwork.h"
#include "engine/routine/Routine.h"

class AdManager;

class AdUnit {
public:
    using AdType = AdUnitConfig::AdType;
    static constexpr int MaxPenalty = 3;

    explicit AdUnit(AdUnitConfig config);
    AdUnit(const AdUnit&) = delete;
    AdUnit& operator=(const AdUnit&) = delete;
    ~AdUnit();

    void LoadAd();
    // Whether the unit holds an ad it can show now.
    bool IsLoaded() const;
    // The unit's full-screen ad or overlay is on screen.
    bool IsShowingFullScreen() const;
    void ShowAd();
    void HideBanner();
    void HideMREC();
    void HideNativeOverlayAd();

    const std::string& GetAdName() const { return config.adName; }
    AdType GetAdType() const { return config.adType; }
    int GetPriority() const { return config.priority; }
    int GetPenaltyScore() const { return penaltyScore; }
    bool IsPenalized() const { return penaltyScore > 2; }
    void ResetPenalty() { penaltyScore = 0; }
    void IncreasePenalty() { ++penaltyScore; }

    // Run on the ad manager: waits `delay` seconds of game time, then loads.
    engine::Routine DelayedLoadAd(float delay);
    void HandleAdFailed(const engine::AdError& error);

    AdUnitConfig config;
    engine::Ref<AdManager> adManager;
    int MAX_RETRY = 3;
    int penaltyScore = 0;

    std::shared_ptr<engine::BannerView> bannerView;
    std::shared_ptr<engine::Ad> interstitialAd;
    std::shared_ptr<engine::Ad> rewardedAd;
    std::shared_ptr<engine::Ad> appOpenAd;
    std::shared_ptr<engine::Ad> rewardedInterstitialAd;
    std::shared_ptr<engine::Ad> nativeOverlayAd;

private:
    std::shared_ptr<engine::Ad>* FullScreenSlot();
    void OnFullScreenLoaded(std::shared_ptr<engine::Ad> ad, std::optional<engine::AdError> error);
    void OnOverlayLoaded(std::shared_ptr<engine::Ad> ad, std::optional<engine::AdError> error);
    void AttachHandlers(engine::Ad& ad);
    void AttachBannerHandlers(engine::BannerView& view);
    void OnBannerLoaded();
    void OnBannerLoadFailed(const engine::AdError& error);
    void ReportRevenue(const engine::AdValue& value, const engine::ResponseInfo& info);
    void ReportShowToAnalytics();
    // Wraps a network callback so that it does nothing once this unit is gone.
    template <class F>
    auto WhileAlive(F fn);

    // The ad this unit last put on screen; a later load may have taken its
    // slot while it is still up.
    std::shared_ptr<engine::Ad> showing_;
    // Lives exactly as long as the unit; callbacks hold it weakly.
    std::shared_ptr<int> life_ = std::make_shared<int>(0);
};
