/*
 * Steps a simulated engine through a start-up scene and checks the game time at which the loading
 * screen commits to the next one. LoaderRun writes the ad config, registers two scenes and loads
 * the first. A test then feeds ad answers, through the loader's handlers or a scripted network, or
 * leaves the network silent, and RunToCommit finds the committing frame by its log line. An open
 * ad that is ready, or whose units have all failed, gives a commit at 1.5 s; silence gives one at
 * 10 s.
 */
#include "PelliorSDK/LoadingScreen.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "PelliorSDK/ServicesTestEnv.h"
#include "engine/platform/AnalyticsService.h"
#include "engine/platform/JavaBridge.h"
#include "engine/time/Time.h"
#include "engine/ui/Controls.h"
#include "engine/ui/Graphics.h"

using engine::Log;
using engine::SceneManager;
using AdType = AdUnitConfig::AdType;

namespace {

// Reads the scene from the content directory, so the loader's progressBar and progressText come
// from that data. A file that cannot be opened gives an empty string and no error here.
std::string ShippedLoaderScene() {
    std::ifstream in(std::string(BEARWORLD_CONTENT_DIR) + "/scenes/loading.json");
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// A comma precedes each unit but the first: a count of 2 gives open_0 with id svc-open-0 and
// open_1 with id svc-open-1. A count of 0 gives an empty list.
std::string OpenUnits(int count) {
    std::string units;
    for (int i = 0; i < count; ++i)
        units += std::string(i ? "," : "") + R"({"adName":"open_)" + std::to_string(i) +
                 R"(","priority":0,"adType":"InterstitialOpen","adUnitId":"svc-open-)" + std::to_string(i) + "\"}";
    return R"({"adUnits":[)" + units + "]}";
}

struct LoaderRun {
    ServicesTestEnv env;
    engine::Ref<LoadingScreen> loader;

    explicit LoaderRun(int openUnits = 1, float sceneLoadSeconds = 0.1f) {
        env.PutContent("data/AdConfigList.json", OpenUnits(openUnits));
        // The ad network never answers unless a test says otherwise.
        engine::AdNetworkSim::SetDefaultMode(engine::AdFillMode::Never);
        SceneManager::SetBuildList({"svc_loading", "svc_hub"});
        SceneManager::SetSceneData("svc_loading", ShippedLoaderScene());
        SceneManager::SetSceneData("svc_hub", R"({"objects":[{"name":"Main Camera"}]})");
        SceneManager::SetSimulatedLoadTime(sceneLoadSeconds);
        EXPECT_TRUE(SceneManager::LoadFirstScene());
        // ASSERT macros cannot be used in a constructor, so loader may still be null here and the
        // tests that use it check it first.
        loader = engine::Object::FindFirst<LoadingScreen>();
    }

    // Frames until the commit; answers the game time of the committing frame.
    double RunToCommit(double limitSeconds = 30) {
        // The limit counts game time, so the game clock must be running. Reaching it gives -1,
        // which fails the callers' checks on the time.
        while (engine::Time::NowPrecise() < limitSeconds) {
            env.Run().Frame();
            if (Log::Contains("[LoadingScreen] Activating next scene.")) return engine::Time::NowPrecise();
        }
        return -1;
    }
};

// Allows one 60 Hz frame plus rounding: for 1.5 s the commit must lie between 1.4999 and about
// 1.5168, so a commit one frame late fails too.
void ExpectFirstFrameAtOrAfter(double committedAt, double seconds) {
    EXPECT_GE(committedAt, seconds - 1e-4);
    EXPECT_LT(committedAt - 1.0 / 60.0, seconds + 1e-4);
}

}  // namespace

TEST(LoadingScreen, ReadyAdAndSceneCommitAtTheMinimumWait) {
    LoaderRun run(1, 0.5f);
    ASSERT_TRUE(run.loader);
    // With the ad at 0.3 s and the scene load at 0.5 s, both are done early and only the minimum
    // wait can hold the commit back until 1.5 s.
    ASSERT_TRUE(run.env.FramesUntil([] { return engine::Time::NowPrecise() >= 0.3; }));
    run.loader->OnAdLoaded(AdType::InterstitialOpen);
    double at = run.RunToCommit();
    ExpectFirstFrameAtOrAfter(at, 1.5);
    run.env.Run().RunFrames(3);
    EXPECT_EQ(SceneManager::ActiveScene().name, "svc_hub");

    // The first scene again: its loader leaves at once and loads nothing.
    SceneManager::LoadScene(0);
    // Longer than the 10 s hard timeout, so a second loader that had stayed alive would have
    // committed and left svc_loading by now.
    run.env.Run().RunSeconds(12);
    EXPECT_TRUE(Log::Contains("[LoadingScreen] Duplicate instance -> destroy"));
    EXPECT_EQ(SceneManager::ActiveScene().name, "svc_loading");
    EXPECT_EQ(engine::Object::FindFirst<LoadingScreen>(), nullptr);
}

