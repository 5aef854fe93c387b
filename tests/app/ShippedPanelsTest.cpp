// The shipped game's menus and ad panels, played through the runner from the
// first scene: what a player sees at the end of a run (panels up, the time
// scale, texts) and what the events file gets. A small play scene (a death
// zone ahead of the bear, a story volume to its left) stands in for a level
// where the run needs a hazard; its menus and panels are the shipped ones.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Scripts/CameraController.h"
#include "engine/core/Object.h"
#include "engine/platform/AdNetwork.h"
#include "engine/platform/JavaBridge.h"
#include "tests/app/PlayContent.h"
#include "tests/app/RunGame.h"

using nlohmann::json;

namespace {

const std::string kPlayerUI = "GameManager/Canvas/Player UI";
// Built from kPlayerUI, so it has to stay below it: strings at namespace scope are initialised
// from top to bottom within one source file.
const std::string kPauseMenu = kPlayerUI + "/Pause Menu";
const std::string kGameOver = "GameManager/Canvas/Game Over";
const std::string kNativeFrame = "QAdManager/Interstitial Frame";

// Each search restarts one character after the last match, so overlapping matches count too: "aa"
// is found twice in "aaa". An empty `what` matches at each position, the end included.
size_t Occurrences(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

// The open ad of the first scene is closed at once; its interval (30 s from
// its show at 1.5 s) has passed by 32 s.
const char* kOpenAdClosed = "1.6 ad close\n";

}  // namespace

// A report describes the end of a run, so the open menu and the closed one need a run each. The
// second replays the first's timeline and adds another press of Escape.
TEST(ShippedPanels, BackOpensThePauseMenuOverTheRunningGameWithThePauseInterstitialAndBackClosesIt) {
    // Escape at 32 s comes half a second after the open ad's interval ends (1.5 + 30 = 31.5 s).
    // Pressed earlier, it would meet the cooldown and no pause interstitial would show.
    const std::string open = std::string(kOpenAdClosed) + "32 key down Escape\n32.1 key up Escape\n33 ad close\n";
    const std::vector<std::string> watched = {kPauseMenu, kPauseMenu + "/Main", kPlayerUI + "/Inputs", kNativeFrame,
                                              kPauseMenu + "/Main/Top/SceneName"};
    // Ends at 33.5 s, after the ad is closed at 33 s and before the moment the second run presses
    // Escape again.
    RunResult up = RunGame(Watch({"--set", "tutorial=2", "--seconds", "33.5"}, watched), open);
    ASSERT_EQ(up.status, 0);
    SCOPED_TRACE(Names(up.Events()));
    EXPECT_EQ(up.report["scene"], "hub");
    EXPECT_TRUE(up.Watched(kPauseMenu));
    EXPECT_TRUE(up.Watched(kPauseMenu + "/Main"));
    EXPECT_FALSE(up.Watched(kPlayerUI + "/Inputs"));
    EXPECT_EQ(up.report["watch"][kPauseMenu + "/Main/Top/SceneName"]["text"], "Bear Village");
    EXPECT_EQ(up.report["timeScale"], 1.0) << "the game goes on behind the menu";
    // The "pause" request was served by the ready native interstitial, and
    // `ad close` took it off the screen.
    long shown = up.Find("ad_native_inter_show");
    // Find gives an index into Events(), or -1 when there is no such event, so the test has to
    // stop here before the index is used.
    ASSERT_GE(shown, 0);
    EXPECT_NEAR(up.Events()[shown]["t"].get<double>(), 32.0, 0.1);
    EXPECT_FALSE(up.Watched(kNativeFrame));

    // One second remains after the closing key at 34 s for the menu to go and the inputs to come
    // back.
    RunResult closed = RunGame(Watch({"--set", "tutorial=2", "--seconds", "35"}, watched),
                               open + "34 key down Escape\n34.1 key up Escape\n");
    ASSERT_EQ(closed.status, 0);
    EXPECT_FALSE(closed.Watched(kPauseMenu));
    EXPECT_TRUE(closed.Watched(kPlayerUI + "/Inputs"));
    EXPECT_EQ(closed.Count("ad_native_inter_show"), 1);
    EXPECT_EQ(closed.Count("ad_show"), 1) << "the open ad; the closing asks for nothing";
    // A request refused by the cooldown leaves this line in the log. The first run may hold some
    // of its own, so the counts are compared instead of expecting zero: the second Escape may not
    // add one.
    EXPECT_EQ(Occurrences(closed.log, "Interstitial cooldown not passed."),
              Occurrences(up.log, "Interstitial cooldown not passed."));
}

// The Escape at 5 s is pressed with the options open on top of the menu. It may go back one level
// only, so the menu itself must still be up at the end.
TEST(ShippedPanels, BackFromTheOptionsGoesBackToThePauseMenuAndGivesThePauseButtonBack) {
    const std::string options = kPauseMenu + "/Options";
    RunResult r = RunGame(Watch({"--set", "tutorial=2", "--seconds", "7"},
                                {kPauseMenu, options, kPauseMenu + "/Main", kPlayerUI + "/Pause Button"}),
                          std::string(kOpenAdClosed) + "3 tap " + kPlayerUI + "/Pause Button\n"
                          "4 tap " + kPauseMenu + "/Main/Buttons/Options\n"
                          "5 key down Escape\n5.1 key up Escape\n");
    ASSERT_EQ(r.status, 0);
    EXPECT_TRUE(r.Watched(kPauseMenu)) << "still open";
    EXPECT_TRUE(r.Watched(kPauseMenu + "/Main"));
    // Reads the object's own flag, so the check cannot pass merely because a parent is inactive.
    EXPECT_FALSE(r.Watched(options, "activeSelf"));
    EXPECT_TRUE(r.Watched(kPlayerUI + "/Pause Button"));
}

// Both runs share the walk into the death zone. The first stops at 6 s on the game over panel; the
// second taps Revive at 5 s, gets the reward at 6 s and walks back from 7 to 8 s. The first run's
// final position is the mark that the second is measured against.
TEST(ShippedPanels, GameOverThenReviveWithTheRewardedAdRestoresHealthAndPlayGoesOn) {
    PlayContent content;
    // Holds the stick forward from 3 to 4.5 s, which takes the bear towards larger z and into the
    // zone. Pulling it back later therefore has to make z smaller.
    const std::string path = std::string(kOpenAdClosed) + "3 joystick 0 1 for 1.5\n";
    const std::vector<std::string> watched = {kGameOver, kPlayerUI, kPlayerUI + "/Health/Number",
                                              kGameOver + "/Title", "Player"};
    RunResult over = RunGame(Watch(content.Args({"--seconds", "6"}), watched), path);
    ASSERT_EQ(over.status, 0);
    SCOPED_TRACE(Names(over.Events()));
    EXPECT_EQ(over.report["scene"], "play_fixture");
    EXPECT_TRUE(over.Watched(kGameOver));
    EXPECT_FALSE(over.Watched(kPlayerUI));
    EXPECT_EQ(over.report["watch"][kGameOver + "/Title"]["text"], "Game Over");
    EXPECT_EQ(over.Count("player_game_over"), 1) << "raised once, though the bear stays in the death zone";
    EXPECT_EQ(over.Count("player_death"), 1);

    RunResult revived = RunGame(Watch(content.Args({"--seconds", "9"}), watched),
                                path + "5 tap " + kGameOver + "/Button_revive/Revive\n6 ad reward\n"
                                       "7 joystick 0 -1 for 1\n");
    ASSERT_EQ(revived.status, 0);
    SCOPED_TRACE(Names(revived.Events()));
    // Looked up before the panels are checked, so a reward that never led to a revive stops the
    // test here instead of failing each check after it.
    long revive = revived.Find("player_revive");
    ASSERT_GE(revive, 0);
    EXPECT_EQ(revived.Events()[revive]["params"]["level"], "play_fixture");
    EXPECT_FALSE(revived.Watched(kGameOver));
    EXPECT_TRUE(revived.Watched(kPlayerUI));
    EXPECT_EQ(revived.report["watch"][kPlayerUI + "/Health/Number"]["text"], "3");
    // The controls work again: the bear walks back out of the death zone.
    EXPECT_LT(revived.report["watch"]["Player"]["position"][2].get<double>(),
              over.report["watch"]["Player"]["position"][2].get<double>() - 1);
    // Still one after the whole run: the revived bear did not set off a second game over in the
    // second between the reward at 6 s and the walk out at 7 s.
    EXPECT_EQ(revived.Count("player_game_over"), 1);
}

// The tap at 3 s only asks for the ad, and the reward at 4 s is what grants the detector. The
// button has to disappear once it has been used.
TEST(ShippedPanels, TheCoinDetectorButtonShowsTheDetectorAfterItsRewardedAd) {
    PlayContent content;
    const std::string button = kPlayerUI + "/DetectCoin";
    RunResult r = RunGame(Watch(content.Args({"--seconds", "6"}), {button, "GameManager/Coin Detector"}),
                          std::string(kOpenAdClosed) + "3 tap " + button + "\n4 ad reward\n");
    ASSERT_EQ(r.status, 0);
    EXPECT_TRUE(r.Watched("GameManager/Coin Detector"));
    EXPECT_FALSE(r.Watched(button, "activeSelf"));
}

// The stick is released at 4.5 s and the Hub button tapped at 5 s, when the game over panel is up.
// The remaining two seconds let the hub load, as the report's scene is the one at the end.
TEST(ShippedPanels, GameOverThenHubLoadsTheHub) {
    PlayContent content;
    RunResult r = RunGame(content.Args({"--seconds", "7"}),
                          std::string(kOpenAdClosed) + "3 joystick 0 1 for 1.5\n5 tap " + kGameOver +
                              "/Button_revive/Hub\n");
    ASSERT_EQ(r.status, 0);
    SCOPED_TRACE(Names(r.Events()));
    EXPECT_EQ(r.report["scene"], "hub");
    EXPECT_GE(r.Find("select_content", "content_type", "hub"), 0);
}

// The story volume plays one 3 s shot; its end offers the ad break.
TEST(ShippedPanels, AnAdBreakAfterACinematicHoldsTimeUntilItsCountdownEndsInAClose) {
    // Three runs share one walk. The first finds out when the break opens, and the other two time
    // their actions from that moment, so they depend on the same timeline replaying the same way.
    PlayContent content;
    // The walk starts at 32 s so that the open ad's interval has passed by the time the break asks
    // for its interstitial. The bear enters the volume by 33.5 s at the latest, and with the 3 s
    // shot the break is due well before the run ends at 38 s.
    const std::string path = std::string(kOpenAdClosed) + "32 joystick -1 0 for 1.5\n";
    const std::string label = "PanelLoadAds/Panel/Countdown/Label";
    const std::vector<std::string> watched = {"PanelLoadAds/Panel", label, kNativeFrame};

    RunResult up = RunGame(Watch(content.Args({"--seconds", "38"}), watched), path);
    ASSERT_EQ(up.status, 0);
    SCOPED_TRACE(Names(up.Events()));
    long opened = up.Find("panel_load_ads");
    ASSERT_GE(opened, 0);
    EXPECT_EQ(up.Events()[opened]["params"]["scene"], "play_fixture");
    EXPECT_TRUE(up.Watched("PanelLoadAds/Panel"));
    EXPECT_EQ(up.report["timeScale"], 0.0);
    long breakAd = up.Find("ad_native_inter_show");
    ASSERT_GE(breakAd, 0) << "the break's interstitial is shown";
    // Compared exactly, not within a margin: the interstitial has to come up at the very time the
    // panel opens.
    EXPECT_EQ(up.Events()[breakAd]["t"], up.Events()[opened]["t"]);
    EXPECT_TRUE(up.Watched(kNativeFrame));

    // Closed a second after it opened; five ticks of real time later the
    // countdown reads "Close", and its button ends the break.
    const double at = up.Events()[opened]["t"].get<double>();
    // Timeline seconds go on while the time scale is 0. Otherwise neither this close nor the later
    // tap would ever come due during the break.
    const std::string closeAd = std::to_string(at + 1) + " ad close\n";
    // Ends 2.5 s after the ad is closed. One or two of the five ticks are gone by then, which is
    // why both 4 and 3 are accepted below.
    RunResult counting = RunGame(Watch(content.Args({"--seconds", std::to_string(at + 3.5)}), watched), path + closeAd);
    EXPECT_EQ(counting.report["timeScale"], 0.0);
    EXPECT_FALSE(counting.Watched(kNativeFrame));
    std::string digits = counting.report["watch"][label]["text"];
    EXPECT_TRUE(digits == "3" || digits == "4") << digits;

    // The tap comes 7 s after the ad was closed, beyond the five ticks, and one more second passes
    // before the panel and the time scale are read.
    RunResult done = RunGame(Watch(content.Args({"--seconds", std::to_string(at + 9)}), watched),
                             path + closeAd + std::to_string(at + 8) + " tap PanelLoadAds/Panel/Countdown\n");
    EXPECT_FALSE(done.Watched("PanelLoadAds/Panel"));
    EXPECT_EQ(done.report["timeScale"], 1.0);
}

// The connection is gone from 3 to 12 s, long before the pause at 33 s, so the ad shown then has
// to come from loading that survived or recovered from the drop.
TEST(ShippedPanels, APauseAdAfterTheNetworkDroppedAndCameBackCanBeClosed) {
    RunResult r = RunGame(Watch({"--set", "tutorial=2", "--seconds", "36"}, {kNativeFrame, "FullScreenNativeAd/Panel"}),
                          std::string(kOpenAdClosed) + "3 network offline\n12 network online\n"
                                                       "33 key down Escape\n33.1 key up Escape\n34 ad close\n");
    ASSERT_EQ(r.status, 0);
    SCOPED_TRACE(Names(r.Events()));
    EXPECT_GE(r.Find("ad_native_inter_show"), 0);
    EXPECT_FALSE(r.Watched(kNativeFrame));
    EXPECT_FALSE(r.Watched("FullScreenNativeAd/Panel"));
    // Asked of the simulators once the run is over, so they must keep their state beyond RunGame.
    // A true result would mean that an ad was still up and has only now been closed.
    EXPECT_FALSE(engine::AdNetworkSim::CloseShownAd()) << "nothing left on screen";
    EXPECT_FALSE(engine::NativeAdPluginSim::CloseShownAd());
}

TEST(ShippedPanels, TheHubsRatingPromptStoresTheAnswerAndReportsItsRate) {
    struct Case {
        const char* button;
        const char* rate;
    };
    // The rate in the event is text and depends on the button: Rate14 reports "4" and Rate5
    // reports "5". The stored Rate_Us is 1 for either.
    for (const Case& c : {Case{"Rate14", "4"}, Case{"Rate5", "5"}}) {
        SCOPED_TRACE(c.button);
        const std::string rate = "GameManager/Canvas/PopupPanelRate";
        // Stops at 3 s, just where the next run taps. It proves that the prompt is up by then, so
        // its absence at 4 s is the work of the tap.
        RunResult shown = RunGame(Watch({"--set", "tutorial=2", "--set", "numPlay=1", "--seconds", "3"}, {rate}));
        EXPECT_TRUE(shown.Watched(rate));
        RunResult r = RunGame(Watch({"--set", "tutorial=2", "--set", "numPlay=1", "--seconds", "4"}, {rate}),
                              "3 tap " + rate + "/" + c.button + "\n");
        ASSERT_EQ(r.status, 0);
        EXPECT_FALSE(r.Watched(rate));
        EXPECT_EQ(r.report["settings"]["Rate_Us"], 1);
        EXPECT_GE(r.Find("rate_game", "rate", c.rate), 0) << Names(r.Events());
    }
    // Answered once, it does not come back.
    RunResult again = RunGame(Watch({"--set", "tutorial=2", "--set", "numPlay=1", "--set", "Rate_Us=1", "--seconds", "3"},
                                    {"GameManager/Canvas/PopupPanelRate"}));
    // Rate_Us is the only difference from the run above that did show the prompt, so the stored
    // answer alone keeps it away.
    EXPECT_FALSE(again.Watched("GameManager/Canvas/PopupPanelRate"));
}

// A popup over the play takes every touch on the screen, not only those on
// its panel: a tap where the jump button lies and a drag across the camera's
// drag area beside the panel move neither the bear nor the camera. Answered
// (or never shown), the same touches do.
TEST(ShippedPanels, APopupOverThePlayTakesTheTouchesOfTheControlsItCovers) {
    struct Case {
        const char* popup;
        std::vector<std::string> args;
        std::string shown, gone;  // the timeline up to the touches at 6 s
    };
    // The two cases work in opposite ways. The rating prompt comes up by itself and needs a tap at
    // 5.5 s to be gone, while the connectivity popup needs the network cut to be there and nothing
    // to stay away.
    const std::vector<Case> cases = {
        {"rating prompt", {"--set", "numPlay=1"}, "", "5.5 tap GameManager/Canvas/PopupPanelRate/Rate5\n"},
        {"connectivity popup", {}, "3 network offline\n", ""},
    };
    // The drag is finger 5 going from x = 1600 to x = 1200 at the same height, so a camera that
    // receives it turns sideways and its yaw changes.
    const std::string touches =
        "6 tap 1700 250\n"                                                          // the jump button's centre
        "6.6 touch down 5 1600 900\n6.7 touch move 5 1200 900\n6.8 touch up 5\n";  // the camera's drag area
    struct Seen {
        float highest = 0;
        float yawFrom = 0, yawTo = 0;
    };
    auto play = [&](const Case& c, const std::string& before) {
        Seen seen;
        // Samples from 5.9 s, just before the touches. Each call overwrites one of the yaws:
        // yawFrom ends as the last value before 6.5 s, ahead of the drag, and yawTo as the last of
        // the run. The bear and the camera may not exist yet in early frames, hence the null
        // checks.
        auto look = [&](double now) {
            engine::Object* bear = engine::Object::Find("Player");
            CameraController* cam = CameraController::Instance();
            if (!bear || !cam || now < 5.9) return;
            seen.highest = std::max(seen.highest, bear->GetTransform().Position().y);
            (now < 6.5 ? seen.yawFrom : seen.yawTo) = cam->Yaw();
        };
        std::vector<std::string> args = c.args;
        // Ends 0.4 s after the finger lifts at 6.8 s. The case's own options come first, followed
        // by those that both cases share.
        args.insert(args.end(), {"--set", "tutorial=2", "--seconds", "7.2"});
        RunResult r = RunGame(args, std::string(kOpenAdClosed) + before + touches, {}, look);
        EXPECT_EQ(r.status, 0);
        return seen;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.popup);
        const Seen open = play(c, c.shown);
        EXPECT_LT(open.highest, 0.5f) << "the bear jumped under the popup";
        // Exact equality is meant: a camera that gets no input must keep the very same yaw.
        EXPECT_EQ(open.yawFrom, open.yawTo) << "the camera turned under the popup";
        // The counter-check: the same touches without the popup have to make the bear jump and the
        // camera turn. Without it, coordinates that miss the controls would let the checks above
        // pass for nothing.
        const Seen gone = play(c, c.gone);
        EXPECT_GT(gone.highest, 1.0f);
        EXPECT_NE(gone.yawFrom, gone.yawTo);
    }
}

