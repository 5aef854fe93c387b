// The shipped game's ads and services played through the runner from the
// first scene, with the simulated network answering each way: what the
// player sees (panels, the time scale), what the ad network was asked and
// what the events file and the stored settings get.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

#include "engine/platform/AdNetwork.h"
#include "engine/platform/JavaBridge.h"
#include "engine/platform/RemoteConfigService.h"
#include "tests/app/PlayContent.h"
#include "tests/app/RunGame.h"

using nlohmann::json;

namespace {

const std::string kGameOver = "GameManager/Canvas/Game Over";
const std::string kBreak = "PanelLoadAds/Panel";
const std::string kBreakLabel = "PanelLoadAds/Panel/Countdown/Label";
const char* kOpenAdClosed = "1.6 ad close\n";
// The play scene's story volume: its 3 s shot ends in the ad break.
const char* kToTheStory = "32 joystick -1 0 for 1.5\n";

// Each test starts from a network and a plugin that remember nothing, and
// leaves them so.
class ShippedAds : public testing::Test {
protected:
    void SetUp() override { Forget(); }
    void TearDown() override { Forget(); }
    static void Forget() {
        engine::AdNetworkSim::Reset();
        engine::JavaBridge::Reset();
    }
    // The native interstitial never fills, so the network's serves.
    static void NoNativeInterstitial() {
        for (const char* id : {"bw-native-inter-high", "bw-native-inter-all"})
            engine::NativeAdPluginSim::SetFill(id, engine::NativeAdFill::NoFill);
    }
};

// Index in the network's records of the last one matching, or -1.
long LastRecord(const std::string& action, engine::AdFormat format) {
    const auto& records = engine::AdNetworkSim::Records();
    for (size_t i = records.size(); i-- > 0;)
        if (records[i].action == action && records[i].format == format) return static_cast<long>(i);
    return -1;
}

long RecordsAfter(long from, const std::string& action, engine::AdFormat format) {
    const auto& records = engine::AdNetworkSim::Records();
    long n = 0;
    for (size_t i = static_cast<size_t>(from + 1); i < records.size(); ++i)
        n += records[i].action == action && records[i].format == format;
    return n;
}

// A launch on `data` killed, as a phone kills an app, once `killAt`
// seconds of the run have passed. It runs in a child process, so that
// nothing of it is saved but what the game itself saved.
void RunKilledAt(std::vector<std::string> args, const std::string& timeline, const std::string& data, double killAt) {
    TempFolder folder;
    std::ofstream(folder.File("input.txt")) << timeline;
    args.insert(args.begin(), {"bearworld", "--quiet", "--data", data, "--input", folder.File("input.txt"),
                               "--seconds", std::to_string(killAt + 60)});
    const pid_t pid = ::fork();
    if (pid == 0) {
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        bearworld::RunMain(static_cast<int>(argv.size()), argv.data(), [killAt](double now) {
            if (now >= killAt) ::raise(SIGKILL);
        });
        ::_exit(3);  // the run ended before its kill
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "status " << status;
}

}  // namespace

TEST_F(ShippedAds, AnAdBreakWhoseInterstitialFailsAfterOpeningCountsDownAndClosesWithTimeRunning) {
    NoNativeInterstitial();
    PlayContent content;
    const std::string path = std::string(kOpenAdClosed) + kToTheStory;
    const std::vector<std::string> watched = {kBreak, kBreakLabel};
    RunResult up = RunGame(Watch(content.Args({"--ads", "failshow", "--seconds", "40"}), watched), path);
    ASSERT_EQ(up.status, 0);
    SCOPED_TRACE(Names(up.Events()));
    long opened = up.Find("panel_load_ads");
    ASSERT_GE(opened, 0);
    EXPECT_GE(up.Find("ad_show", "position", "loadads"), 0) << "the network's interstitial serves the break";
    const double at = up.Events()[opened]["t"].get<double>();
    ASSERT_LT(at, 37.0);

    // Two ticks after the failure the countdown is running.
    Forget();
    NoNativeInterstitial();
    RunResult counting =
        RunGame(Watch(content.Args({"--ads", "failshow", "--seconds", std::to_string(at + 2.5)}), watched), path);
    EXPECT_TRUE(counting.Watched(kBreak));
    EXPECT_EQ(counting.report["timeScale"], 0.0);
    const std::string digits = counting.report["watch"][kBreakLabel]["text"];
    EXPECT_TRUE(digits == "4" || digits == "3") << digits;

    // Its close button, once it reads "Close", ends the break.
    Forget();
    NoNativeInterstitial();
    RunResult closed = RunGame(Watch(content.Args({"--ads", "failshow", "--seconds", std::to_string(at + 9)}), watched),
                               path + std::to_string(at + 7.5) + " click PanelLoadAds/Panel/Countdown\n");
    EXPECT_FALSE(closed.Watched(kBreak));
    EXPECT_EQ(closed.report["timeScale"], 1.0);
}

TEST_F(ShippedAds, AfterARewardedShowFailsANewRewardedAdIsLoaded) {
    NoNativeInterstitial();
    PlayContent content;
    RunResult r = RunGame(Watch(content.Args({"--seconds", "9"}), {kGameOver}), std::string(kOpenAdClosed) +
                                                                 "3 joystick 0 1 for 1.5\n5 click " + kGameOver +
                                                                 "/Button_revive/Revive\n6 ad fail\n");
    ASSERT_EQ(r.status, 0);
    SCOPED_TRACE(Names(r.Events()));
    ASSERT_GE(r.Find("ad_show", "ad_type", "Rewarded"), 0);
    long shown = LastRecord("show", engine::AdFormat::Rewarded);
    ASSERT_GE(shown, 0);
    EXPECT_GE(RecordsAfter(shown, "load", engine::AdFormat::Rewarded), 1);
    EXPECT_TRUE(r.Watched(kGameOver)) << "no reward for an ad that failed";
}

TEST_F(ShippedAds, NoAppOpenAdIsShownOverTheNativeInterstitialOfThePause) {
    RunResult r = RunGame({"--set", "tutorial=2", "--seconds", "37"},
                          std::string(kOpenAdClosed) + "32 key down Escape\n32.1 key up Escape\n"
                                                       "34 background\n35 foreground\n");
    ASSERT_EQ(r.status, 0);
    SCOPED_TRACE(Names(r.Events()));
    ASSERT_GE(r.Find("ad_native_inter_show"), 0);
    EXPECT_EQ(r.Find("ad_show", "ad_type", "AppOpen"), -1);
    EXPECT_NE(r.log.find("A full-screen ad is showing, skip App Open Ad"), std::string::npos);
}

TEST_F(ShippedAds, WithConsentDeclinedTheLoaderGoesOnAtOnceAndTheNativePluginMakesNoAdInstance) {
    PlayContent content;
    RunResult r = RunGame(content.Args({"--consent", "required-decline", "--seconds", "6"}));
    ASSERT_EQ(r.status, 0);
    SCOPED_TRACE(Names(r.Events()));
    EXPECT_EQ(r.report["scene"], "play_fixture");
    long loaded = r.Find("complete_loading_ads", "is_show_open_ads", "0");
    ASSERT_GE(loaded, 0);
    EXPECT_LT(r.Events()[loaded]["t"].get<double>(), 2.0) << "the loader's own 1.5 s, not the ad's 10 s";
    for (const auto& call : engine::NativeAdPluginSim::Calls())
        EXPECT_NE(call.method, "getOrCreateAdInstance") << call.placement;
}

// The retention report of an offline launch waits for a launch that can send it.
TEST_F(ShippedAds, AFirstLaunchOfflineThenAnOnlineLaunchSendsTheFirstDaysRetentionOnce) {
    TempFolder data;
    auto day = [](const RunResult& r, const char* which) {
        long n = 0;
        for (const json& e : r.Events())
            n += e["event"] == "user_retension" && e["params"].value("retension_day", "") == which;
        return n;
    };
    auto dayZero = [&](const RunResult& r) { return day(r, "00"); };
    RunResult offline = RunGame({"--network", "offline", "--seconds", "8"}, "# nothing\n", data.Path());
    ASSERT_EQ(offline.status, 0);
    EXPECT_EQ(dayZero(offline), 0);
    RunResult online = RunGame({"--seconds", "8"}, "# nothing\n", data.Path());
    EXPECT_EQ(dayZero(online), 1) << Names(online.Events());
    RunResult again = RunGame({"--seconds", "8"}, "# nothing\n", data.Path());
    EXPECT_EQ(dayZero(again), 0) << Names(again.Events());
    EXPECT_EQ(again.report["settings"]["D0_Retention"], 1);

    // A week later, the same: offline, then online.
    const std::vector<std::string> weekLater = {"--date", "2026-01-08", "--seconds", "8"};
    std::vector<std::string> offlineArgs = weekLater;
    offlineArgs.insert(offlineArgs.end(), {"--network", "offline"});
    EXPECT_EQ(day(RunGame(offlineArgs, "# nothing\n", data.Path()), "07"), 0);
    EXPECT_EQ(day(RunGame(weekLater, "# nothing\n", data.Path()), "07"), 1);
    EXPECT_EQ(day(RunGame(weekLater, "# nothing\n", data.Path()), "07"), 0);
}

TEST_F(ShippedAds, AKillRightAfterTheRatingAnswerBringsNoSecondPrompt) {
    const std::string rate = "GameManager/Canvas/PopupPanelRate";
    for (const char* answer : {"Rate14", "Rate5"}) {
        SCOPED_TRACE(answer);
        TempFolder data;
        RunKilledAt({"--set", "tutorial=2", "--set", "numPlay=1"}, "3 click " + rate + "/" + answer + "\n",
                    data.Path(), 3.1);
        RunResult again = RunGame(Watch({"--seconds", "4"}, {rate}), "# nothing\n", data.Path());
        ASSERT_EQ(again.status, 0);
        EXPECT_FALSE(again.Watched(rate));
        EXPECT_EQ(again.Find("rate_game"), -1);
        EXPECT_EQ(again.report["settings"]["Rate_Us"], 1);
    }
}

TEST_F(ShippedAds, ALevelEnteredJustBeforeAKillStillCountsItsPlay) {
    TempFolder data;
    // Launch pad 1 throws the bear into level 1 by 10 s.
    RunKilledAt({"--set", "tutorial=2"}, "3.0 joystick 0 1 for 0.6\n4.5 click Hub UI/Start Level/Bottom/GO\n",
                data.Path(), 11);
    RunResult again = RunGame({"--seconds", "3"}, "# nothing\n", data.Path());
    EXPECT_EQ(again.report["settings"]["numPlay"], 1);
    EXPECT_EQ(again.report["scene"], "hub");
}

TEST_F(ShippedAds, ALockedSkinTriedOnAndLeftWithoutItsRewardGivesTheBearItsOwnSkinBack) {
    const std::vector<std::string> parts = {"head", "body", "hand_l", "hand_r", "foot_l", "foot_r"};
    std::vector<std::string> args = {"--set", "tutorial=2", "--seconds", "11"};
    for (const std::string& part : parts) args.insert(args.end(), {"--watch", "Player/bear/" + part});
    // From the hub's start to the stand, which parks the bear; the skins'
    // tab, the locked polar skin (its rewarded ad left unanswered), out.
    RunResult r = RunGame(args, std::string(kOpenAdClosed) + "3.0 joystick -0.9 -0.35 for 4.5\n"
                                "8.0 click GameManager/Canvas/Studio UI/Tabs/Tab 2\n"
                                "8.5 click GameManager/Canvas/Studio UI/Scroll View/Skins/polar\n"
                                "9.0 click GameManager/Canvas/Studio UI/Exit\n");
    ASSERT_EQ(r.status, 0);
    EXPECT_EQ(r.Find("ad_native_inter_show"), static_cast<long>(r.Events().size()) - 1) << "its ad still up";
    for (const std::string& part : parts)
        EXPECT_EQ(r.report["watch"]["Player/bear/" + part]["material"], "bear_brown") << part;
}

TEST_F(ShippedAds, AnOfflineLaunchKeepsTheRemoteValuesAnEarlierOneActivated) {
    TempFolder data;
    auto stored = [&] {
        std::ifstream file(data.File(engine::RemoteConfigService::kFileName));
        return json::parse(file, nullptr, false);
    };
    ASSERT_EQ(RunGame({"--remote", "CountDownTime=2", "--seconds", "4"}, "# nothing\n", data.Path()).status, 0);
    ASSERT_EQ(stored().value("CountDownTime", ""), "2");
    RunResult offline = RunGame({"--network", "offline", "--seconds", "4"}, "# nothing\n", data.Path());
    ASSERT_EQ(offline.status, 0);
    EXPECT_EQ(stored().value("CountDownTime", ""), "2");
}

TEST_F(ShippedAds, InReviewModeTheLoaderReportsNoOpenAdShown) {
    RunResult r = RunGame({"--remote", "InReview=true", "--seconds", "4"});
    ASSERT_EQ(r.status, 0);
    EXPECT_GE(r.Find("complete_loading_ads", "is_show_open_ads", "0"), 0) << Names(r.Events());
    EXPECT_EQ(r.Find("ad_show"), -1);
    EXPECT_EQ(engine::AdNetworkSim::Count("show"), 0);
}

// The network's native overlay serves the pause once the network came back
// (its return reloads every format); the player closes its frame once the
// countdown offers the close, and pauses again half a minute later.
TEST_F(ShippedAds, TheFullScreenNativePanelsTimerLeavesTheOverlayLoadedAfterThePlayersCloseAlone) {
    NoNativeInterstitial();
    RunResult r = RunGame({"--set", "tutorial=2", "--seconds", "76"},
                          std::string(kOpenAdClosed) + "3 network offline\n12 network online\n"
                                                       "32 key down Escape\n32.1 key up Escape\n"
                                                       "38.5 click FullScreenNativeAd/Panel/Close\n"
                                                       "40 key down Escape\n40.1 key up Escape\n"
                                                       "71 key down Escape\n71.1 key up Escape\n");
    ASSERT_EQ(r.status, 0);
    SCOPED_TRACE(Names(r.Events()));
    long first = r.Find("ad_show", "position", "pause");
    ASSERT_GE(first, 0);
    EXPECT_EQ(r.Events()[first]["params"]["ad_type"], "NativeOverlay");
    long n = 0;
    for (const json& e : r.Events()) n += e["event"] == "ad_show" && e["params"].value("position", "") == "pause";
    EXPECT_EQ(n, 2) << "the second pause finds the overlay loaded since and the interval run from the close";
    EXPECT_EQ(r.Find("ad_native_auto_hide"), -1);
}

// Every load answers 3 s late: two quick returns to the app each ask for an
// app-open ad, and both answers come while the second return's popup waits.
TEST_F(ShippedAds, TwoAppOpenLoadsInFlightShowOneAppOpenAdForTheReturn) {
    RunResult r = RunGame({"--ads", "late", "--set", "tutorial=2", "--seconds", "50"},
                          "4 ad close\n40 background\n40.5 foreground\n41 background\n41.5 foreground\n");
    ASSERT_EQ(r.status, 0);
    SCOPED_TRACE(Names(r.Events()));
    EXPECT_EQ(engine::AdNetworkSim::Count("load", "bw-app-open"), 2) << "two requests in flight";
    long shows = 0;
    for (const json& e : r.Events()) shows += e["event"] == "ad_show" && e["params"].value("ad_type", "") == "AppOpen";
    EXPECT_EQ(shows, 1);
    EXPECT_EQ(engine::AdNetworkSim::Count("show", "bw-app-open"), 1);
}

TEST_F(ShippedAds, TheNativeBannerStripShowsInTheGameScenesNotOnlyInTheLoader) {
    RunResult r = RunGame(Watch({"--set", "tutorial=2", "--seconds", "20"}, {"GameManager/NativeStrip"}));
    ASSERT_EQ(r.status, 0);
    EXPECT_EQ(r.report["scene"], "hub");
    EXPECT_TRUE(r.Watched("GameManager/NativeStrip"));
    EXPECT_GE(engine::NativeAdPluginSim::CallsOf("NativeStrip", "showAd").size(), 1u);
}

// The ad break's close button stays away for its first 3 s of real time,
// while game time stands still.
TEST_F(ShippedAds, TheAdBreaksCountdownButtonComesBackAfterThreeRealSeconds) {
    PlayContent content;
    const std::string button = "PanelLoadAds/Panel/Countdown";
    const std::string path = std::string(kOpenAdClosed) + kToTheStory;
    RunResult up = RunGame(Watch(content.Args({"--seconds", "40"}), {button}), path);
    long opened = up.Find("panel_load_ads");
    ASSERT_GE(opened, 0) << Names(up.Events());
    const double at = up.Events()[opened]["t"].get<double>();
    for (double after : {1.0, 3.5}) {
        Forget();
        RunResult r = RunGame(Watch(content.Args({"--seconds", std::to_string(at + after)}), {button}), path);
        EXPECT_EQ(r.report["timeScale"], 0.0);
        EXPECT_EQ(r.Watched(button, "activeSelf"), after > 3) << after;
    }
}

// With no rewarded ad, the revive opens the no-reward popup, whose OK button
// comes 3 s of game time after it.
TEST_F(ShippedAds, TheNoRewardPopupsOkButtonComesAfterThreeSecondsOfPlay) {
    PlayContent content;
    const std::string ok = "NoReward/Popup/OK";
    const std::string path = "3 joystick 0 1 for 1.5\n5 click " + kGameOver + "/Button_revive/Revive\n";
    for (double at : {6.0, 8.5}) {
        Forget();
        RunResult r = RunGame(Watch(content.Args({"--ads", "nofill", "--seconds", std::to_string(at)}),
                                    {"NoReward/Popup", ok}), path);
        ASSERT_TRUE(r.Watched("NoReward/Popup")) << Names(r.Events());
        EXPECT_EQ(r.Watched(ok, "activeSelf"), at > 8) << at;
    }
}

// A first launch on the leap day, a week later: day 7. A date that no
// calendar has is kept as it is and checks nothing.
TEST_F(ShippedAds, RetentionCountsDaysFromALeapDayFirstOpen) {
    struct Case {
        const char* firstOpen;
        const char* today;
        std::vector<std::string> days;
    };
    for (const Case& c : {Case{"2024-02-29", "2024-03-07", {"07"}}, Case{"2024-02-28", "2024-02-29", {"01"}},
                          Case{"2023-02-29", "2023-03-07", {}}}) {
        SCOPED_TRACE(c.firstOpen);
        RunResult r = RunGame({"--set", std::string("first_open_date=") + c.firstOpen, "--date", c.today,
                               "--seconds", "3"});
        ASSERT_EQ(r.status, 0);
        std::vector<std::string> days;
        for (const json& e : r.Events())
            if (e["event"] == "user_retension") days.push_back(e["params"]["retension_day"]);
        EXPECT_EQ(days, c.days);
        EXPECT_EQ(r.report["settings"]["first_open_date"], c.firstOpen);
    }
}

// The stand parks the bear and frames it with the camera.
TEST_F(ShippedAds, TheStandFramesTheParkedBearWithTheCamera) {
    RunResult r = RunGame(Watch({"--set", "tutorial=2", "--seconds", "8.5"}, {"Main Camera", "Player"}),
                          std::string(kOpenAdClosed) + "3.0 joystick -0.9 -0.35 for 4.5\n");
    ASSERT_EQ(r.status, 0);
    const json& camera = r.report["watch"]["Main Camera"];
    const json& bear = r.report["watch"]["Player"];
    const std::vector<double> cameraAt = {-31, 2, -17}, cameraTurn = {12, 51, 0}, bearAt = {-29, 0, -14};
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(camera["position"][i].get<double>(), cameraAt[i], 1e-3) << i;
        EXPECT_NEAR(camera["rotation"][i].get<double>(), cameraTurn[i], 1e-3) << i;
        if (i != 1) {
            EXPECT_NEAR(bear["position"][i].get<double>(), bearAt[i], 0.05) << i;  // it then lands
        }
    }
}

