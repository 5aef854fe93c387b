/*
 * Loads one scene from the content folder into a running engine and works through its overlays in
 * turn: the open-ad panel, the break panel, the full-screen native panel and the no-reward popup.
 * The steps share one engine run and one clock, so their order matters: an interstitial left on
 * screen, or shown too recently, would keep a later panel from opening.
 */
#include <gtest/gtest.h>

#include "PelliorSDK/Native/FullScreenNativeAd.h"
#include "PelliorSDK/NoReward.h"
#include "PelliorSDK/PanelLoadAds.h"
#include "PelliorSDK/PanelOpenAds.h"
#include "engine/core/Object.h"
#include "engine/ui/Controls.h"
#include "engine/ui/Graphics.h"
#include "engine/ui/UI.h"
#include "tests/PelliorSDK/AdTestEnv.h"

using engine::AdNetworkSim;
using engine::Log;
using engine::Object;
using engine::UI;

// The overlays as content/scenes/test_adpanels.json lays them out: every
// reference comes from scene data and every button works by a click.
TEST(AdPanelsScene, EveryOverlayWorksFromItsSceneData) {
    AdTestEnv env(Units({Unit("inter", "Interstitial")}));
    engine::Settings::SetInt("tutorial", 2);
    AdManager* ads = env.StartAds();
    // The environment's own content folder holds just the ad-unit list, so the real folder is set
    // before the scene text is read.
    engine::Resources::SetContentFolder(BEARWORLD_CONTENT_DIR);
    std::string scene;
    ASSERT_TRUE(engine::Resources::LoadText("scenes/test_adpanels", scene));
    engine::SceneManager::SetSceneData("test_adpanels", scene);
    // Start-up lines are dropped so that the loop below judges what loading the scene logs.
    Log::ClearLines();
    engine::SceneManager::LoadScene("test_adpanels");
    env.Run().RunFrames(2);
    for (const auto& line : Log::Lines()) EXPECT_NE(line.level, engine::LogLevel::Error) << line.text;
    // The scene change asked for its own interstitial; let that interval pass.
    AdNetworkSim::CloseShownAd();
    // With AdDuration at its default of 30 this is 32 s, or 128 frames of 0.25 s.
    env.RunSeconds(GameConfig::AdDuration + 2);

    engine::Platform::SetInForeground(false);
    env.Run().Frame();
    engine::Platform::SetInForeground(true);
    env.RunSeconds(2.5f);
    auto* overlay = Object::FindFirst<PanelOpenAds>();
    ASSERT_NE(overlay, nullptr);
    EXPECT_TRUE(overlay->panelContent.Get()->ActiveSelf());
    EXPECT_GT(overlay->slider.Get()->Value(), 0.4f);
    env.RunSeconds(5);
    EXPECT_FALSE(overlay->panelContent.Get()->ActiveSelf());

    PanelLoadAds* breakPanel = PanelLoadAds::Instance();
    ASSERT_NE(breakPanel, nullptr);
    // The conditions for the break are asserted one by one, so a failure names the missing one
    // instead of just showing a closed panel.
    ASSERT_TRUE(ads->IsAdReady(AdUnitConfig::AdType::Interstitial));
    ASSERT_TRUE(ads->IsDurationInterstitialPass());
    ASSERT_TRUE(breakPanel->panel.Get());
    breakPanel->ShowPanel("cinematic_EndLevel");
    ASSERT_TRUE(breakPanel->IsPanelActive());
    ASSERT_TRUE(AdNetworkSim::CloseShownAd());
    env.RunSeconds(7);
    EXPECT_EQ(Object::Find("PanelLoadAds/Panel/Countdown/Label")->GetComponent<engine::Text>()->text, "Close");
    ASSERT_TRUE(UI::Click(Object::Find("PanelLoadAds/Panel/Countdown")));
    EXPECT_FALSE(breakPanel->IsPanelActive());
    EXPECT_EQ(engine::Time::TimeScale(), 1.0f);

    FullScreenNativeAd* native = FullScreenNativeAd::Instance();
    ASSERT_NE(native, nullptr);
    native->OpenPanelOnly();
    // 5.25 s is 21 frames, one frame past 5 s.
    env.RunSeconds(5.25f);
    ASSERT_TRUE(UI::Click(Object::Find("FullScreenNativeAd/Panel/Close")));
    EXPECT_FALSE(native->IsAdShowing());

    NoReward::Instance()->ShowPopup();
    env.RunSeconds(0.5f);
    ASSERT_TRUE(UI::Click(Object::Find("NoReward/Popup/OK")));
    env.RunSeconds(0.5f);
    EXPECT_FALSE(NoReward::Instance()->popupPanel.Get()->ActiveSelf());
}