TEST(LoadingScreen, OpenAdLoadedAtPointThreeIsShownBeforeTheSceneActivatesAtTheMinimumWait) {
    LoaderRun run(1, 0.5f);
    ASSERT_TRUE(run.loader);
    // The request leaves on the second frame, once the consent update has
    // answered; the answer is timed to land on the frame at 0.3 s, as the
    // assertion below checks.
    engine::AdUnitScript script;
    // The request leaves on frame 2 and is answered 16 frames later, on frame 18, and 18 / 60 s is
    // 0.3 s.
    script.answerAfterFrames = 16;
    engine::AdNetworkSim::Script("svc-open-0", script);
    ASSERT_TRUE(run.env.FramesUntil([&] { return run.loader->OpenReady(); }, 60));
    ASSERT_NEAR(engine::Time::NowPrecise(), 0.3, 1e-4);

    double committedAt = run.RunToCommit();
    ExpectFirstFrameAtOrAfter(committedAt, 1.5);
    // On the committing frame the ad has been shown but the old scene is still active, which
    // proves the order; the hub must follow within two frames.
    EXPECT_EQ(SceneManager::ActiveScene().name, "svc_loading");
    EXPECT_EQ(engine::AdNetworkSim::Count("show", "svc-open-0"), 1);
    ASSERT_TRUE(run.env.FramesUntil([] { return SceneManager::ActiveScene().name == "svc_hub"; }, 10));
    EXPECT_GE(engine::Time::NowPrecise(), 1.5 - 1e-4);
    EXPECT_LE(engine::Time::NowPrecise() - committedAt, 2.0 / 60.0 + 1e-4);

    std::vector<engine::TextParameters> reports;
    for (const auto& r : engine::AnalyticsService::Records())
        if (r.name == "complete_loading_ads") reports.push_back(r.parameters);
    EXPECT_EQ(reports, (std::vector<engine::TextParameters>{{{"is_show_open_ads", "1"}}}));
}

TEST(LoadingScreen, AllOpenUnitsFailingCommitsAtTheMinimumWaitWithoutTheAd) {
    LoaderRun run(2);
    ASSERT_TRUE(run.loader);
    run.env.Run().RunFrames(6);
    engine::AdError error{3, "no fill"};
    // Two open units are configured, so it takes two open failures to exhaust them. The
    // Interstitial failure in between is of another kind and does not count, while the one with a
    // null error does.
    run.loader->OnAdFailedToLoad(AdType::InterstitialOpen, &error);
    run.loader->OnAdFailedToLoad(AdType::Interstitial, &error);
    EXPECT_FALSE(run.loader->OpenExhausted());
    run.loader->OnAdFailedToLoad(AdType::InterstitialOpen, nullptr);
    EXPECT_TRUE(run.loader->OpenExhausted());
    EXPECT_TRUE(Log::Contains("[LoadingScreen] InterstitialOpen FAIL (1/2) code=3 msg=no fill"));
    ExpectFirstFrameAtOrAfter(run.RunToCommit(), 1.5);

    const engine::AnalyticsRecord* report = nullptr;
    for (const auto& r : engine::AnalyticsService::Records())
        if (r.name == "complete_loading_ads") report = &r;
    ASSERT_NE(report, nullptr);
    EXPECT_EQ(report->parameters, (engine::TextParameters{{"is_show_open_ads", "0"}}));
}

TEST(LoadingScreen, NoAnswerHoldsTheCommitUntilTheHardTimeoutWithTheBarFull) {
    LoaderRun run;
    ASSERT_TRUE(run.loader);
    engine::Slider* bar = run.loader->progressBar.Get();
    engine::Text* label = run.loader->progressText.Get();
    ASSERT_NE(bar, nullptr);
    ASSERT_NE(label, nullptr);
    // The bar runs in seconds up to the hard timeout, so 5 s of 10 reads 50%.
    EXPECT_FLOAT_EQ(bar->MaxValue(), 10);
    run.env.Run().RunSeconds(5);
    EXPECT_EQ(label->text, "50%");
    EXPECT_FALSE(run.loader->IsLoadingCommitted());

    ExpectFirstFrameAtOrAfter(run.RunToCommit(), 10);
    EXPECT_FLOAT_EQ(bar->Value(), bar->MaxValue());
    EXPECT_EQ(label->text, "100%");
    run.env.Run().RunFrames(3);
    EXPECT_EQ(SceneManager::ActiveScene().name, "svc_hub");
}

TEST(LoadingScreen, StalledActivationFallsBackToAPlainLoadAfterThreeRealSeconds) {
    LoaderRun run;
    SceneManager::SetActivationStall(true);
    double at = run.RunToCommit();
    ExpectFirstFrameAtOrAfter(at, 10);
    // Real time, whatever the game's time scale.
    engine::Time::SetTimeScale(0);
    // 2.9 s stays just short of the three second limit, and the next 0.2 s passes it at 3.1 s.
    // With the time scale at 0, a fallback timed on game time would not fire.
    run.env.Run().RunSeconds(2.9f);
    EXPECT_FALSE(Log::Contains("Activation stalled"));
    run.env.Run().RunSeconds(0.2f);
    EXPECT_TRUE(Log::Contains("[LoadingScreen] Activation stalled -> force LoadScene(Single) fallback."));
    SceneManager::SetActivationStall(false);
    run.env.Run().RunFrames(2);
    EXPECT_EQ(SceneManager::ActiveScene().name, "svc_hub");
    engine::Time::SetTimeScale(1);
}

// Before the intro has been played the loader's commit puts the medium
// rectangle up; afterwards it is only loaded, never shown.
TEST(LoadingScreen, TheCommitShowsTheMediumRectangleOnlyBeforeTheIntro) {
    for (int tutorial : {0, 2}) {
        SCOPED_TRACE(tutorial);
        // Clears the calls recorded by the previous pass, so the count below belongs to this run
        // alone.
        engine::NativeAdPluginSim::Reset();
        LoaderRun run(2);
        ASSERT_TRUE(run.loader);
        engine::Settings::SetInt("tutorial", tutorial);
        ASSERT_GE(run.RunToCommit(), 0);
        run.env.Run().RunFrames(3);
        EXPECT_EQ(engine::NativeAdPluginSim::CallsOf("NativeMREC", "showAd").size(), tutorial == 0 ? 1u : 0u);
    }
}
