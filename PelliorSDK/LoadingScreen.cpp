/*
 * Turns ad events, load progress and elapsed time into one decision: when to let the target scene
 * take over. The ad handlers only set flags; OnUpdate polls them each frame and calls
 * CommitActivation once its conditions hold together. OnCreate subscribes to the ad manager,
 * OnStart begins the held load, and after the commit the ActivateAndVerify routine releases the
 * scene and watches that it really changes. The static s_Activated carries the commit over to
 * loaders created later.
 */
#include "PelliorSDK/LoadingScreen.h"

#include <algorithm>
#include <cmath>
#include <exception>

#include "PelliorSDK/AdConfigList.h"
#include "PelliorSDK/AdManager.h"
#include "PelliorSDK/FirebaseManager.h"
#include "PelliorSDK/SDKManager.h"
#include "Scripts/EngineLifetime.h"
#include "engine/core/Object.h"
#include "engine/core/Registry.h"
#include "engine/log/Log.h"
#include "engine/platform/AdNetwork.h"
#include "engine/store/SettingsStore.h"
#include "engine/time/Time.h"
#include "engine/ui/Controls.h"
#include "engine/ui/Graphics.h"

BW_REGISTER_COMPONENT(LoadingScreen);

using engine::Log;
using AdType = AdUnitConfig::AdType;

namespace {

// The file name of a build-list entry, without folder and extension.
std::string SceneFileName(int buildIndex) {
    // An index outside the build list gives an empty name. The folder is cut before the extension,
    // so a dot in a folder name does no harm: "v1.2/Main.scene" becomes "Main.scene", then "Main".
    const auto& list = engine::SceneManager::BuildList();
    if (buildIndex < 0 || buildIndex >= static_cast<int>(list.size())) return {};
    std::string name = list[static_cast<size_t>(buildIndex)];
    if (size_t slash = name.find_last_of('/'); slash != std::string::npos) name = name.substr(slash + 1);
    if (size_t dot = name.find_last_of('.'); dot != std::string::npos) name = name.substr(0, dot);
    return name;
}

}  // namespace

void LoadingScreen::Fields(engine::FieldVisitor& v) {
    v.Field("progressBar", progressBar);
    v.Field("progressText", progressText);
    v.Field("hardTimeoutSeconds", hardTimeoutSeconds, {0, 3600});
    v.Field("minWaitSeconds", minWaitSeconds, {0, 3600});
    v.Field("targetSceneBuildIndex", targetSceneBuildIndex, engine::kCount);
}

void LoadingScreen::OnCreate() {
    // Only a commit sets s_Activated, so this catches a loader created after one. The duplicate
    // flag makes OnStart return before it requests a second load, and without a load OnUpdate does
    // nothing either.
    if (s_Activated) {
        Log::Warning("[LoadingScreen] Duplicate instance -> destroy");
        duplicate = true;
        SetEnabled(false);
        engine::Object::Destroy(GetObject());
        return;
    }
    // With the timeout as its maximum, the bar can take elapsed seconds directly as its value in
    // OnUpdate.
    if (engine::Slider* bar = progressBar.Get()) bar->SetMaxValue(hardTimeoutSeconds);

    if (std::optional<AdConfigList> config = AdConfigList::Load("AdConfigList")) {
        openTotalUnits = static_cast<int>(std::count_if(config->adUnits.begin(), config->adUnits.end(), [](const AdUnitConfig& u) {
            return u.adType == AdType::InterstitialOpen;
        }));
    }
    // With no configuration or no unit of this type, a single reported failure is enough to stop
    // waiting.
    if (openTotalUnits <= 0) openTotalUnits = 1;

    if (SDKManager* sdk = SDKManager::Instance()) sdk->Init();

    if (AdManager* ads = AdManager::Instance()) {
        adLoadedSubscription = ads->OnAdLoaded.Subscribe([this](AdType type) { OnAdLoaded(type); });
        adFailedSubscription = ads->OnAdFailedToLoad.Subscribe(
            [this](AdType type, const engine::AdError& error) { OnAdFailedToLoad(type, &error); });
        finishInterOpenSubscription = ads->OnFinishLoadInterOpen.Subscribe([this] { OnFinishLoadInterOpen(); });
        // No open ad can be requested: taken as its load failing, at once.
        adsUnavailableSubscription = ads->OnAdsUnavailable.Subscribe([this] { OnAdsUnavailable(); });
        // The state is asked for as well as subscribed to, because ads may already have become
        // unavailable before this point, for example during Init above.
        if (ads->AdsUnavailable()) OnAdsUnavailable();
    }
    sceneLoadedSubscription = engine::SceneManager::SceneLoaded().Subscribe(
        [this](engine::SceneInfo scene, engine::LoadMode mode) { OnSceneLoaded(scene, mode); });
    Log::Info("[LoadingScreen] Registered. InterOpen units in config = " + std::to_string(openTotalUnits));
}

