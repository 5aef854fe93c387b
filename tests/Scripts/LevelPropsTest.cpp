// Props of the levels, walked to from beyond the coin door (the level demos
// play the coin lane): level 2's pots struck with the bear's attack, level
// 1's sign read and its rope struck, level 3's forward pad stepped on.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "FightRun.h"
#include "Scripts/Destructible.h"
#include "engine/math/Quaternion.h"
#include "engine/render/Effects.h"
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
    Object *pot, *big;
    std::unique_ptr<fight::Run> level;
    ASSERT_TRUE(fight::LevelWith(2, level, {{"Pot", &pot}, {"Big Pot", &big}}));
    fight::Run& run = *level;
    engine::ObjectRef potRef = pot, bigRef = big;
    const Vector3 potAt = pot->GetTransform().Position(), bigAt = big->GetTransform().Position();
    ASSERT_TRUE(fight::PastTheDoor(run));
    // Round to the pots' north side from the east gate's door.
    ASSERT_TRUE(run.GoTo({14, 0, 70}, 0.5f, 20));
    ASSERT_TRUE(run.GoTo({24, 0, 86}, 0.5f, 10));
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
    Object *sign;
    std::unique_ptr<fight::Run> level;
    ASSERT_TRUE(fight::LevelWith(1, level, {{"Sign", &sign}}));
    fight::Run& run = *level;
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
    Object *pad;
    std::unique_ptr<fight::Run> level;
    ASSERT_TRUE(fight::LevelWith(3, level, {{"Forward Pad", &pad}}));
    fight::Run& run = *level;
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
    Object *rope;
    std::unique_ptr<fight::Run> level;
    ASSERT_TRUE(fight::LevelWith(1, level, {{"Rope", &rope}}));
    fight::Run& run = *level;
    ASSERT_TRUE(fight::PastTheDoor(run));
    // Across the meadow from its south-west door, east of the stone's pen.
    ASSERT_TRUE(run.GoTo({10, 0, 30}, 0.5f, 20));
    ASSERT_TRUE(run.GoTo({30, 0, 58}, 0.5f, 10));
    ASSERT_TRUE(run.GoTo({24, 0, 67}, 0.5f, 10));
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

namespace {

// How far an object's rotation stands from its rest, in degrees.
float Tilt(Object* o) { return engine::Quaternion::Angle(o->GetTransform().LocalRotation(), engine::Quaternion::Identity()); }

float LocalY(Object* o) { return o->GetTransform().LocalPosition().y; }

}  // namespace

// Level 1's windmill turns its sails from the start, a fifth of a turn a
// second (its clip of 4 s at speed 0.8), from its offset of 1.5 s in.
TEST(LevelWindmill, TheSailsTurnFromTheirOffsetAtTheirOwnSpeed) {
    Object *sails;
    std::unique_ptr<fight::Run> level;
    ASSERT_TRUE(fight::LevelWith(1, level, {{"Windmill/Sails", &sails}}));
    fight::Run& run = *level;
    auto turned = [&](float degrees) {
        return engine::Quaternion::Angle(sails->GetTransform().LocalRotation(), engine::Quaternion::Euler(0, 0, degrees));
    };
    const double t0 = run.Seconds();
    // The first frame played 0.8 of a frame's time past the offset.
    const float start = 135 + static_cast<float>(t0) * 0.8f * 90;
    EXPECT_LT(turned(start), 1.0f);
    run.Seconds(1);
    EXPECT_LT(turned(start + 72), 1.0f);
    run.Seconds(4);
    EXPECT_LT(turned(start + 72 * 5), 1.0f) << "a whole turn in five seconds, and on";
}

// Level 4's bell, stepped under: it swings and its sparks play at once,
// and it hangs still again once the ring is over; each step rings it again.
TEST(LevelBell, SteppingOnItsPlatformSwingsTheBellAndPlaysItsSparks) {
    Object *bell, *step;
    std::unique_ptr<fight::Run> level;
    ASSERT_TRUE(fight::LevelWith(4, level, {{"Bell", &bell}, {"Bell Step", &step}}));
    fight::Run& run = *level;
    auto* sparks = bell->FindChild("Sparks")->GetComponent<engine::ParticleSystem>();
    ASSERT_TRUE(fight::PastTheDoor(run));
    const Vector3 at = step->GetTransform().Position();
    ASSERT_TRUE(run.GoTo(at + Vector3{0, 0, -4}, 0.5f, 20));
    EXPECT_LT(Tilt(bell), 0.01f);
    EXPECT_FALSE(sparks->IsPlaying());
    for (int ring = 0; ring < 2; ++ring) {
        SCOPED_TRACE(ring);
        ASSERT_TRUE(run.GoTo(at, 0.5f, 5));
        run.Frames(6);
        EXPECT_TRUE(sparks->IsPlaying());
        float widest = 0;
        for (int i = 0; i < 40; ++i) {
            run.Frame();
            widest = std::max(widest, Tilt(bell));
        }
        EXPECT_GT(widest, 15.0f) << "the bell never swung";
        run.Seconds(1);
        EXPECT_LT(Tilt(bell), 0.01f) << "still swinging after its ring";
        ASSERT_TRUE(run.GoTo(at + Vector3{0, 0, -4}, 0.5f, 5));
        sparks->Stop();
    }
}

