#pragma once
// The owner of the game's three native-ad placements: the native
// interstitial, the native medium rectangle and the full-width native
// banner. It loads the first two once the ad network has started, reloads
// the banner at every change to a game scene, shows the native interstitial
// in place of a network one when asked, turns that interstitial's close into
// the ad manager's cooldown restart and pending reward, and shows the medium
// rectangle while the ad-break panel is up.
//
//   if (QAdManager* q = QAdManager::Instance(); q && q->IsInterstitialReady())
//       q->ShowInterstitial(AdUnitConfig::AdType::Interstitial, "loadads", onClosed);
//
// The first coordinator stays for the whole run; later copies remove
// themselves.
#include <functional>
#include <string>

#include "Base/Ads/Scripts/QativeAd.h"
#include "PelliorSDK/AdUnitConfig.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Handle.h"
#include "engine/scene/SceneManager.h"

class QAdManager : public engine::Component {
public:
    using AdEvent = QativeAd::AdEvent;

    static QAdManager* Instance();

    void Fields(engine::FieldVisitor& v) override;
    void OnCreate() override;
    void OnDestroy() override;

    bool IsInterstitialReady() const;
    bool IsMRECReady() const;
    // The native interstitial is on screen: shown and neither closed nor
    // failed since.
    bool IsInterstitialShowing() const { return interstitialShowing_; }
    bool IsBannerReady() const { return false; }
    void ShowInterstitial(AdUnitConfig::AdType adType, const std::string& position, std::function<void()> complete);
    void ShowMREC();
    void HideMREC();
    void LoadNativeInterstitial();
    void LoadNativeMREC();
    void LoadNativeBanner();
    void HideBanner();
    bool IsBannerLoadFailed() const { return isBannerLoadFailed_; }

    engine::Ref<QativeAd> qBannerFull;
    engine::Ref<QativeAd> qInterstitial;
    engine::Ref<QativeAd> qMREC;
    std::function<void()> onCloseNativeInter;

private:
    static QativeAd* Present(const engine::Ref<QativeAd>& placement);
    void OnFinishInitAds();
    void OnChangedScene(const engine::SceneInfo& previous, const engine::SceneInfo& next);
    void OnLoadNativeBannerFail();
    void OnLoadNativeMRECFail() {}
    void OnNativeEvent(AdEvent e);
    void QMREC_onResult(AdEvent e);

    static inline engine::Ref<QAdManager> instance_;
    bool duplicate_ = false;
    bool isBannerLoadFailed_ = false;
    bool interstitialShowing_ = false;
    engine::Subscription bannerFailed_;
    engine::Subscription mrecFailed_;
    engine::Subscription interResult_;
    engine::Subscription mrecResult_;
    engine::Subscription sceneChanged_;
    engine::Subscription initAdDone_;
};

// The name the ad manager's calls use for the coordinator.
using NativeAdsCoordinator = QAdManager;
