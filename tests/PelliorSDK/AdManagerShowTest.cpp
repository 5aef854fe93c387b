/*
 * Checks what happens when an ad is requested for display: whether the request passes the gates,
 * which loaded unit serves it, and when a reward callback runs. The simulated network shows,
 * rewards and closes ads on command, and its effects reach the manager in later frames, so tests
 * step frames after each such command. The pending reward callback and the time of the last show
 * live in the manager and link one request to the next. Outcomes are read from analytics events
 * and log lines.
 */
#include <gtest/gtest.h>

#include "PelliorSDK/AdManager.h"
#include "tests/PelliorSDK/AdTestEnv.h"

using AdType = AdUnitConfig::AdType;
using engine::AdNetworkSim;
using engine::Log;

namespace {

std::string ShownUnit() {
    // Walks backwards to find the newest matching line and returns its full text, so callers
    // search inside it. Comparing iterators from repeated Lines() calls relies on that function
    // returning a reference to one container.
    for (auto it = Log::Lines().rbegin(); it != Log::Lines().rend(); ++it)
        if (it->text.rfind("[AdManager] Showing ", 0) == 0) return it->text;
    return "";
}

}  // namespace

TEST(AdManagerCooldown, RefusedUpToExactlyTheDurationAndPassedAfter) {
    AdTestEnv env(Units({Unit("inter", "Interstitial")}));
    AdManager* m = env.StartAds();
    ASSERT_TRUE(m->IsAdReady(AdType::Interstitial));

    m->ShowAd(AdType::Interstitial, "pause");
    EXPECT_EQ(AdTestEnv::Events("ad_show").size(), 1u) << "the first request of a run passes";
    AdNetworkSim::CloseShownAd();
    env.Run().Frame();
    // The interval starts from the close; until an ad has been shown there is no time stored,
    // which is why the first request above passed.
    ASSERT_TRUE(m->lastAdShow.has_value());
    // A shown ad is used up. The type must be ready again, or the refusals below could come from
    // having no ad instead of from the cooldown.
    env.Run().RunFrames(2);
    ASSERT_TRUE(m->IsAdReady(AdType::Interstitial)) << "the close reloads the type";
    const double closedAt = *m->lastAdShow;

    struct Case {
        double sinceClose;
        bool passes;
    };
    // The clock moves forward only, so the cases must stay in ascending order. At exactly 30 s the
    // request is still refused; at 31 s it passes.
    for (Case c : {Case{10, false}, Case{30, false}, Case{31, true}}) {
        while (engine::Time::RealNowPrecise() - closedAt < c.sinceClose) env.Run().Frame();
        // The frame steps have to land on the exact second. Overshooting 30 would test the wrong
        // side of the limit.
        ASSERT_DOUBLE_EQ(engine::Time::RealNowPrecise() - closedAt, c.sinceClose);
        // The refusal line of an earlier case would otherwise be found again at 31 s.
        Log::ClearLines();
        m->ShowAd(AdType::Interstitial, "pause");
        EXPECT_EQ(Log::Contains("[AdManager] Interstitial cooldown not passed."), !c.passes) << c.sinceClose;
    }
    // One show from the first request and one from the 31 s case; the two refusals report nothing.
    EXPECT_EQ(AdTestEnv::Events("ad_show").size(), 2u);
}

TEST(AdManagerCooldown, RunsOnTheMonotonicClockNotTheDeviceDate) {
    AdTestEnv env(Units({Unit("inter", "Interstitial")}));
    AdManager* m = env.StartAds();
    // Starts the interval directly, without showing an ad.
    m->UpdateTimeShow();
    // One second past the 30 s interval on the running clock, so the date change below is the one
    // thing that could spoil the result.
    env.RunSeconds(31);
    // The device clock jumps back a day: the interval still counts as over.
    engine::DateTime earlier = engine::Platform::Now();
    earlier.day -= 1;
    engine::Platform::SetNow(earlier);
    EXPECT_TRUE(m->IsDurationInterstitialPass());
}