// A break whose network interstitial the player keeps open: no countdown
// while it is up, however long.
TEST_F(ShippedAds, AnAdBreaksNetworkInterstitialStillUpAfterFiveSecondsHoldsTheCountdown) {
    NoNativeInterstitial();
    PlayContent content;
    const std::string path = std::string(kOpenAdClosed) + kToTheStory;
    RunResult up = RunGame(content.Args({"--seconds", "40"}), path);
    long opened = up.Find("panel_load_ads");
    ASSERT_GE(opened, 0);
    ASSERT_GE(up.Find("ad_show", "position", "loadads"), 0);
    const double at = up.Events()[opened]["t"].get<double>();
    Forget();
    NoNativeInterstitial();
    RunResult held = RunGame(Watch(content.Args({"--seconds", std::to_string(at + 7.5)}), {kBreak, kBreakLabel}), path);
    EXPECT_TRUE(held.Watched(kBreak));
    EXPECT_EQ(held.report["watch"][kBreakLabel]["text"], "");
    EXPECT_EQ(held.report["timeScale"], 0.0);
}

// After the network came back (its return reloads every format), the
// break is served by the network's native overlay in the full-screen panel.
// Its close ends the interstitial part: the medium rectangle shows and the
// countdown starts; the break's close hides the rectangle and the banner.
TEST_F(ShippedAds, AnAdBreakServedByANativeOverlayEndsOnItsCloseAndItsCloseHidesTheBannerAndTheRectangle) {
    NoNativeInterstitial();
    PlayContent content;
    const std::string path = std::string(kOpenAdClosed) + "3 network offline\n12 network online\n" + kToTheStory;
    RunResult up = RunGame(content.Args({"--seconds", "40"}), path);
    long opened = up.Find("panel_load_ads");
    ASSERT_GE(opened, 0) << Names(up.Events());
    ASSERT_GE(up.Find("ad_show", "ad_type", "NativeOverlay"), 0) << Names(up.Events());
    const double at = up.Events()[opened]["t"].get<double>();
    const std::string closed = path + std::to_string(at + 5.5) + " click FullScreenNativeAd/Panel/Close\n";

    struct Counts {
        size_t mrecShows, mrecDestroys;
        int bannerHides;
    };
    auto run = [&](double seconds, const std::string& timeline) {
        Forget();
        NoNativeInterstitial();
        RunResult r = RunGame(Watch(content.Args({"--seconds", std::to_string(seconds)}), {kBreak, kBreakLabel}),
                              timeline);
        int hides = 0;
        for (const engine::AdNetworkRecord& rec : engine::AdNetworkSim::Records())
            hides += rec.action == "hide" && rec.format == engine::AdFormat::Banner;
        return std::make_pair(r, Counts{engine::NativeAdPluginSim::CallsOf("NativeMREC", "showAd").size(),
                                        engine::NativeAdPluginSim::CallsOf("NativeMREC", "destroyAd").size(), hides});
    };
    auto [counting, during] = run(at + 8, closed);
    EXPECT_TRUE(counting.Watched(kBreak));
    EXPECT_GE(during.mrecShows, 1u) << "the rectangle shows at the overlay's close";
    const std::string digits = counting.report["watch"][kBreakLabel]["text"];
    EXPECT_TRUE(digits == "4" || digits == "3") << digits;

    const std::string both = closed + std::to_string(at + 12) + " click PanelLoadAds/Panel/Countdown\n";
    auto [before, open] = run(at + 11.5, both);
    auto [after, shut] = run(at + 12.5, both);
    EXPECT_TRUE(before.Watched(kBreak));
    EXPECT_FALSE(after.Watched(kBreak));
    EXPECT_EQ(shut.mrecDestroys, open.mrecDestroys + 1);
    EXPECT_EQ(shut.bannerHides, open.bannerHides + 1);
}

