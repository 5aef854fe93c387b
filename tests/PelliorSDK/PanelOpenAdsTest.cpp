/*
 * Sends PanelOpenAds through trips to the background and back, and checks when its popup opens,
 * waits and hides. OpenScene builds the overlay with its popup and slider in a running ad
 * environment, and BackToForeground makes the trip that sets the overlay off. The tests then close
 * the simulated ad, raise load failures by hand or let time run, and read the outcome from the
 * overlay's state, the simulator's counts and the log.
 */
#include <gtest/gtest.h>

#include "PelliorSDK/Native/FullScreenNativeAd.h"
#include "PelliorSDK/PanelLoadAds.h"
#include "PelliorSDK/PanelOpenAds.h"
#include "engine/core/Object.h"
#include "engine/ui/Controls.h"
#include "tests/PelliorSDK/AdTestEnv.h"

using AdType = AdUnitConfig::AdType;
using engine::AdNetworkSim;
using engine::Log;
using engine::Object;
using engine::Platform;

namespace {

struct OpenScene {
    // The root stays inactive until panelContent and slider are assigned, so the overlay first
    // becomes active with both fields set.
    explicit OpenScene(const std::string& units) : env(units) {
        ads = env.StartAds();
        Object* root = Object::Create("AppOpen");
        root->SetActive(false);
        popup = Object::Create("Popup", root);
        slider = Object::Create("Slider", popup)->AddComponent<engine::Slider>();
        slider->SetMaxValue(100);
        overlay = root->AddComponent<PanelOpenAds>();
        overlay->panelContent = popup;
        overlay->slider = slider;
        root->SetActive(true);
        env.Run().Frame();
    }

    // The application goes to the background and comes back.
    void BackToForeground() {
        Platform::SetInForeground(false);
        env.Run().Frame();
        // Cleared between the two halves of the trip, so later log checks match only lines written
        // by the return.
        Log::ClearLines();
        Platform::SetInForeground(true);
        env.Run().Frame();
    }

    AdTestEnv env;
    AdManager* ads = nullptr;
    Object* popup = nullptr;
    engine::Slider* slider = nullptr;
    PanelOpenAds* overlay = nullptr;
};

}  // namespace

TEST(PanelOpenAds, AReadyAdIsShownAndItsCloseHidesThePopupAfterTheShrink) {
    OpenScene s(Units({Unit("open", "AppOpen")}));
    s.env.Load(s.ads, {"open"});
    ASSERT_TRUE(s.ads->IsAdReady(AdType::AppOpen));
    ASSERT_FALSE(s.popup->ActiveSelf());
    s.BackToForeground();
    EXPECT_TRUE(Log::Contains("App is in Foreground, showing App Open Ad"));
    EXPECT_EQ(AdNetworkSim::Count("show", "id-open"), 1);
    EXPECT_TRUE(s.popup->ActiveSelf());
    EXPECT_TRUE(s.overlay->isRunning);

    ASSERT_TRUE(AdNetworkSim::CloseShownAd());
    // The close may take a few frames to reach the overlay. The loop stops at the first frame that
    // ends the run, so the linger below is timed from there.
    for (int i = 0; i < 4 && s.overlay->isRunning; ++i) s.env.Run().Frame();
    ASSERT_FALSE(s.overlay->isRunning);
    s.env.RunSeconds(1.75f);
    EXPECT_TRUE(s.popup->ActiveSelf()) << "the popup lingers 2 s";
    // 1.75 s + 0.75 s = 2.5 s, which is past the 2 s linger and leaves room for the shrink.
    s.env.RunSeconds(0.75f);
    EXPECT_FALSE(s.popup->ActiveSelf());
}

