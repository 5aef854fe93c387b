// Props of the levels, walked to from beyond the coin door (the level demos
// play the coin lane): level 2's pots struck with the bear's attack, level
// 1's sign read and its rope struck, level 3's forward pad stepped on.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "FightRun.h"
#include "Scripts/Destructible.h"
#include "engine/scene/SceneManager.h"

using engine::Object;
using engine::Vector3;

namespace {

// From the north of `at` (beyond it as seen from its south), one strike.
void Strike(fight::Run& run, const Vector3& at) { fight::StrikeToward(run, at, at - Vector3{0, 0, 1}, 1.4f); }

int Bursts() {
    int n = 0;
    engine::detail::ForEachObject([&](Object* o) { n += !o->IsDestroyed() && o->Name() == "PotBreakFX"; });
    return n;
}

}  // namespace

TEST(LevelPots, APotBreaksAtTheFirstStrikeThatLandsAndTheBigPotAtTheThird) {
    auto level = fight::Level(2);
    fight::Run& run = *level;
    ASSERT_TRUE(run.loaded);
    Object* pot = Object::Find("Pot");
    Object* big = Object::Find("Big Pot");
    ASSERT_NE(pot, nullptr);
    ASSERT_NE(big, nullptr);
    engine::ObjectRef potRef = pot, bigRef = big;
    const Vector3 potAt = pot->GetTransform().Position(), bigAt = big->GetTransform().Position();
    ASSERT_TRUE(fight::PastTheDoor(run));
    Strike(run, potAt);
    EXPECT_FALSE(potRef) << "still whole";
    EXPECT_EQ(Bursts(), 1);
    // The big pot takes three strikes that land: it stands through the
    // first two.
    std::vector<int> seen;
    for (int i = 0; i < 8 && bigRef; ++i) {
        Strike(run, bigAt);
        if (bigRef) seen.push_back(bigRef->GetComponent<Destructible>()->hitPoints);
    }
    EXPECT_FALSE(bigRef) << "still whole";
    EXPECT_NE(std::find(seen.begin(), seen.end(), 1), seen.end()) << "broken before its third strike";
    EXPECT_EQ(fight::Missing(), "");
}

// Level 1's sign, walked up to from beyond the coin door: reading it keeps
// the bear in the level, clear of the return pad beside it.
TEST(LevelSign, WalkingUpToTheSignKeepsTheBearInTheLevel) {
    auto level = fight::Level(1);
    fight::Run& run = *level;
    ASSERT_TRUE(run.loaded);
    Object* sign = Object::Find("Sign");
    ASSERT_NE(sign, nullptr);
    ASSERT_TRUE(fight::PastTheDoor(run));
    ASSERT_TRUE(run.GoTo(sign->GetTransform().Position(), 0.3f, 10));
    float highest = run.BearAt().y;
    for (int i = 0; i < 6 * 50; ++i) {
        run.Frame();
        highest = std::max(highest, run.BearAt().y);
    }
    EXPECT_EQ(engine::SceneManager::ActiveScene().name, "level_1");
    EXPECT_LT(highest, 1.0f) << "thrown by the pad";
}

// Level 3's forward pad, stepped onto from its back: it throws the bear
// along its own forward axis, through the air.
TEST(LevelJumpPad, TheForwardPadThrowsTheBearForward) {
    auto level = fight::Level(3);
    fight::Run& run = *level;
    ASSERT_TRUE(run.loaded);
    Object* pad = Object::Find("Forward Pad");
    ASSERT_NE(pad, nullptr);
    const Vector3 at = pad->GetTransform().Position(), ahead = pad->GetTransform().Forward();
    ASSERT_TRUE(fight::PastTheDoor(run));
    ASSERT_TRUE(run.GoTo(at - ahead * 4, 0.3f, 15));
    const Vector3 before = run.BearAt();
    float highest = before.y, farthest = 0;
    for (int i = 0; i < 100; ++i) {
        if (i < 30) run.Toward(at + ahead * 10, 0.4f);
        else run.Stick({});
        run.Frame();
        highest = std::max(highest, run.BearAt().y);
        farthest = std::max(farthest, Vector3::Dot(run.BearAt() - at, ahead));
    }
    EXPECT_GT(highest, before.y + 1) << "never left the ground";
    EXPECT_GT(farthest, 6) << "not thrown forward";
}

// Level 1's rope, walked up to and struck: its weight hangs within the
// bear's attack and swings away from the strike.
TEST(LevelRope, TheRopesWeightHangsWithinReachAndSwingsFromAStrike) {
    auto level = fight::Level(1);
    fight::Run& run = *level;
    ASSERT_TRUE(run.loaded);
    Object* rope = Object::Find("Rope");
    ASSERT_NE(rope, nullptr);
    ASSERT_TRUE(fight::PastTheDoor(run));
    run.Seconds(1);
    const Vector3 hanging = rope->GetTransform().Position();
    EXPECT_LT(hanging.y, 1.4f) << "out of the attack's reach";
    fight::StrikeToward(run, hanging, hanging - Vector3{0, 0, 1}, 1.0f);
    float swing = 0;
    for (int i = 0; i < 50; ++i) {
        run.Frame();
        swing = std::max(swing, fight::FlatDistance(rope->GetTransform().Position(), hanging));
    }
    EXPECT_GT(swing, 0.3f) << "the strike never touched it: " << swing;
}
