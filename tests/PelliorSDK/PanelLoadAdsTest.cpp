/*
 * Plays through an ad break: ShowPanel stops game time and asks for an interstitial, its close
 * starts a countdown on real time, and the button that then becomes usable restores time.
 * BreakScene builds the panel with a simulated network, and its helpers close the ad and run the
 * countdown. Other tests serve the break with a native interstitial, or let the ad fail or stay
 * silent. The rule behind them is that an opened break must end in a usable close button, since
 * time stays stopped until it is pressed.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PelliorSDK/PanelLoadAds.h"
#include "PelliorSDK/QAdManager.h"
#include "engine/platform/JavaBridge.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/core/Object.h"
#include "engine/ui/Controls.h"
#include "engine/ui/Graphics.h"
#include "tests/PelliorSDK/AdTestEnv.h"

using AdType = AdUnitConfig::AdType;
using engine::AdNetworkSim;
using engine::Log;
using engine::Object;
using engine::Time;

namespace {

// The ad break as a scene lays it out: the component on "PanelLoadAds", its
// frame in the child "Panel" with the countdown label and button.
struct BreakScene {
    explicit BreakScene(int tutorial = 1, bool interstitialOpens = true) {
        // The script is stored before StartAds, so it is in place before the ads begin.
        if (!interstitialOpens) {
            engine::AdUnitScript script;
            script.openOnShow = false;
            AdNetworkSim::Script("id-inter", script);
        }
        engine::Settings::SetInt("tutorial", tutorial);
        ads = env.StartAds();
        Object* root = Object::Create("PanelLoadAds");
        panel = Object::Create("Panel", root);
        label = Object::Create("Count", panel)->AddComponent<engine::Text>();
        button = Object::Create("Close", panel)->AddComponent<engine::Button>();
        // No references are assigned here: PanelLoadAds finds its panel, label and button among
        // the children by itself, so these must exist before it is added.
        breakPanel = root->AddComponent<PanelLoadAds>();
        env.Run().Frame();
    }

    // Frames until the interstitial's close has reached the panel.
    void CloseInterstitial() {
        ASSERT_TRUE(AdNetworkSim::CloseShownAd());
        // The close reaches the panel some frames after the ad goes, so up to 8 frames are
        // allowed.
        for (int i = 0; i < 8 && !breakPanel->_countdownInitialized; ++i) env.Run().Frame();
        // A failed ASSERT leaves only this helper; the calling test carries on.
        ASSERT_TRUE(breakPanel->_countdownInitialized);
    }

    // Label changes until the button is usable, and the real seconds that
    // took.
    std::pair<std::vector<std::string>, double> RunCountdown() {
        std::vector<std::string> labels{label->text};
        const double from = Time::RealNowPrecise();
        // The label is stored only when it changes, starting with the current one. The cap of 200
        // frames, 50 s at 0.25 s each, keeps a button that never becomes usable from hanging the
        // test. Time is taken from the real clock because game time is stopped during a break.
        for (int i = 0; i < 200 && !button->IsInteractable(); ++i) {
            env.Run().Frame();
            if (label->text != labels.back()) labels.push_back(label->text);
        }
        return {labels, Time::RealNowPrecise() - from};
    }

    AdTestEnv env{Units({Unit("inter", "Interstitial")})};
    AdManager* ads = nullptr;
    PanelLoadAds* breakPanel = nullptr;
    Object* panel = nullptr;
    engine::Text* label = nullptr;
    engine::Button* button = nullptr;
};

// The first scene's native coordinator with its interstitial loaded.
void ReadyNativeInterstitial(BreakScene& s) {
    Object* canvas = Object::Create("Native Canvas");
    canvas->AddComponent<engine::Canvas>();
    Object* frame = Object::Create("Frame", canvas);
    frame->AddComponent<engine::RectTransform>();
    Object* root = Object::Create("QAdManager");
    root->SetActive(false);
    auto* inter = Object::Create("NativeInterstitial", root)->AddComponent<QativeAd>();
    inter->priorityAdUnitIds = {"native-inter"};
    // Loading at start and showing on load are both off, so the single LoadAd below leaves an ad
    // that is ready but not yet shown.
    inter->loadOnStart = false;
    inter->showOnLoaded = false;
    inter->canvas = canvas->GetComponent<engine::Canvas>();
    inter->placeholderGo = frame;
    root->AddComponent<QAdManager>()->qInterstitial = inter;
    root->SetActive(true);
    inter->LoadAd();
    s.env.Run().RunFrames(2);
}

}  // namespace

TEST(PanelLoadAds, OpensOnlyAfterTheIntroAndWhenAnInterstitialMayShow) {
    struct Case {
        int tutorial;
        bool intervalPassed;
        bool opens;
    };
    // Tutorial 0 means the intro has not been played, which blocks the break even though the
    // interval has passed. The last case has the intro done but the interval still running.
    for (Case c : {Case{0, true, false}, Case{1, true, true}, Case{2, true, true}, Case{1, false, false}}) {
        BreakScene s(c.tutorial);
        // Restarts the interval between interstitials, so no ad may be shown yet.
        if (!c.intervalPassed) s.ads->UpdateTimeShow();
        ASSERT_FALSE(s.panel->ActiveSelf()) << "hidden from the start";

        s.breakPanel->ShowPanel("teleport");

        EXPECT_EQ(s.breakPanel->IsPanelActive(), c.opens) << c.tutorial;
        EXPECT_EQ(Time::TimeScale(), c.opens ? 0.0f : 1.0f) << c.tutorial;
        EXPECT_EQ(AdNetworkSim::HasShownAd(), c.opens) << c.tutorial;
        auto events = AdTestEnv::Events("panel_load_ads");
        ASSERT_EQ(events.size(), c.opens ? 1u : 0u) << c.tutorial;
        if (c.opens) {
            EXPECT_EQ(AdTestEnv::Param(events[0], "position"), "teleport");
            // Blank label and locked button: the countdown waits for the ad's close, not for the
            // panel's opening.
            EXPECT_EQ(s.label->text, "");
            EXPECT_FALSE(s.button->IsInteractable());
        }
    }
}

TEST(PanelLoadAds, CountdownFromGameConfigOnRealTimeThenCloseRestoresTime) {
    struct Case {
        int countDown;
        std::vector<std::string> labels;
    };
    // The last second is followed by "Close" and not by "0". Only a configured 0 shows "0", as its
    // starting value.
    for (const Case& c : {Case{5, {"5", "4", "3", "2", "1", "Close"}}, Case{2, {"2", "1", "Close"}},
                          Case{0, {"0", "Close"}}}) {
        BreakScene s;
        GameConfig::CountDownTime = c.countDown;
        s.breakPanel->ShowPanel("cinematic_OpenDoor");
        const float gameTime = Time::Now();
        s.env.RunSeconds(3);
        EXPECT_EQ(s.label->text, "") << "no countdown while the interstitial is up";
        s.CloseInterstitial();

        auto [labels, seconds] = s.RunCountdown();
        EXPECT_EQ(labels, c.labels) << c.countDown;
        EXPECT_GE(seconds, c.countDown) << c.countDown;
        // One second of slack covers the frame steps and the start of the countdown: for 5 the
        // button must be usable after 5 to 6 s.
        EXPECT_LE(seconds, c.countDown + 1.0) << c.countDown;
        EXPECT_EQ(Time::Now(), gameTime) << "game time stood still through the break";

        ASSERT_TRUE(s.button->Click());
        EXPECT_FALSE(s.breakPanel->IsPanelActive());
        EXPECT_EQ(Time::TimeScale(), 1.0f);
        EXPECT_FALSE(s.ads->IsDurationInterstitialPass()) << "the interval restarts at the close";
        s.env.Run().Frame();
        EXPECT_GT(Time::Now(), gameTime);
    }
}

TEST(PanelLoadAds, OnlyTheFirstFullScreenCloseOfABreakStartsTheCountdown) {
    BreakScene s;
    s.ads->OnAdClosed.Invoke(AdType::Interstitial);
    EXPECT_FALSE(s.breakPanel->_countdownInitialized) << "a close while the panel is hidden does nothing";

    s.breakPanel->ShowPanel("teleport");
    s.env.Run().RunFrames(2);
    // Closes of these types can arrive while the panel is open, but they do not end the break's
    // interstitial and must not start the countdown.
    for (AdType other : {AdType::Banner, AdType::Rewarded, AdType::AppOpen}) s.ads->OnAdClosed.Invoke(other);
    s.env.RunSeconds(2);
    EXPECT_FALSE(s.breakPanel->_countdownInitialized);
    EXPECT_EQ(s.label->text, "");

    s.CloseInterstitial();
    s.env.RunSeconds(2);
    const int remain = s.breakPanel->TimeRemain;
    // The countdown must have moved off its starting value first; otherwise a restart by the
    // second close would go unnoticed in the comparison below.
    ASSERT_LT(remain, GameConfig::CountDownTime);
    s.ads->OnAdClosed.Invoke(AdType::NativeOverlay);
    EXPECT_EQ(s.breakPanel->TimeRemain, remain) << "a second close keeps the running countdown";
}

// Neither opened nor failed: the network never answered the show.
TEST(PanelLoadAds, AnInterstitialThatNeverOpensStillEndsInTheCloseButton) {
    BreakScene s(1, /*interstitialOpens=*/false);
    s.breakPanel->ShowPanel("teleport");
    // With no open, failure or close to react to, only the timeout can start the countdown. The
    // check sits 1 s before it, and the next 1.25 s passes it by 0.25 s.
    s.env.RunSeconds(PanelLoadAds::kAdOpenTimeout - 1);
    EXPECT_FALSE(s.breakPanel->_countdownInitialized);
    s.env.RunSeconds(1.25f);
    ASSERT_TRUE(s.breakPanel->_countdownInitialized);

    auto [labels, seconds] = s.RunCountdown();
    EXPECT_EQ(labels.back(), "Close");
    ASSERT_TRUE(s.button->Click());
    EXPECT_EQ(Time::TimeScale(), 1.0f);
}

