/*
 * Checks how the ad manager walks through its units when loading, using a simulated network whose
 * answer is scripted per unit id. A pass asks the units of one type in priority order until one
 * fills; failures raise penalty scores and schedule later passes with growing delays. Results are
 * read from the network's request records, the units' scores and the manager's log lines, so the
 * wording of those lines is part of what is tested. Scripts are set before the ads start, because
 * starting them already sends the first requests.
 */
#include <gtest/gtest.h>

#include <cstdio>

#include "PelliorSDK/AdManager.h"
#include "tests/PelliorSDK/AdTestEnv.h"

using AdType = AdUnitConfig::AdType;
using engine::AdFillMode;
using engine::AdNetworkSim;
using engine::Log;

namespace {

// Sets the load answer alone; the other script fields keep their defaults.
engine::AdUnitScript Mode(AdFillMode mode) {
    engine::AdUnitScript s;
    s.load = mode;
    return s;
}

// The delays of the "Retry loading" lines, in order.
std::vector<float> RetryDelays(const std::string& type) {
    std::vector<float> out;
    const std::string prefix = "[AdManager] Retry loading " + type + " after ";
    // The rfind call with position 0 is a starts-with test. std::stof then reads the number right
    // after the prefix and ignores the text behind it, but throws if no number stands there.
    for (const auto& l : Log::Lines())
        if (l.text.rfind(prefix, 0) == 0) out.push_back(std::stof(l.text.substr(prefix.size())));
    return out;
}

}  // namespace

TEST(AdManagerLoading, StartUpLoadsByPriorityAndStopsAtTheFirstFill) {
    // Listed out of order on purpose of the check: priorities 2, 0, 1 must be asked as 0, 1, 2. i0
    // has no fill, i1 fills, and i2 is therefore not requested.
    AdTestEnv env(Units({Unit("i2", "Interstitial", 2), Unit("i0", "Interstitial", 0), Unit("i1", "Interstitial", 1)}));
    AdNetworkSim::Script("id-i0", Mode(AdFillMode::NoFill));
    env.StartAds();
    std::vector<std::string> order;
    for (const auto& r : AdNetworkSim::Records())
        if (r.action == "load") order.push_back(r.unitId);
    EXPECT_EQ(order, (std::vector<std::string>{"id-i0", "id-i1"}));
}

TEST(AdManagerLoading, AUnitThatNeverAnswersCostsItsPassTenSeconds) {
    AdTestEnv env(Units({Unit("slow", "Interstitial", 0), Unit("next", "Interstitial", 1)}));
    AdNetworkSim::Script("id-slow", Mode(AdFillMode::Never));
    AdManager* m = env.StartAds();
    // Units are asked one at a time, so the silent first unit holds back the second until its wait
    // runs out.
    EXPECT_EQ(AdNetworkSim::Count("load", "id-next"), 0);
    env.RunSeconds(10);
    EXPECT_EQ(AdNetworkSim::Count("load", "id-next"), 1);
    // The request to the second unit has just gone out; its fill still needs frames to arrive.
    env.Run().RunFrames(2);
    EXPECT_TRUE(m->IsAdReady(AdType::Interstitial));
}

TEST(AdManagerLoading, AStoppedPassReleasesItsListeners) {
    AdTestEnv env(Units({Unit("slow", "Interstitial")}));
    AdNetworkSim::SetDefaultMode(AdFillMode::Never);
    AdManager* m = env.StartAds();
    // Taken while the start-up pass is waiting for its answer, so the count includes that pass's
    // own listener.
    const size_t before = m->OnAdLoaded.Count();
    // Each call replaces a pass that is still waiting. If a stopped pass kept its listener, three
    // rounds would leave the count at before + 3.
    for (int i = 0; i < 3; ++i) {
        m->LoadAdSequentially(AdType::Interstitial);
        env.Run().Frame();
    }
    EXPECT_EQ(m->OnAdLoaded.Count(), before);
    EXPECT_EQ(m->OnAdFailedToLoad.Count(), before);
    // Longer than the ten seconds a silent unit is waited for, so the last pass ends by itself and
    // takes its one listener with it.
    env.RunSeconds(11);
    EXPECT_EQ(m->OnAdLoaded.Count(), before - 1) << "a finished pass leaves nothing subscribed";
}

TEST(AdManagerLoading, BackOffAtAbout4And8And16SecondsThenPenalised) {
    AdTestEnv env(Units({Unit("inter", "Interstitial")}));
    AdNetworkSim::Script("id-inter", Mode(AdFillMode::NoFill));
    AdManager* m = env.StartAds();
    // The longest possible delays are 5 + 9 + 17 = 31 s, so 40 s covers all three retries.
    env.RunSeconds(40);

    std::vector<float> delays = RetryDelays("Interstitial");
    ASSERT_EQ(delays.size(), 3u);
    const float base[] = {4, 8, 16};
    // Each delay is its base, doubled from step to step, plus a random part of at most one second.
    for (int i = 0; i < 3; ++i) {
        EXPECT_GE(delays[i], base[i]);
        EXPECT_LE(delays[i], base[i] + 1.0f);
    }
    // The third retry's pass finds the unit penalised and loads nothing.
    EXPECT_EQ(AdNetworkSim::Count("load", "id-inter"), 3);
    // Every failed request adds one to the score and one to the retry count, so three requests
    // give 3 and 3. Retry counts are looked up by unit name, not by the "id-" network id.
    EXPECT_EQ(m->FindUnit("inter")->penaltyScore, 3);
    EXPECT_EQ(m->globalAdRetryController.GetRetryCount(AdType::Interstitial, "inter"), 3);
}