// During the hub's tutorial the bear starts beside the companion, whose
// caption is the hub's next one.
TEST(ShippedPanels, GermanPickedInTheOptionsMakesTheHubsNextCaptionGerman) {
    const std::string options = kPauseMenu + "/Options/Panel";
    const std::string caption = "GameManager/Canvas/Cinematic/Text Background/Text";
    // The second tap on the pause button, at 7 s, closes the menu that closing the options leaves
    // open. Only then can the stick at 8 s walk the bear to the companion.
    RunResult r = RunGame(Watch({"--set", "tutorial=1", "--seconds", "14"}, {caption, kPauseMenu}),
                          std::string(kOpenAdClosed) + "3 tap " + kPlayerUI + "/Pause Button\n"
                          "4 tap " + kPauseMenu + "/Main/Buttons/Options\n"
                          "5 choose 4 " + options + "/Content/Language/DropBox\n"
                          "6 tap " + options + "/Title/Close\n"
                          "7 tap " + kPlayerUI + "/Pause Button\n"
                          "8 joystick 0 1 for 1.5\n");
    ASSERT_EQ(r.status, 0);
    EXPECT_EQ(r.report["scene"], "hub");
    EXPECT_FALSE(r.Watched(kPauseMenu));
    // The setting's value is "germany", though the language file is called german.txt; the two
    // names are not interchangeable.
    EXPECT_EQ(r.report["settings"]["lang"], "germany");
    EXPECT_EQ(r.report["watch"][caption]["text"], "Piep! Du hast mich gefunden! Ich habe mich hier im Dunkeln verirrt.");
}