// The break is served by the first scene's native interstitial; its show
// fails, on the call or by the plugin's later answer.
TEST(PanelLoadAds, ANativeInterstitialThatFailsToShowStillEndsInTheCloseButton) {
    for (bool callThrows : {true, false}) {
        SCOPED_TRACE(callThrows ? "the show call throws" : "the plugin answers a failed show");
        engine::JavaBridge::Reset();
        BreakScene s;
        ReadyNativeInterstitial(s);
        ASSERT_TRUE(QAdManager::Instance()->IsInterstitialReady());

        // In the first pass the show call itself throws inside ShowPanel. In the second it returns
        // normally and the failure arrives afterwards as a plugin message. Time is stopped in
        // both, so both need a route to the close button.
        engine::NativeAdPluginSim::SetShowThrows(callThrows);
        s.breakPanel->ShowPanel("cinematic_EndLevel");
        EXPECT_EQ(Time::TimeScale(), 0.0f);
        if (!callThrows) engine::NativeAdPluginSim::SendShowFailed("NativeInterstitial");
        s.env.Run().RunFrames(2);
        ASSERT_TRUE(s.breakPanel->_countdownInitialized);
        auto [labels, seconds] = s.RunCountdown();
        EXPECT_EQ(labels.back(), "Close");
        ASSERT_TRUE(s.button->Click());
        EXPECT_EQ(Time::TimeScale(), 1.0f);
        // The switch belongs to the simulator and not to the scene, so it is put back for whatever
        // runs next.
        engine::NativeAdPluginSim::SetShowThrows(false);
    }
}