TEST(AdManagerLoading, TheSeededRandomSourceMakesTheBackOffRepeatable) {
    auto delays = [] {
        AdTestEnv env(Units({Unit("inter", "Interstitial")}));
        AdNetworkSim::Script("id-inter", Mode(AdFillMode::NoFill));
        env.StartAds();
        env.RunSeconds(40);
        return RetryDelays("Interstitial");
    };
    // Equality needs each environment to begin with the same seed and an empty log; leftover lines
    // would make the second list longer than the first.
    EXPECT_EQ(delays(), delays());
}

TEST(AdManagerLoading, TwoFailingUnitsShareEveryFailure) {
    AdTestEnv env(Units({Unit("a", "Interstitial"), Unit("b", "Interstitial")}));
    AdNetworkSim::SetDefaultMode(AdFillMode::NoFill);
    AdManager* m = env.StartAds();
    env.Run().RunFrames(4);
    // Two requests have failed, one per unit, and each failure is charged to both: the scores are
    // 2 and 2 rather than 1 and 1.
    EXPECT_EQ(m->FindUnit("a")->penaltyScore, 2);
    EXPECT_EQ(m->FindUnit("b")->penaltyScore, 2);
    env.RunSeconds(60);
    // Four requests in total have failed by now, which matches the shared score of 4 and the load
    // count below.
    EXPECT_EQ(m->FindUnit("a")->penaltyScore, 4);
    EXPECT_EQ(RetryDelays("Interstitial").size(), 3u) << "retries after about 4, 8 and 16 s, none at count 4";
    EXPECT_EQ(AdNetworkSim::Count("load"), 4);
}

TEST(AdManagerLoading, ARewardedPassWithNothingLoadedStartsTheBackupOnce) {
    AdTestEnv env(Units({Unit("reward", "Rewarded"), Unit("rinter", "RewardedInter")}));
    AdNetworkSim::Script("id-reward", Mode(AdFillMode::NoFill));
    AdNetworkSim::Script("id-rinter", Mode(AdFillMode::NoFill));
    env.StartAds();
    // Leaves time for retries after about 4, 8 and 16 s, so a single line means that later
    // failures do not start the backup again.
    env.RunSeconds(60);
    EXPECT_EQ(Log::Count("[AdManager] All Rewarded attempts failed. Loading RewardedInter as backup."), 1u);
}

TEST(AdManagerLoading, NetworkRestoreResetsPenaltiesAndReloadsWhatIsMissing) {
    AdTestEnv env(Units({Unit("inter", "Interstitial"), Unit("mrec", "MREC"), Unit("reward", "Rewarded")}));
    AdNetworkSim::Script("id-inter", Mode(AdFillMode::NoFill));
    AdManager* m = env.StartAds();
    env.RunSeconds(40);
    ASSERT_EQ(m->FindUnit("inter")->penaltyScore, 3);
    ASSERT_TRUE(m->IsAdReady(AdType::Rewarded));

    // The unit would fill from now on, but its score of 3 keeps passes from asking it. A ready
    // interstitial at the end thus depends on the penalty being reset.
    AdNetworkSim::Script("id-inter", Mode(AdFillMode::Fill));
    engine::Platform::SetReachability(engine::NetworkReachability::NotReachable);
    env.RunSeconds(6);
    engine::Platform::SetReachability(engine::NetworkReachability::ViaCarrier);
    // Start-up and back-off wrote similar lines; clearing them here makes the counts below cover
    // the reconnection alone.
    Log::ClearLines();
    env.RunSeconds(10);
    EXPECT_EQ(Log::Count("[AdManager] Internet confirmed stable. Reloading ads..."), 1u);
    // The reset covers all three units, whether or not they have an ad, while the retry below is
    // limited to the type that has none.
    EXPECT_EQ(Log::Count("[AdManager] Resetting penalty and retry for Ad: "), 3u);
    EXPECT_EQ(Log::Count("[AdManager] Scheduling retry for Ad: "), 1u) << "only the missing interstitial";
    EXPECT_EQ(Log::Count("[AdManager] Loading ads manually..."), 1u);
    EXPECT_TRUE(m->IsAdReady(AdType::Interstitial));
    EXPECT_EQ(m->FindUnit("inter")->penaltyScore, 0);
}

TEST(AdManagerLoading, NoRequestLeavesWhileConsentDoesNotAllowIt) {
    AdTestEnv env(Units({Unit("inter", "Interstitial"), Unit("open", "AppOpen")}));
    engine::ConsentSim::SetScenario(engine::ConsentScenario::RequiredDecline);
    AdManager* m = env.StartAds();
    EXPECT_FALSE(m->isAdServiceInitialized);
    // Every path into loading: the network restore, a retry, the app-open
    // overlay's load, and a unit asked directly.
    m->isAdServiceInitialized = true;
    m->OnNetworkRestored();
    m->LoadAdSequentially(AdType::AppOpen);
    m->FindUnit("inter")->LoadAd();
    env.RunSeconds(10);
    EXPECT_EQ(AdNetworkSim::Count("load"), 0);
    // Zero here as well as above means the requests were held back before reaching the network,
    // not turned away by it.
    EXPECT_EQ(AdNetworkSim::RefusedRequests(), 0);
}
