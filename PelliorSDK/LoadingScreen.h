#pragma once
// The loader of the first scene. It starts the services, loads the target
// scene with its activation held, fills the bar over time, waits for the
// app-open interstitial to load or to fail (at most hardTimeoutSeconds of
// game time), shows it, asks for the banner (and, before the tutorial, the
// medium rectangle), reports "complete_loading_ads" and lets the scene
// activate. If activation has not changed the scene after 3 s of real time,
// it loads the target plainly. It commits at most once per process: a loader
// made after that destroys itself.
#include <memory>
#include <string>

#include "PelliorSDK/AdUnitConfig.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Handle.h"
#include "engine/routine/Routine.h"
#include "engine/scene/SceneManager.h"

namespace engine {
class Slider;
class Text;
struct AdError;
}  // namespace engine

class LoadingScreen : public engine::Component {
public:
    engine::Ref<engine::Slider> progressBar;
    engine::Ref<engine::Text> progressText;
    float hardTimeoutSeconds = 10;
    float minWaitSeconds = 1.5f;
    int targetSceneBuildIndex = 1;

    // Number of app-open interstitial units in the ad configuration (at least 1).
    int openTotalUnits = 1;

    void OnAdLoaded(AdUnitConfig::AdType type);
    void OnAdFailedToLoad(AdUnitConfig::AdType type, const engine::AdError* error);
    void OnFinishLoadInterOpen();
    void OnAdsUnavailable();
    void CommitActivation();
    engine::Routine ActivateAndVerify();
    void OnSceneLoaded(const engine::SceneInfo& scene, engine::LoadMode mode);

    bool IsLoadingCommitted() const { return isLoadingCommitted; }
    bool OpenReady() const { return openReady; }
    bool OpenExhausted() const { return openExhausted; }
    float Elapsed() const { return elapsed; }
    // A loader of this process has committed.
    static bool Activated() { return s_Activated; }

    void Fields(engine::FieldVisitor& v) override;
    void OnCreate() override;
    void OnStart() override;
    void OnUpdate() override;
    void OnDestroy() override;

private:
    static inline bool s_Activated = false;

    std::shared_ptr<engine::AsyncLoad> op;
    bool isLoadingCommitted = false;
    bool openReady = false;
    bool openExhausted = false;
    int openFailCount = 0;
    float elapsed = 0;
    bool duplicate = false;

    engine::Subscription adLoadedSubscription;
    engine::Subscription adFailedSubscription;
    engine::Subscription finishInterOpenSubscription;
    engine::Subscription adsUnavailableSubscription;
    engine::Subscription sceneLoadedSubscription;
};