void LoadingScreen::OnStart() {
    if (duplicate) return;
    // This is only logged and the load still goes on. ActivateAndVerify recognises the switch by a
    // changed build index, so the target must differ from the current scene for it to see one.
    if (engine::SceneManager::ActiveScene().buildIndex == targetSceneBuildIndex)
        Log::Error("[LoadingScreen] Target index " + std::to_string(targetSceneBuildIndex) +
                   " equals current scene! Check Build Settings.");
    Log::Info("[LoadingScreen] Start loading buildIndex=" + std::to_string(targetSceneBuildIndex) +
              ", name=" + SceneFileName(targetSceneBuildIndex));
    op = engine::SceneManager::LoadSceneAsync(targetSceneBuildIndex, engine::LoadMode::Single);
    // Holding activation keeps the loaded scene from replacing this one until ActivateAndVerify
    // allows it.
    if (op) op->SetAllowActivation(false);
}

void LoadingScreen::OnAdLoaded(AdType type) {
    if (type != AdType::InterstitialOpen) return;
    openReady = true;
    Log::Info("[LoadingScreen] InterstitialOpen READY.");
}

// Counts failures of the open interstitial against the number of configured units. With 3 units
// the first two failures change nothing but the count, and the third (3 >= 3) sets openExhausted.
// The error may be null, in which case its code and message are logged as empty.
void LoadingScreen::OnAdFailedToLoad(AdType type, const engine::AdError* error) {
    if (type != AdType::InterstitialOpen) return;
    ++openFailCount;
    Log::Info("[LoadingScreen] InterstitialOpen FAIL (" + std::to_string(openFailCount) + "/" +
              std::to_string(openTotalUnits) + ") code=" + (error ? std::to_string(error->code) : std::string()) +
              " msg=" + (error ? error->message : std::string()));
    if (openFailCount >= openTotalUnits) {
        openExhausted = true;
        Log::Info("[LoadingScreen] All InterstitialOpen ids FAILED -> proceed without open ad.");
    }
}

void LoadingScreen::OnFinishLoadInterOpen() {
    AdManager* ads = AdManager::Instance();
    // Readiness is asked from the manager rather than read from openReady. A missing manager
    // counts as no fill; when an ad is ready nothing is set here, since OnAdLoaded reports that.
    if (!ads || !ads->IsAdReady(AdType::InterstitialOpen)) {
        openExhausted = true;
        Log::Info("[LoadingScreen] InterstitialOpen sequence FINISHED with NO FILL.");
    }
}

void LoadingScreen::OnAdsUnavailable() {
    openExhausted = true;
    Log::Info("[LoadingScreen] Ads cannot be requested -> proceed without open ad.");
}

