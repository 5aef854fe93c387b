/*
 * Runs the full-screen native ad panel against a simulated ad network and checks its two clocks,
 * both counted from the opening: the close button appears after 5 s and the panel closes itself
 * after 15 s. NativeScene builds and wires the panel, and the tests open it directly or through a
 * loaded overlay. They then step time in 0.25 s frames and stop just before and just after a
 * limit. Closing by hand must not let an old timer act on a later opening.
 */
#include <gtest/gtest.h>

#include "PelliorSDK/Native/CountdownTimer.h"
#include "PelliorSDK/Native/FullScreenNativeAd.h"
#include "engine/core/Object.h"
#include "engine/ui/Controls.h"
#include "engine/ui/Graphics.h"
#include "tests/PelliorSDK/AdTestEnv.h"

using engine::Log;
using engine::Object;

namespace {

// The frame as a scene lays it out: the component on the root, the panel
// below it holding the countdown, its label and the close button.
struct NativeScene {
    explicit NativeScene(const std::string& units = Units({Unit("native", "NativeOverlay")})) : env(units) {
        env.StartAds();
        // The root stays inactive until the panel, label and button are wired, so the components
        // first become active with their references set. StartAds comes before that, so the ad
        // manager is already running.
        Object* root = Object::Create("FullScreenNativeAd");
        root->SetActive(false);
        panel = Object::Create("Panel", root);
        label = Object::Create("Skip", panel)->AddComponent<engine::Text>();
        close = Object::Create("Close", panel)->AddComponent<engine::Button>();
        countdown = panel->AddComponent<CountdownTimer>();
        countdown->countdownText = label;
        countdown->btnClose = close->GetObject();
        native = root->AddComponent<FullScreenNativeAd>();
        native->panel = panel;
        native->closeButton = close;
        root->SetActive(true);
        env.Run().Frame();
    }

    size_t AutoHides() const { return AdTestEnv::Events("ad_native_auto_hide").size(); }

    AdTestEnv env;
    Object* panel = nullptr;
    engine::Text* label = nullptr;
    engine::Button* close = nullptr;
    CountdownTimer* countdown = nullptr;
    FullScreenNativeAd* native = nullptr;
};

}  // namespace

TEST(FullScreenNativeAd, CountsDownOnRealTimeThenOffersCloseAndClosesItselfAt15s) {
    NativeScene s;
    ASSERT_EQ(FullScreenNativeAd::Instance(), s.native);
    ASSERT_FALSE(s.panel->ActiveSelf());
    // Game time stands still for the whole test, so the countdown and the self-close can only pass
    // if they use real time.
    engine::Time::SetTimeScale(0);

    s.native->OpenPanelOnly();
    s.native->OpenPanelOnly();
    EXPECT_EQ(Log::Count("ShowCloseAds called:"), 1u) << "a second open starts no second timer";
    EXPECT_TRUE(s.native->IsAdShowing());
    EXPECT_EQ(s.label->text, "Skip Ad in 5");

    std::vector<std::string> labels{s.label->text};
    // 19 frames of 0.25 s end at 4.75 s, one frame before the button is due. A label is stored
    // only when it changes, so the list shows that no number is skipped or repeated.
    for (int i = 0; i < 19; ++i) {  // 4.75 s
        s.env.Run().Frame();
        if (s.label->text != labels.back()) labels.push_back(s.label->text);
        ASSERT_FALSE(s.close->GetObject()->ActiveSelf()) << "close offered early at frame " << i;
    }
    EXPECT_EQ(labels, (std::vector<std::string>{"Skip Ad in 5", "Skip Ad in 4", "Skip Ad in 3", "Skip Ad in 2",
                                                "Skip Ad in 1"}));
    s.env.RunSeconds(0.25f);
    EXPECT_EQ(s.label->text, "0");
    EXPECT_FALSE(s.label->GetObject()->ActiveSelf());
    EXPECT_TRUE(s.close->GetObject()->ActiveSelf());

    // 5 s have passed already, so this stops at 14.75 s and the next frame reaches the 15 s limit.
    s.env.RunSeconds(9.75f);
    EXPECT_TRUE(s.native->IsAdShowing());
    EXPECT_EQ(s.AutoHides(), 0u);
    s.env.RunSeconds(0.25f);
    EXPECT_FALSE(s.native->IsAdShowing());
    EXPECT_FALSE(s.native->_opened);
    EXPECT_EQ(s.AutoHides(), 1u);
}

TEST(FullScreenNativeAd, AnEarlierOpeningsTimerLeavesALaterOpeningAlone) {
    NativeScene s;
    s.native->OpenPanelOnly();
    s.env.RunSeconds(6);
    ASSERT_TRUE(s.close->Click());
    EXPECT_FALSE(s.native->IsAdShowing());

    // The first opening was at 0 s and closed at 6 s; the second starts at 10 s. The first timer
    // falls due at 15 s, checked at 15.25 s, and the second at 25 s, checked at 24.75 s and 25.25
    // s.
    s.env.RunSeconds(4);
    s.native->OpenPanelOnly();
    EXPECT_EQ(s.label->text, "Skip Ad in 5") << "the countdown starts again with each open";
    EXPECT_FALSE(s.close->GetObject()->ActiveSelf());

    // The first open's timer fires at 15 s: the second open stays.
    s.env.RunSeconds(5.25f);
    EXPECT_TRUE(s.native->IsAdShowing());
    EXPECT_EQ(s.AutoHides(), 0u);

    // The second's own timer closes it at its 15 s.
    s.env.RunSeconds(9.5f);
    EXPECT_TRUE(s.native->IsAdShowing());
    s.env.RunSeconds(0.5f);
    EXPECT_FALSE(s.native->IsAdShowing());
    EXPECT_EQ(Log::Count("ShowCloseAds called:"), 2u);
    // Two timers were started but only one hid the panel: the outdated one must not send the event
    // either.
    EXPECT_EQ(s.AutoHides(), 1u);
}

TEST(FullScreenNativeAd, ShowFullScreenAdNeedsAReadyOverlay) {
    for (bool ready : {false, true}) {
        // Without a configured unit there is no overlay to load, so the show request has to be
        // refused and the panel kept shut.
        NativeScene s(ready ? Units({Unit("native", "NativeOverlay")}) : Units({}));
        if (ready) s.env.Load(AdManager::Instance(), {"native"});
        s.native->ShowFullScreenAd();
        EXPECT_EQ(Log::Contains("NativeOverlayAd is not loaded yet."), !ready);
        EXPECT_EQ(s.native->IsAdShowing(), ready);
        EXPECT_EQ(engine::AdNetworkSim::Count("show", "id-native"), ready ? 1 : 0);
        // The ad manager opens the panel around the overlay it shows.
        EXPECT_EQ(s.native->_opened, ready);
        if (!ready) continue;
        s.native->CloseAd();
        EXPECT_FALSE(s.native->IsAdShowing());
        EXPECT_EQ(engine::AdNetworkSim::Count("hide", "id-native"), 1) << "the network's overlay goes too";
    }
}