TEST(PanelOpenAds, WhileLoadingTheThirdFailureHidesThePopupAndTheSliderRunsOnGameTime) {
    // With no ad units nothing can be ready, so the popup opens and waits for a load.
    OpenScene s(Units({}));
    s.BackToForeground();
    EXPECT_TRUE(Log::Contains("App Open Ad not ready, loading ad"));
    ASSERT_TRUE(s.overlay->isRunning);

    const engine::AdError error{3, "No fill."};
    // A failure of another ad type must not count: three failures are raised here, yet the counter
    // reads 2.
    s.ads->OnAdFailedToLoad.Invoke(AdType::Interstitial, error);
    s.ads->OnAdFailedToLoad.Invoke(AdType::AppOpen, error);
    s.ads->OnAdFailedToLoad.Invoke(AdType::AppOpen, error);
    EXPECT_EQ(s.overlay->failLoadAdsCount, 2);
    EXPECT_TRUE(s.overlay->isRunning) << "two failures keep the popup";

    engine::Time::SetTimeScale(0);
    const float before = s.slider->Value();
    s.env.RunSeconds(2);
    EXPECT_EQ(s.slider->Value(), before) << "the slider stands while game time stands";
    engine::Time::SetTimeScale(1);
    s.env.RunSeconds(2);
    // The slider covers its full 100 in 5 s of game time, so 2 s add 40.
    EXPECT_NEAR(s.slider->Value(), before + 100 * 2.0f / 5, 1e-3);

    s.ads->OnAdFailedToLoad.Invoke(AdType::AppOpen, error);
    EXPECT_EQ(s.overlay->failLoadAdsCount, 0) << "hidden, and the count starts over";
    EXPECT_FALSE(s.overlay->isRunning);
    EXPECT_EQ(s.slider->Value(), 0);
    s.ads->OnAdFailedToLoad.Invoke(AdType::AppOpen, error);
    EXPECT_EQ(s.overlay->failLoadAdsCount, 0) << "failures count only while the popup waits";
}

TEST(PanelOpenAds, TheSliderRunningOutHidesThePopup) {
    OpenScene s(Units({}));
    s.BackToForeground();
    s.env.RunSeconds(4.5f);
    EXPECT_TRUE(s.overlay->isRunning);
    // The halves add up to the slider's 5 s: still waiting at 4.5 s, finished at 5 s without any
    // ad event.
    s.env.RunSeconds(0.5f);
    EXPECT_FALSE(s.overlay->isRunning);
    EXPECT_TRUE(Log::Contains("HidePopup called"));
    s.env.RunSeconds(2.5f);
    EXPECT_FALSE(s.popup->ActiveSelf());
}

TEST(PanelOpenAds, AForegroundChangeIsIgnoredWhenNoAppOpenAdMayShow) {
    enum class Block { BreakPanel, NativePanel, Offline, Interval };
    // Each case gets a new scene with a loaded ad, so only the block under test can hold the ad
    // back.
    for (Block b : {Block::BreakPanel, Block::NativePanel, Block::Offline, Block::Interval}) {
        OpenScene s(Units({Unit("open", "AppOpen")}));
        s.env.Load(s.ads, {"open"});
        if (b == Block::BreakPanel) {
            Object* root = Object::Create("PanelLoadAds");
            Object* frame = Object::Create("Panel", root);
            root->AddComponent<PanelLoadAds>();
            s.env.Run().Frame();
            frame->SetActive(true);
        } else if (b == Block::NativePanel) {
            Object* root = Object::Create("FullScreenNativeAd");
            root->SetActive(false);
            Object* frame = Object::Create("Panel", root);
            root->AddComponent<FullScreenNativeAd>()->panel = frame;
            root->SetActive(true);
            s.env.Run().Frame();
            FullScreenNativeAd::Instance()->OpenPanelOnly();
        } else if (b == Block::Offline) {
            Platform::SetReachability(engine::NetworkReachability::NotReachable);
        } else {
            // Marks an ad as shown just now, which puts the return inside the interval between
            // ads.
            s.ads->UpdateTimeShow();
        }
        s.BackToForeground();
        // The streamed number tells which case failed, from 0 for BreakPanel to 3 for Interval.
        EXPECT_EQ(AdNetworkSim::Count("show", "id-open"), 0) << static_cast<int>(b);
        EXPECT_FALSE(s.popup->ActiveSelf()) << static_cast<int>(b);
        if (b == Block::BreakPanel) {
            EXPECT_TRUE(Log::Contains("PanelLoadAds is showing, skip App Open Ad"));
        }
        if (b == Block::NativePanel) {
            EXPECT_TRUE(Log::Contains("FullScreenNativeAd is showing, skip App Open Ad"));
        }
        if (b == Block::Offline) {
            // The handler did run while offline; it only withheld the ad.
            EXPECT_TRUE(Log::Contains("OnAppStateChanged: "));
        }
    }
}