TEST(AdManagerCooldown, APendingRewardLetsAnInterstitialThrough) {
    AdTestEnv env(Units({Unit("reward", "Rewarded"), Unit("inter", "Interstitial")}));
    AdManager* m = env.StartAds();
    int rewards = 0;
    m->ShowReward([&] { ++rewards; }, "custom");
    // Closed without the network's reward: the reward stays pending.
    AdNetworkSim::CloseShownAd();
    env.Run().RunFrames(3);
    // Both conditions are needed for the check below to mean something: a callback still waiting,
    // and a cooldown that would normally refuse the interstitial.
    ASSERT_TRUE(m->OnUserEarnedReward);
    ASSERT_FALSE(m->IsDurationInterstitialPass());

    m->ShowAd(AdType::Interstitial, "pause");
    EXPECT_FALSE(Log::Contains("[AdManager] Interstitial cooldown not passed."));
    AdNetworkSim::CloseShownAd();
    env.Run().RunFrames(2);
    EXPECT_EQ(rewards, 1) << "the interstitial's close grants it as a backup";
    ASSERT_EQ(AdTestEnv::Events("ad_rewarded_backup").size(), 1u);
}

// Units loaded by hand, then one request: which unit serves it.
TEST(AdManagerPick, ByTypePreferenceThenPriorityThenListOrder) {
    // A lower number means a higher priority. inter_b and inter_c tie at 0, so their order in this
    // list decides between them.
    const std::string units = Units({Unit("inter_a", "Interstitial", 1), Unit("inter_b", "Interstitial", 0),
                                     Unit("inter_c", "Interstitial", 0), Unit("overlay", "NativeOverlay"),
                                     Unit("reward", "Rewarded", 0), Unit("rinter", "RewardedInter", 0)});
    struct Case {
        std::vector<const char*> loaded;
        AdType request;
        std::string shown;
        // The full-screen native panel that frames an overlay is in place.
        bool overlayFrame = true;
    };
    // For a rewarded request the order is Rewarded, RewardedInter, NativeOverlay, Interstitial; an
    // interstitial request prefers an overlay to an interstitial. Type goes before priority. Load
    // order does not count: inter_c (0) beats inter_a (1) whichever was loaded first.
    const std::vector<Case> cases = {
        {{"inter_a", "inter_b", "inter_c"}, AdType::Interstitial, "Interstitial from unit inter_b"},
        {{"inter_a", "inter_c"}, AdType::Interstitial, "Interstitial from unit inter_c"},
        {{"inter_b", "overlay"}, AdType::Interstitial, "NativeOverlay from unit overlay"},
        {{"inter_b", "overlay"}, AdType::Interstitial, "Interstitial from unit inter_b", false},
        {{"inter_a", "overlay", "rinter", "reward"}, AdType::Rewarded, "Rewarded from unit reward"},
        {{"inter_a", "overlay", "rinter"}, AdType::Rewarded, "RewardedInter from unit rinter"},
        {{"inter_a", "overlay"}, AdType::Rewarded, "NativeOverlay from unit overlay"},
        {{"inter_a", "overlay"}, AdType::Rewarded, "Interstitial from unit inter_a", false},
        {{"inter_c", "inter_a"}, AdType::Rewarded, "Interstitial from unit inter_c"},
    };
    for (const Case& c : cases) {
        // A fresh environment per case keeps cooldown, loaded ads and log lines from carrying
        // over.
        AdTestEnv env(units);
        // Without the frame an overlay is passed over even though it has loaded, and the choice
        // falls to the next type.
        if (c.overlayFrame) AdTestEnv::AddOverlayFrame();
        // Starts the network without the start-up loads, so the units named by the case are the
        // ones that can be ready.
        AdManager* m = env.StartNetworkOnly();
        for (const char* name : c.loaded) m->FindUnit(name)->LoadAd();
        env.Run().RunFrames(2);
        m->ShowAd(c.request, "pause");
        EXPECT_NE(ShownUnit().find(c.shown), std::string::npos) << c.shown << " / got: " << ShownUnit();
        auto shows = AdTestEnv::Events("ad_show");
        ASSERT_EQ(shows.size(), 1u);
        EXPECT_EQ(AdTestEnv::Param(shows[0], "position"), "pause");
    }
}