// A number past the last option picks the last one, however large: never a
// cast out of int's range.
TEST(ShippedPanels, AChoiceFarPastTheListPicksItsEnd) {
    const std::string box = kPauseMenu + "/Options/Panel/Content/Language/DropBox";
    // Runs the game once for each value and returns the language it stored, or an empty string if
    // the choice stored none.
    auto picked = [&](const std::string& value) {
        RunResult r = RunGame({"--set", "tutorial=1", "--seconds", "6"},
                              std::string(kOpenAdClosed) + "3 click " + kPlayerUI + "/Pause Button\n"
                              "4 click " + kPauseMenu + "/Main/Buttons/Options\n"
                              "5 choose " + value + " " + box + "\n");
        EXPECT_EQ(r.status, 0);
        return r.report["settings"].value("lang", "");
    };
    // 1000 fits an int and serves as the reference, so the test does not need to know how many
    // languages there are. 1e10 is beyond a 32-bit int, and 3e38 is close to the largest float.
    const std::string last = picked("1000");
    // Without this, runs that stored nothing would all return "" and compare equal.
    ASSERT_NE(last, "");
    EXPECT_EQ(picked("1e10"), last);
    EXPECT_EQ(picked("3e38"), last);
    // A hugely negative number must not end up at the far end of the list, as it could if its sign
    // were lost.
    EXPECT_NE(picked("-1e10"), last);
}