// Shown, it holds the break until the player closes it, however long.
TEST(PanelLoadAds, AShownNativeInterstitialHoldsTheBreakUntilItsClose) {
    engine::JavaBridge::Reset();
    BreakScene s;
    ReadyNativeInterstitial(s);
    ASSERT_TRUE(QAdManager::Instance()->IsInterstitialReady());

    s.breakPanel->ShowPanel("cinematic_EndLevel");
    // Goes past the open timeout on purpose: that limit is for an ad that never opened and must
    // not cut short one on screen.
    s.env.RunSeconds(PanelLoadAds::kAdOpenTimeout + 2);
    EXPECT_FALSE(s.breakPanel->_countdownInitialized) << "no countdown behind the open ad";
    EXPECT_EQ(Time::TimeScale(), 0.0f);
    engine::NativeAdPluginSim::SendClosed("NativeInterstitial");
    s.env.Run().RunFrames(2);
    EXPECT_TRUE(s.breakPanel->_countdownInitialized);
}

TEST(PanelLoadAds, ASecondPanelRemovesItselfAndTheFirstSurvivesSceneLoads) {
    BreakScene s;
    Object* copy = Object::Create("PanelLoadAds copy");
    // The copy gets its own Panel child, so it is removed for being the second instance and not
    // for lacking a panel.
    Object::Create("Panel", copy);
    copy->AddComponent<PanelLoadAds>();
    s.env.Run().Frame();
    EXPECT_EQ(PanelLoadAds::Instance(), s.breakPanel);
    EXPECT_EQ(Object::Find("PanelLoadAds copy"), nullptr);

    engine::SceneManager::SetSceneData("next", R"({"objects":[{"name":"Ground"}]})");
    engine::SceneManager::LoadScene("next");
    s.env.Run().RunFrames(2);
    ASSERT_EQ(PanelLoadAds::Instance(), s.breakPanel);
    // The panel object has to survive the scene load along with the component, or the next
    // ShowPanel would have nothing to open.
    ASSERT_EQ(s.breakPanel->panel.Get(), s.panel);
    // The scene change itself asks for an interstitial; let its interval pass.
    AdNetworkSim::CloseShownAd();
    s.env.RunSeconds(GameConfig::AdDuration + 2);
    s.breakPanel->ShowPanel("teleport");
    EXPECT_TRUE(s.breakPanel->IsPanelActive());
}

TEST(PanelLoadAds, WithoutAPanelLogsAndNeverStopsTime) {
    AdTestEnv env(Units({Unit("inter", "Interstitial")}));
    // With the intro done and an interstitial configured, the missing panel is what keeps the
    // break shut. Time must keep running, because there would be no close button to start it
    // again.
    engine::Settings::SetInt("tutorial", 1);
    env.StartAds();
    PanelLoadAds* lone = Object::Create("Ads")->AddComponent<PanelLoadAds>();
    env.Run().Frame();
    EXPECT_TRUE(Log::Contains("PanelLoadAds: 'panel' is null."));
    lone->ShowPanel("teleport");
    EXPECT_FALSE(lone->IsPanelActive());
    EXPECT_EQ(Time::TimeScale(), 1.0f);
}
