/*
 * Tests a popup that grows and shrinks with tweens, and two components that switch an object off
 * and bring it back after a delay. PopupScene wires a popup with its OK button and steps in 0.05 s
 * frames, so the tests can interrupt a tween halfway. The toggle test compares real time with game
 * time by stopping the time scale.
 */
#include <gtest/gtest.h>

#include "PelliorSDK/AutoDeactivateThenReactivate.h"
#include "PelliorSDK/DeActiveAndActive.h"
#include "PelliorSDK/NoReward.h"
#include "engine/core/Object.h"
#include "engine/ui/Controls.h"
#include "tests/PelliorSDK/AdTestEnv.h"

using engine::Object;
using engine::Time;

namespace {

// env is the first data member, so the engine is set up before the constructor body creates
// objects and torn down last. The root is activated only after popupPanel and okButton are set.
struct PopupScene {
    PopupScene() {
        Object* root = Object::Create("NoReward");
        root->SetActive(false);
        popup = Object::Create("Popup", root);
        ok = Object::Create("OK", popup)->AddComponent<engine::Button>();
        noReward = root->AddComponent<NoReward>();
        noReward->popupPanel = popup;
        noReward->okButton = ok;
        root->SetActive(true);
        env.Run().Frame();
    }
    float Scale() const { return popup->GetTransform().LocalScale().x; }

    // 0.05 s frames, so that the 0.3 and 0.4 s tweens end on a frame.
    AdTestEnv env{Units({}), 0.05f};
    Object* popup = nullptr;
    engine::Button* ok = nullptr;
    NoReward* noReward = nullptr;
};

}  // namespace

TEST(NoReward, ShowsBySingletonAndTwoQuickOkPressesHideOnceAtTheEndOfTheSecond) {
    PopupScene s;
    ASSERT_EQ(NoReward::Instance(), s.noReward);
    ASSERT_FALSE(s.popup->ActiveSelf());
    NoReward::Instance()->ShowPopup();
    EXPECT_TRUE(s.popup->ActiveSelf());
    EXPECT_EQ(s.Scale(), 0);
    s.env.RunSeconds(0.4f);
    EXPECT_NEAR(s.Scale(), 1, 1e-4);

    ASSERT_TRUE(s.ok->Click());
    // A hide takes 0.3 s. The second press at 0.15 s restarts it, so the end moves from 0.3 s to
    // 0.45 s: the popup is still active at 0.35 s and gone at 0.45 s.
    s.env.RunSeconds(0.15f);
    ASSERT_TRUE(s.ok->Click());
    s.env.RunSeconds(0.2f);
    EXPECT_TRUE(s.popup->ActiveSelf()) << "the first hide was replaced, not completed";
    s.env.RunSeconds(0.1f);
    EXPECT_FALSE(s.popup->ActiveSelf());
    EXPECT_NEAR(s.Scale(), 0, 1e-4);
}

TEST(NoReward, ShowingDuringAHideGrowsFromZeroAndStays) {
    PopupScene s;
    s.noReward->ShowPopup();
    s.env.RunSeconds(0.4f);
    s.noReward->HidePopup();
    s.env.RunSeconds(0.1f);
    // Showing again 0.1 s into the hide jumps the scale back to 0 and does not continue from the
    // half-shrunk size.
    s.noReward->ShowPopup();
    EXPECT_EQ(s.Scale(), 0);
    s.env.RunSeconds(0.4f);
    EXPECT_TRUE(s.popup->ActiveSelf());
    EXPECT_NEAR(s.Scale(), 1, 1e-4);
    // Well past the end of the interrupted hide, which must not switch the popup off later.
    s.env.RunSeconds(1);
    EXPECT_TRUE(s.popup->ActiveSelf());
}

TEST(NoReward, WithoutAPopupInTheSceneOnlyLogs) {
    AdTestEnv env(Units({}));
    // No NoReward was placed in a scene, so Instance has to supply a usable object, and both calls
    // must cope with its missing panel.
    NoReward::Instance()->ShowPopup();
    NoReward::Instance()->HidePopup();
    env.Run().Frame();
    EXPECT_TRUE(engine::Log::Contains("NoReward: no popup panel"));
}

TEST(TimedToggles, AtTimeScaleZeroTheRealTimeToggleReturnsAndTheGameTimeOneWaits) {
    AdTestEnv env(Units({}));
    Object* realTarget = Object::Create("Hint");
    Object* gameTarget = Object::Create("Arrow");
    Object* holder = Object::Create("Toggles");
    holder->SetActive(false);
    auto* real = holder->AddComponent<AutoDeactivateThenReactivate>();
    real->targetObject = realTarget;
    real->delay = 2;
    // The delay is left at its default, which the checks below put at 3 s of game time: still off
    // at 2.75 s, back at 3 s.
    holder->AddComponent<DeActiveAndActive>()->ObjectTarget = gameTarget;

    Time::SetTimeScale(0);
    holder->SetActive(true);
    EXPECT_FALSE(realTarget->ActiveSelf());
    EXPECT_FALSE(gameTarget->ActiveSelf());
    env.RunSeconds(1.75f);
    EXPECT_FALSE(realTarget->ActiveSelf());
    env.RunSeconds(0.25f);
    EXPECT_TRUE(realTarget->ActiveSelf()) << "back after its delay of real time";
    // Far longer than that delay, so only the stopped game clock can be keeping this target off.
    env.RunSeconds(10);
    EXPECT_FALSE(gameTarget->ActiveSelf()) << "waits while the game is paused";

    Time::SetTimeScale(1);
    env.RunSeconds(2.75f);
    EXPECT_FALSE(gameTarget->ActiveSelf());
    env.RunSeconds(0.25f);
    EXPECT_TRUE(gameTarget->ActiveSelf());

    // Each enable switches the targets off again.
    holder->SetActive(false);
    holder->SetActive(true);
    EXPECT_FALSE(realTarget->ActiveSelf());
    EXPECT_FALSE(gameTarget->ActiveSelf());
}