// Level 1's lever, walked into: the gate's bars rise into the lintel as its
// blocks sink into the ground, so the bear walks in under the lintel to the
// key of bear 4, and that key opens the cage outside the pen, whose bars and
// roof lift off the freed bear.
TEST(LevelGate, TheLeverOpensTheGateToTheKeyAndTheKeyOpensItsCage) {
    Object *lever, *bars, *block, *key, *cage;
    std::unique_ptr<fight::Run> level;
    ASSERT_TRUE(fight::LevelWith(1, level, {{"Lever", &lever}, {"Gate/Bars", &bars}, {"Gate Block L", &block}, {"Key 4", &key}, {"Bear Cage 4", &cage}}));
    fight::Run& run = *level;
    const Vector3 gate = Object::Find("Gate")->GetTransform().Position();
    const float barsShut = LocalY(bars), blockShut = block->GetTransform().Position().y;
    ASSERT_TRUE(fight::PastTheDoor(run));

    // Shut: in front of the gate the bear stays outside the pen.
    ASSERT_TRUE(run.GoTo(gate + Vector3{0, 0, -3}, 0.5f, 30));
    EXPECT_FALSE(run.GoTo(key->GetTransform().Position(), 0.5f, 3));
    EXPECT_LT(run.BearAt().z, gate.z);

    const Vector3 leverAt = lever->GetTransform().Position();
    ASSERT_TRUE(run.GoTo(leverAt + Vector3{0, 0, -2}, 0.5f, 10));
    ASSERT_TRUE(run.GoTo(leverAt, 0.4f, 5));
    run.Frames(10);
    EXPECT_GT(LocalY(bars), barsShut + 0.05f) << "the bars never started up";
    EXPECT_LT(LocalY(bars), barsShut + 1.4f);
    run.Seconds(1.5f);
    EXPECT_NEAR(LocalY(bars), barsShut + 1.4f, 1e-3f) << "into the lintel";
    EXPECT_NEAR(block->GetTransform().Position().y, blockShut - 1, 1e-3f) << "level with the ground";

    ASSERT_TRUE(run.GoTo(gate + Vector3{0, 0, -2}, 0.5f, 10));
    ASSERT_TRUE(run.GoTo(key->GetTransform().Position(), 0.3f, 8)) << "the way in stays shut";
    run.Seconds(1.5f);
    ASSERT_TRUE(run.Player()->gotKey);
    EXPECT_EQ(run.Player()->IDKey, 4);

    // Out under the lintel and round to the cage's south side.
    Object* cageBars = cage->FindChild("Cage/Bars");
    Object* roof = cage->FindChild("Cage/Roof");
    const float roofShut = LocalY(roof);
    const Vector3 cageAt = cage->GetTransform().Position();
    ASSERT_TRUE(run.GoTo(gate + Vector3{0, 0, -2}, 0.5f, 10));
    ASSERT_TRUE(run.GoTo(cageAt + Vector3{0, 0, -4}, 0.5f, 15));
    fight::StrikeToward(run, cageAt, cageAt - Vector3{0, 0, 1}, 2.2f);
    ASSERT_NE(Object::Find("GameManager/Canvas/End Game"), nullptr) << "the cage never opened";
    EXPECT_GT(LocalY(cageBars), 0.5f) << "the bars stayed down";
    run.Seconds(1);
    EXPECT_NEAR(LocalY(cageBars), 2.4f, 1e-3f);
    EXPECT_NEAR(LocalY(roof), roofShut + 2.8f, 1e-3f);
    EXPECT_NEAR(Tilt(roof), 30.0f, 0.1f);
    EXPECT_EQ(fight::Missing(), "");
}

// Level 2's lever shows the guardian's tomb, and the temple gate's door
// sinks into the ground.
TEST(LevelGate, TheTempleLeverSinksTheTempleGatesDoor) {
    Object *lever, *door;
    std::unique_ptr<fight::Run> level;
    ASSERT_TRUE(fight::LevelWith(2, level, {{"Lever", &lever}, {"Temple Gate/Door", &door}}));
    fight::Run& run = *level;
    const float shut = LocalY(door);
    ASSERT_TRUE(fight::PastTheDoor(run));
    const Vector3 leverAt = lever->GetTransform().Position();
    ASSERT_TRUE(run.GoTo(leverAt + Vector3{0, 0, -2}, 0.5f, 20));
    run.cinematicsStarted = 0;
    ASSERT_TRUE(run.GoTo(leverAt, 0.4f, 5));
    run.Frames(10);
    EXPECT_EQ(run.cinematicsStarted, 1) << "the tomb's shot";
    EXPECT_LT(LocalY(door), shut - 0.1f) << "the door never moved";
    run.Seconds(1.5f);
    EXPECT_NEAR(LocalY(door), -4.0f, 1e-3f) << "down in the ground";
    EXPECT_EQ(fight::Missing(), "");
}