void LoadingScreen::OnUpdate() {
    // Without a load there is nothing to wait for, and after the commit the bar and label must
    // keep their final values.
    if (!op || isLoadingCommitted) return;
    elapsed += engine::Time::DeltaTime();
    engine::Slider* bar = progressBar.Get();
    if (bar) bar->SetValue(std::min(elapsed, hardTimeoutSeconds));
    if (engine::Text* label = progressText.Get(); label && bar) {
        // The label follows the bar, which shows time waited and not load progress: with a maximum
        // of 10 and a value of 2.5 it reads "25%". A maximum of 0, possible when
        // hardTimeoutSeconds is 0, gives "0%" instead of a division by zero.
        float max = bar->MaxValue();
        double percent = max > 0 ? std::nearbyint(static_cast<double>(bar->Value()) / max * 100.0) : 0.0;
        label->text = std::to_string(static_cast<int>(std::clamp(percent, 0.0, 100.0))) + "%";
    }
    bool waitedEnough = elapsed >= minWaitSeconds;
    // A load with activation held stops at 0.9, so waiting for 1.0 would never end.
    bool sceneReady = op->Progress() >= 0.9f;
    // The timeout replaces only the ad's answer; the scene must still be ready. With the default
    // settings, an ad ready at 0.8 s still waits until 1.5 s, and an ad that never answers holds
    // the loader until 10 s.
    bool adSettled = openReady || openExhausted || elapsed >= hardTimeoutSeconds;
    if (waitedEnough && sceneReady && adSettled) CommitActivation();
}

void LoadingScreen::CommitActivation() {
    // CommitActivation is public, so the guard belongs here as well as in OnUpdate: a second call
    // would show the ads again and start a second routine.
    if (isLoadingCommitted) return;
    isLoadingCommitted = true;
    s_Activated = true;
    // Clearing the flag at engine shutdown lets an engine started later in the same process run
    // its loader again.
    EngineLifetime::AtShutdown(&s_Activated, [] { s_Activated = false; });

    if (engine::Slider* bar = progressBar.Get()) bar->SetValue(bar->MaxValue());
    if (engine::Text* label = progressText.Get()) label->text = "100%";

    // A standard exception from ads or analytics is logged and dropped here, so that it cannot
    // keep the player from reaching the next scene.
    try {
        bool openShown = false;
        if (AdManager* ads = AdManager::Instance()) {
            // Reported as shown only when the show policy let it through
            // (review mode, for one, does not).
            openShown = ads->IsAdReady(AdType::InterstitialOpen) && ads->ShowAd(AdType::InterstitialOpen, "");
            if (openShown) Log::Info("[LoadingScreen] Showing InterstitialOpen before activation.");
            ads->ShowAd(AdType::Banner, "");
            // A missing "tutorial" setting reads as 0, so a first run asks for the MREC too.
            if (engine::Settings::GetInt("tutorial", 0) == 0) ads->ShowAd(AdType::MREC, "");
        }
        if (FirebaseManager* analytics = FirebaseManager::Instance())
            analytics->LogEvent("complete_loading_ads", {{"is_show_open_ads", openShown ? "1" : "0"}});
    } catch (const std::exception& e) {
        Log::Warning(std::string("[LoadingScreen] ") + e.what());
    }

    Log::Info("[LoadingScreen] Activating next scene.");
    StartRoutine(ActivateAndVerify());
    SetEnabled(false);
}

// Releases the held scene, then compares the active build index frame by frame with the one noted
// here. The loop body runs before its test, so activation gets at least one frame to take effect.
// Real time is used so that a paused or slowed game clock cannot stretch the 3 second limit.
engine::Routine LoadingScreen::ActivateAndVerify() {
    if (op) op->SetAllowActivation(true);
    int noted = engine::SceneManager::ActiveScene().buildIndex;
    float clock = 0;
    do {
        clock += engine::Time::RealDeltaTime();
        co_await engine::NextFrame();
    } while (engine::SceneManager::ActiveScene().buildIndex == noted && clock < 3.0f);
    if (engine::SceneManager::ActiveScene().buildIndex == noted) {
        Log::Warning("[LoadingScreen] Activation stalled -> force LoadScene(Single) fallback.");
        engine::SceneManager::LoadScene(targetSceneBuildIndex, engine::LoadMode::Single);
    }
}

void LoadingScreen::OnSceneLoaded(const engine::SceneInfo& scene, engine::LoadMode mode) {
    Log::Info("[LoadingScreen] SceneLoaded => " + scene.name +
              ", mode=" + (mode == engine::LoadMode::Single ? "Single" : "Additive"));
}

// The ad handlers and the scene handler capture this, so they must be gone before the object is.
void LoadingScreen::OnDestroy() {
    adLoadedSubscription.Release();
    adFailedSubscription.Release();
    finishInterOpenSubscription.Release();
    adsUnavailableSubscription.Release();
    sceneLoadedSubscription.Release();
}