TEST(ShippedPanels, BackInTheForegroundTheAppOpenOverlayShowsAnAppOpenAd) {
    RunResult r = RunGame({"--set", "tutorial=2", "--seconds", "36"},
                          std::string(kOpenAdClosed) + "33 background\n34 foreground\n");
    ASSERT_EQ(r.status, 0);
    SCOPED_TRACE(Names(r.Events()));
    EXPECT_NE(r.log.find("OnAppStateChanged: Foreground"), std::string::npos);
    // The type is part of the search because the first scene's open ad raises ad_show as well. The
    // time check below makes sure that the ad found belongs to the return at 34 s.
    long shown = r.Find("ad_show", "ad_type", "AppOpen");
    ASSERT_GE(shown, 0);
    EXPECT_NEAR(r.Events()[shown]["t"].get<double>(), 34.0, 0.1);
}

TEST(ShippedPanels, WithConsentDeclinedNeitherTheAdNetworkNorTheNativePluginIsAskedForAnAd) {
    // The simulators' records are static and outlive a run, so those of earlier tests are cleared
    // first. Otherwise the loops below would blame this run for their loads and shows.
    engine::AdNetworkSim::Reset();
    engine::JavaBridge::Reset();
    PlayContent content;
    // No ad can be requested: the loader goes on after its own 1.5 s.
    RunResult r = RunGame(content.Args({"--consent", "required-decline", "--seconds", "40"}),
                          "13 key down Escape\n13.1 key up Escape\n15 key down Escape\n15.1 key up Escape\n"
                          "16 joystick 0 1 for 1.5\n18 tap " + kGameOver + "/Button_revive/Revive\n"
                          "21.5 tap NoReward/Popup/OK\n22 tap " + kGameOver + "/Button_revive/Hub\n"
                          "24 background\n25 foreground\n");
    ASSERT_EQ(r.status, 0);
    EXPECT_EQ(r.report["scene"], "hub") << "the run went through the first scene, a game over and the hub";
    // Other actions may be recorded; only a load or a show breaks the rule.
    for (const engine::AdNetworkRecord& rec : engine::AdNetworkSim::Records())
        EXPECT_TRUE(rec.action != "load" && rec.action != "show") << rec.action << " " << rec.unitId;
    for (const auto& call : engine::NativeAdPluginSim::Calls())
        EXPECT_TRUE(call.method != "loadAd" && call.method != "showAd") << call.method << " " << call.placement;
    EXPECT_EQ(r.Find("ad_show"), -1);
}

