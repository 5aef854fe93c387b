#include "PelliorSDK/QAdManager.h"

#include "PelliorSDK/AdManager.h"
#include "PelliorSDK/FirebaseManager.h"
#include "PelliorSDK/PanelLoadAds.h"
#include "PelliorSDK/KeepFirstInstance.h"
#include "engine/core/Object.h"
#include "engine/core/Registry.h"
#include "engine/log/Log.h"

BW_REGISTER_COMPONENT(QAdManager);

QAdManager* QAdManager::Instance() { return instance_.Get(); }

void QAdManager::Fields(engine::FieldVisitor& v) {
    v.Field("qBannerFull", qBannerFull);
    v.Field("qInterstitial", qInterstitial);
    v.Field("qMREC", qMREC);
}

QativeAd* QAdManager::Present(const engine::Ref<QativeAd>& placement) {
    QativeAd* p = placement.Get();
    if (!p || !p->GetObject() || p->GetObject()->IsDestroyed()) return nullptr;
    return p;
}

void QAdManager::OnCreate() {
    if (!KeepFirstInstance(instance_, this)) {
        duplicate_ = true;
        return;
    }
    if (QativeAd* b = Present(qBannerFull))
        bannerFailed_ = b->onAllIdsFailed.Subscribe([this] { OnLoadNativeBannerFail(); });
    if (QativeAd* m = Present(qMREC)) {
        mrecFailed_ = m->onAllIdsFailed.Subscribe([this] { OnLoadNativeMRECFail(); });
        mrecResult_ = m->onResult.Subscribe([this](AdEvent e) { QMREC_onResult(e); });
    }
    if (QativeAd* i = Present(qInterstitial))
        interResult_ = i->onResult.Subscribe([this](AdEvent e) { OnNativeEvent(e); });
    sceneChanged_ = engine::SceneManager::ActiveSceneChanged().Subscribe(
        [this](engine::SceneInfo previous, engine::SceneInfo next) { OnChangedScene(previous, next); });
    if (AdManager* ads = AdManager::Instance())
        initAdDone_ = ads->OnInitAdDone.Subscribe([this] { OnFinishInitAds(); });
}

void QAdManager::OnDestroy() {
    bannerFailed_.Release();
    mrecFailed_.Release();
    interResult_.Release();
    mrecResult_.Release();
    sceneChanged_.Release();
    // The start-up subscription stays with the ad manager, which outlives
    // every scene; it must not call into a destroyed coordinator, though.
    initAdDone_.Release();
    if (!duplicate_ && instance_.Get() == this) instance_.Reset();
}

bool QAdManager::IsInterstitialReady() const {
    QativeAd* i = Present(qInterstitial);
    return i && i->Status() == AdEvent::LoadAvaiable;
}

bool QAdManager::IsMRECReady() const {
    QativeAd* m = Present(qMREC);
    return m && m->Status() == AdEvent::LoadAvaiable;
}

void QAdManager::ShowInterstitial(AdUnitConfig::AdType adType, const std::string& position,
                                  std::function<void()> complete) {
    if (QativeAd* i = Present(qInterstitial)) {
        AdManager* ads = AdManager::Instance();
        if (ads && ads->IsFullScreenAdShowing()) {
            engine::Log::Warning(std::string("[AdManager] ") + AdManager::kFullScreenUpLine);
            return;
        }
        onCloseNativeInter = std::move(complete);
        // On screen until it closes: no other full-screen ad is shown over it.
        interstitialShowing_ = true;
        i->ShowAd();
        if (FirebaseManager* fm = FirebaseManager::Instance()) fm->LogEvent("ad_native_inter_show");
        return;
    }
    if (complete) complete();
    if (AdManager* ads = AdManager::Instance()) ads->ShowAd(adType, position);
}

void QAdManager::ShowMREC() {
    if (QativeAd* m = Present(qMREC)) m->ShowAd();
}

void QAdManager::HideMREC() {
    if (QativeAd* m = Present(qMREC)) m->DestroyAd();
}

void QAdManager::LoadNativeInterstitial() {
    engine::Log::Info("LoadNativeInterstitial............");
    if (QativeAd* i = Present(qInterstitial)) i->LoadAd();
}

void QAdManager::LoadNativeMREC() {
    engine::Log::Info("LoadNativeMREC............");
    if (QativeAd* m = Present(qMREC)) m->LoadAd();
}

void QAdManager::LoadNativeBanner() { engine::Log::Info("LoadNativeBanner............"); }

void QAdManager::HideBanner() { engine::Log::Info("HideBanner............"); }

void QAdManager::OnFinishInitAds() {
    if (QativeAd* i = Present(qInterstitial)) i->LoadAd();
    if (QativeAd* m = Present(qMREC)) m->LoadAd();
}

void QAdManager::OnChangedScene(const engine::SceneInfo&, const engine::SceneInfo&) {
    if (engine::SceneManager::ActiveScene().buildIndex <= 0) {
        engine::Log::Info("OnChangedScene return............");
        return;
    }
    if (QativeAd* b = Present(qBannerFull)) b->LoadAd();
}

void QAdManager::OnLoadNativeBannerFail() {
    isBannerLoadFailed_ = true;
    engine::Log::Info("OnLoadNativeBannerFail............");
    if (AdManager* ads = AdManager::Instance()) ads->ShowAd(AdUnitConfig::AdType::Banner, "");
}

void QAdManager::OnNativeEvent(AdEvent e) {
    engine::Log::Info(std::string("QativeAd Interstitial AdEvent: ") + QativeAd::ToString(e));
    if (e == AdEvent::None || e == AdEvent::ShowFailed || e == AdEvent::Destroyed) interstitialShowing_ = false;
    if (e == AdEvent::None) {
        engine::Log::Info("QativeAd Interstitial None - closed");
        if (AdManager* ads = AdManager::Instance()) {
            ads->UpdateTimeShow();
            ads->TriggerUserEarnedReward();
        }
        if (onCloseNativeInter) {
            auto done = onCloseNativeInter;
            done();
        }
        if (QativeAd* i = Present(qInterstitial)) i->LoadAd();
    } else if (e == AdEvent::ShowSuccess) {
        engine::Log::Info("QativeAd Interstitial ShowSuccess");
    }
}

void QAdManager::QMREC_onResult(AdEvent e) {
    if (e == AdEvent::None) {
        if (QativeAd* m = Present(qMREC)) m->LoadAd();
    } else if (e == AdEvent::LoadAvaiable) {
        PanelLoadAds* panel = PanelLoadAds::Instance();
        if (panel && panel->IsPanelActive()) ShowMREC();
    }
}