TEST(AdManagerPick, OverlaysCountForNeitherReadyQuery) {
    AdTestEnv env(Units({Unit("overlay", "NativeOverlay"), Unit("native", "Native")}));
    AdManager* m = env.StartNetworkOnly();
    env.Load(m, {"overlay", "native"});
    // Readiness is stricter than the choice made when showing: an overlay may serve either
    // request, but does not make these queries true. A loaded native ad is not reported as ready
    // even for its own type.
    EXPECT_FALSE(m->IsAdReady(AdType::Rewarded));
    EXPECT_FALSE(m->IsAdReady(AdType::Interstitial));
    EXPECT_TRUE(m->IsAdReady(AdType::NativeOverlay));
    EXPECT_FALSE(m->IsAdReady(AdType::Native));
}

TEST(AdManagerReward, TheNetworkRewardRunsTheCallbackOnce) {
    AdTestEnv env(Units({Unit("reward", "Rewarded")}));
    AdManager* m = env.StartAds();
    int rewards = 0;
    m->ShowReward([&] { ++rewards; }, "revive");
    AdNetworkSim::RewardShownAd();
    // The second reward arrives before a frame has run, so the manager must cope with two rewards
    // for one show.
    AdNetworkSim::RewardShownAd();
    env.Run().Frame();
    AdNetworkSim::CloseShownAd();
    env.Run().RunFrames(2);
    EXPECT_EQ(rewards, 1);
    // The callback is emptied once it has run, which leaves nothing for the later close to grant a
    // second time.
    EXPECT_FALSE(m->OnUserEarnedReward);
    auto shows = AdTestEnv::Events("ad_show");
    ASSERT_EQ(shows.size(), 1u);
    EXPECT_EQ(AdTestEnv::Param(shows[0], "ad_type"), "Rewarded");
    EXPECT_EQ(AdTestEnv::Events("ad_reward_show").size(), 1u) << "the unit's close reports the show";
}

TEST(AdManagerReward, AnInterstitialServingARewardedRequestGrantsItOnClose) {
    AdTestEnv env(Units({Unit("inter", "Interstitial")}));
    AdManager* m = env.StartAds();
    int rewards = 0;
    m->ShowReward([&] { ++rewards; }, "custom");
    auto shows = AdTestEnv::Events("ad_show");
    ASSERT_EQ(shows.size(), 1u);
    // The event names the type that served the request, not the Rewarded type that was asked for.
    EXPECT_EQ(AdTestEnv::Param(shows[0], "ad_type"), "Interstitial");
    // An interstitial earns no network reward, so the callback has to wait for the close.
    EXPECT_EQ(rewards, 0);
    AdNetworkSim::CloseShownAd();
    env.Run().RunFrames(2);
    EXPECT_EQ(rewards, 1);
    auto backup = AdTestEnv::Events("ad_rewarded_backup");
    ASSERT_EQ(backup.size(), 1u);
    EXPECT_EQ(AdTestEnv::Param(backup[0], "ad_type"), "Interstitial");
    EXPECT_EQ(AdTestEnv::Param(backup[0], "position"), "custom");
}

TEST(AdManagerReward, NothingReadyDropsTheRewardAndReportsTheFailure) {
    AdTestEnv env(Units({Unit("inter", "Interstitial", 0, "")}));
    AdManager* m = env.StartAds();
    int rewards = 0;
    m->ShowReward([&] { ++rewards; }, "upgradeHealth");
    EXPECT_TRUE(Log::Contains("[AdManager] No READY ad among allowed types for request Rewarded"));
    auto failed = AdTestEnv::Events("ad_show_failed");
    ASSERT_EQ(failed.size(), 1u);
    // A failed show reports the requested type, since no unit was chosen.
    EXPECT_EQ(AdTestEnv::Param(failed[0], "ad_type"), "Rewarded");
    EXPECT_EQ(AdTestEnv::Param(failed[0], "position"), "upgradeHealth");
    // A later close of any kind never runs the dropped callback.
    m->TriggerAdClosed(AdType::Interstitial);
    // Tries the other way a reward can be granted, after the close above; both must find the
    // callback gone.
    m->TriggerUserEarnedReward();
    EXPECT_EQ(rewards, 0);
}