// The language is set before the start, so the message has to be translated when the popup opens.
// The second run checks only the hiding and leaves the language alone.
TEST(ShippedPanels, OfflineTheConnectivityPopupShowsInThePlayersLanguageAndHidesOnceOnline) {
    const std::string popup = "GameManager/Network Popup/Popup";
    const std::vector<std::string> watched = {popup, popup + "/Message"};
    RunResult offline = RunGame(Watch({"--set", "tutorial=2", "--set", "lang=germany", "--seconds", "8"}, watched),
                                "3 network offline\n");
    ASSERT_EQ(offline.status, 0);
    EXPECT_TRUE(offline.Watched(popup));
    EXPECT_EQ(offline.report["watch"][popup + "/Message"]["text"], "Keine Internetverbindung. Bitte prüfe dein Netzwerk.");
    RunResult back = RunGame(Watch({"--set", "tutorial=2", "--seconds", "14"}, watched),
                             "3 network offline\n8 network online\n");
    EXPECT_FALSE(back.Watched(popup));
}

// The pause menu's progress bar reads the level's freed bears, and its label
// says how many of the eight.
TEST(ShippedPanels, ThePauseMenuInALevelShowsItsFreedBearsOutOfEight) {
    const std::string process = kPauseMenu + "/Main/Top/process";
    // The three freed bears come from the stored Bear_lv1, so none has to be freed during the run:
    // 3 of 8 reads "3/8".
    RunResult r = RunGame(Watch({"--scene", "level_1", "--set", "tutorial=2", "--set", "Bear_lv1=3", "--seconds", "6"},
                                {process, process + "/txtProcess"}),
                          "3.0 tap 960 540\n5 tap " + kPlayerUI + "/Pause Button\n");
    ASSERT_EQ(r.status, 0);
    EXPECT_TRUE(r.Watched(process));
    EXPECT_EQ(r.report["watch"][process + "/txtProcess"]["text"], "3/8");
}