// The pause menu's way to the hub during a break's countdown (the menu
// opened by a click straight on its button, which the break lies over): the
// scene change takes the medium rectangle away.
TEST_F(ShippedAds, ASceneChangeDuringAnAdBreakHidesTheMediumRectangle) {
    PlayContent content;
    const std::string path = std::string(kOpenAdClosed) + kToTheStory;
    RunResult up = RunGame(content.Args({"--seconds", "40"}), path);
    long opened = up.Find("panel_load_ads");
    ASSERT_GE(opened, 0);
    const double at = up.Events()[opened]["t"].get<double>();
    const std::string toHub = path + std::to_string(at + 1) + " ad close\n" + std::to_string(at + 2) +
                              " click GameManager/Canvas/Player UI/Pause Button\n" + std::to_string(at + 3) + " click GameManager/Canvas/Player UI/Pause Menu/Main/Buttons/Hub\n";
    auto destroys = [&](double seconds, std::string* scene) {
        Forget();
        RunResult r = RunGame(content.Args({"--seconds", std::to_string(seconds)}), toHub);
        *scene = r.report["scene"];
        EXPECT_GE(engine::NativeAdPluginSim::CallsOf("NativeMREC", "showAd").size(), 1u);
        return engine::NativeAdPluginSim::CallsOf("NativeMREC", "destroyAd").size();
    };
    std::string before, after;
    const size_t inPlay = destroys(at + 2.9, &before);
    const size_t inHub = destroys(at + 5, &after);
    EXPECT_EQ(before, "play_fixture");
    EXPECT_EQ(after, "hub");
    EXPECT_EQ(inHub, inPlay + 1);
}

// The pause's native overlay fails on screen: its frame closes with it and
// a new overlay is loaded.
TEST_F(ShippedAds, ANativeOverlayThatFailsOnScreenTakesItsFrameAwayAndIsLoadedAgain) {
    NoNativeInterstitial();
    RunResult r = RunGame(Watch({"--set", "tutorial=2", "--seconds", "36"}, {"FullScreenNativeAd/Panel"}),
                          std::string(kOpenAdClosed) + "3 network offline\n12 network online\n"
                                                       "32 key down Escape\n32.1 key up Escape\n34 ad fail\n");
    ASSERT_EQ(r.status, 0);
    SCOPED_TRACE(Names(r.Events()));
    ASSERT_GE(r.Find("ad_show", "ad_type", "NativeOverlay"), 0);
    EXPECT_FALSE(r.Watched("FullScreenNativeAd/Panel"));
    long shown = LastRecord("show", engine::AdFormat::NativeOverlay);
    ASSERT_GE(shown, 0);
    EXPECT_GE(RecordsAfter(shown, "load", engine::AdFormat::NativeOverlay), 1);
}