TEST(AdManagerGates, StartUpReviewModeAndBanner) {
    AdTestEnv env(Units({Unit("inter", "Interstitial"), Unit("reward", "Rewarded")}));
    env.ReadyAnalytics();
    AdManager* m = AdManager::Instance();

    // Before the network has started only rewarded requests pass.
    m->ShowAd(AdType::Interstitial, "pause");
    EXPECT_TRUE(Log::Contains("[AdManager] Ads not pass in config."));
    EXPECT_TRUE(AdTestEnv::Events("ad_show_failed").empty()) << "a refused request reports nothing";
    // This request gets past the gate and fails later because nothing is loaded, which is why it
    // reports a failure and the interstitial does not.
    m->ShowAd(AdType::Rewarded, "revive");
    EXPECT_EQ(AdTestEnv::Events("ad_show_failed").size(), 1u);
    EXPECT_EQ(AdNetworkSim::Count("load"), 0);

    m->ShowAd(AdType::Banner, "pause");
    // The position is still that of the rewarded request, which was stored although that request
    // failed.
    EXPECT_EQ(m->currentPosition, "revive") << "a banner request changes nothing";

    // Review mode: no start-up loads, interstitials refused, rewarded served
    // when something is ready.
    GameConfig::InReview = true;
    m->Init();
    env.Run().RunFrames(6);
    EXPECT_TRUE(m->isAdServiceInitialized);
    EXPECT_EQ(AdNetworkSim::Count("load"), 0);
    // Loaded by hand, so the refusal below cannot be explained by a missing ad.
    m->FindUnit("inter")->LoadAd();
    env.Run().RunFrames(2);
    // The same refusal line was logged before the network started and would satisfy the next
    // check.
    Log::ClearLines();
    m->ShowAd(AdType::Interstitial, "pause");
    EXPECT_TRUE(Log::Contains("[AdManager] Ads not pass in config."));
    m->ShowAd(AdType::Rewarded, "revive");
    // The ad just refused for an interstitial request now serves the rewarded one: the gate looks
    // at the requested type, not at the unit.
    EXPECT_NE(ShownUnit().find("Interstitial from unit inter"), std::string::npos);
}

TEST(AdManagerSceneChange, HidesViewsAndCountsPlaysOfLevels) {
    AdTestEnv env(Units({Unit("banner", "Banner")}));
    // The build order matters to read the counts: s2 has index 2 and is not counted as a play,
    // level1 has index 3 and is.
    engine::SceneManager::SetBuildList({"s0", "s1", "s2", "level1"});
    for (const char* s : {"s0", "s1", "s2", "level1"}) engine::SceneManager::SetSceneData(s, "{\"objects\":[]}");
    engine::SceneManager::LoadFirstScene("s0");
    engine::Settings::SetInt("tutorial", 0);
    AdManager* m = env.StartNetworkOnly();
    env.Load(m, {"banner"});
    // The banner must be visible first, or finding it hidden after the scene change would prove
    // nothing.
    ASSERT_TRUE(m->FindUnit("banner")->bannerView->IsVisible());

    engine::SceneManager::LoadScene("s2");
    env.Run().Frame();
    EXPECT_FALSE(m->FindUnit("banner")->bannerView->IsVisible());
    EXPECT_EQ(engine::Settings::GetInt("numPlay"), 0);
    engine::SceneManager::LoadScene("level1");
    env.Run().Frame();
    // Loading the scene that is already open counts as another play, which brings the total to 2.
    engine::SceneManager::LoadScene("level1");
    env.Run().Frame();
    EXPECT_EQ(engine::Settings::GetInt("numPlay"), 2);

    // A count at its limit stays there instead of wrapping negative.
    engine::Settings::SetInt("numPlay", 2147483647);
    engine::SceneManager::LoadScene("level1");
    env.Run().Frame();
    EXPECT_EQ(engine::Settings::GetInt("numPlay"), 2147483647);
}
