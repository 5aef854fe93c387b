/*
 * Plays the yeti fight in a small scene with fixed 0.125 s frames and checks its state after exact
 * frame counts. The opening leads to a series of attacks behind a raised shield; when the series
 * ends the yeti is stunned, and a hit then costs a point and starts a longer series, or kills.
 * Most tests skip the opening by setting the boss's fields directly, then step frames, because a
 * series starts only in a physics step. Two tests stand apart: one checks the list builder on its
 * own, the other measures brightness in the drawn level.
 */
#include <gtest/gtest.h>

#include "BossTestScene.h"
#include "DrawnShippedScene.h"
#include "Scripts/YetiBoss.h"
#include "engine/anim/Animator.h"
#include "engine/physics/Collider.h"
#include "engine/pool/ObjectPool.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/store/SettingsStore.h"
#include "engine/time/Random.h"

using engine::Color;
using engine::Object;
using engine::ObjectPool;
using engine::Quaternion;
using engine::Vector3;
using Mode = CameraController::CameraMode;

namespace {

// A list of scene objects without enclosing brackets, to be put into a scene by bosstest::Scene.
// The trigger's local z of -20 puts it at world (50, 0, -60), where the opening test places the
// bear. The model starts at height 1 so that its return to zero can be seen.
const char* kYeti = R"({"name": "Yeti", "position": [50, 0, -40], "components": [
    {"type": "Body", "isKinematic": true},
    {"type": "YetiBoss", "protection": "Yeti/Shield", "handR": "Yeti/Model/HandR", "keyPrefab": "Key", "returnToHub": "Return"}],
  "children": [
    {"name": "Model", "position": [0, 1, 0], "components": [{"type": "Animator"}], "children": [
      {"name": "Skin", "components": [{"type": "MeshHolder"}, {"type": "Renderer", "material": "yeti_skin"}]},
      {"name": "HandR", "position": [2, 3, 0]}]},
    {"name": "Enable Trigger", "position": [0, 0, -20], "components": [{"type": "BoxCollider", "isTrigger": true, "size": [4, 4, 4]}]},
    {"name": "Wall", "active": false},
    {"name": "Shield", "position": [0, -6, 0], "components": [{"type": "BoxCollider", "size": [1, 1, 1]}]}]},
  {"name": "Key", "position": [50, 5, -45]},
  {"name": "Return", "active": false})";

const char* kBall = R"({"name": "Snowball"})";
const char* kWave = R"({"name": "Wave"})";

class YetiFight : public ::testing::Test {
protected:
    void SetUp() override {
        // A fixed seed makes the drawn series the same on every run.
        engine::Random::Seed(7);
        s.Load(bosstest::Scene(kYeti, false));
        yeti = Object::Find("Yeti");
        boss = yeti->GetComponent<YetiBoss>();
        boss->startCinematics = {bosstest::Shot(0.5f)};
        boss->deathCinematic = {bosstest::Shot(5)};
        boss->snowballPrefab = ball;
        boss->shockwavePrefab = wave;
        anim = yeti->Child(0)->GetComponent<engine::Animator>();
        bosstest::HoldBear(s);
    }
    // Skips the opening: the fight is on, the next physics step starts a
    // series of `count` attacks drawn from `skills`.
    void Ready(std::vector<int> skills, int count) {
        boss->skills = std::move(skills);
        boss->currentSkillCount = count;
        boss->activated = true;
    }
    // Calls the handler directly, without a physics step, so two hits can land with no frame
    // between them.
    void Hit() { boss->OnTriggerEnter(*bosstest::AttackCollider()); }
    // Frames until the series ends and the shield drops.
    int UntilStunned() { return bosstest::FramesUntil(s, [&] { return boss->stun; }); }
    // Active waves only, in child order. A wave back in the pool is inactive, so an empty result
    // means that all have finished. rfind from position 0 matches the start of the name, which
    // lets a longer name through.
    std::vector<Object*> Waves() {
        std::vector<Object*> out;
        for (Object* c : yeti->Children())
            if (c->Name().rfind("Wave", 0) == 0 && c->ActiveSelf()) out.push_back(c);
        return out;
    }
    Color Tint() { return engine::Material::Shared("yeti_skin")->color; }
    engine::Collider* ShieldCollider() { return Object::Find("Yeti/Shield")->GetComponent<engine::Collider>(); }
    // World height; the yeti stands at 0, so it equals the local one. The tests expect -6 with the
    // shield up and -8 with it down.
    float ShieldY() { return Object::Find("Yeti/Shield")->GetTransform().Position().y; }

    // Frames of 0.125 s: every wait of the fight lands exactly on a frame.
    PlayerTestScene s{0.125f};
    engine::TemplateRef ball = bosstest::Tpl("Snowball", kBall);
    engine::TemplateRef wave = bosstest::Tpl("Wave", kWave);
    Object* yeti = nullptr;
    YetiBoss* boss = nullptr;
    engine::Animator* anim = nullptr;
};

}  // namespace

TEST_F(YetiFight, OpeningPlacesTheBearRaisesTheShieldAndWakesThreeSecondsAfterTheIntro) {
    EXPECT_EQ(boss->currentSkillCount, 6);
    EXPECT_EQ(Tint(), (Color{1, 1, 1, 1}));
    // Switched off so that the check below proves the opening switches it on.
    anim->SetEnabled(false);
    Object* bear = Object::Find("Player");
    // Into the arena volume; the physics reports the entry.
    bear->GetTransform().SetPosition({50, 0, -60});
    s.Frames(1);

    ASSERT_TRUE(boss->isInCinmeratic);
    EXPECT_TRUE(bosstest::CinematicRunning());
    EXPECT_TRUE(anim->Enabled());
    EXPECT_FALSE(yeti->FindChild("Enable Trigger")->ActiveSelf());
    EXPECT_TRUE(yeti->FindChild("Wall")->ActiveSelf());
    EXPECT_EQ(bosstest::MusicTarget(), 0);
    EXPECT_EQ(bear->GetTransform().Position().x, 50);
    EXPECT_EQ(bear->GetTransform().Position().z, -60);
    EXPECT_NEAR(bear->GetTransform().EulerAngles().y, 180, 0.5f);
    EXPECT_TRUE(ShieldCollider()->Enabled());
    // Dropped to height -2 within 0.2 s, then stopped.
    s.Frames(2);
    EXPECT_FLOAT_EQ(bear->GetTransform().Position().y, -2);
    s.Frames(2);
    EXPECT_FLOAT_EQ(ShieldY(), -6);

    bosstest::FramesUntil(s, [&] { return !boss->isInCinmeratic; });
    EXPECT_FALSE(bosstest::CinematicRunning());
    engine::Camera* cam = engine::Camera::Main();
    EXPECT_EQ(bosstest::Cam()->mode, Mode::FixedFocusPlayer);
    EXPECT_EQ(bosstest::Cam()->focusTarget.Get(), yeti);
    (void)cam;

    // 3 s of waking (1.2 s, then 1.8 s, each ending on the frame at or past
    // it: 1.25 + 1.8 = 3.05, so the 25th frame), then the next physics step
    // starts a series.
    s.Frames(24);
    EXPECT_FALSE(boss->activated);
    EXPECT_EQ(yeti->Child(0)->GetTransform().LocalPosition(), Vector3()) << "the model is put back at 1.2 s";
    s.Frames(1);
    EXPECT_TRUE(boss->activated);
    EXPECT_FALSE(boss->onAttack);
    s.Frames(1);
    EXPECT_TRUE(boss->onAttack);
    ASSERT_EQ(boss->currentSkill.size(), 6u);
    EXPECT_EQ(anim->GetInt("attack"), boss->currentSkill[0]);

    // Walking in again after that does nothing.
    boss->OnTriggerEnter(*bosstest::BearCollider());
    EXPECT_FALSE(boss->isInCinmeratic);
    EXPECT_FALSE(bosstest::CinematicRunning());
}

// The expected spot is 3.5 above and 10.5 behind the place where the opening drops the bear, (50,
// -2, -60): -2 + 3.5 = 1.5 and -60 + 10.5 = -49.5. This test does not put the bear there, so the
// spot cannot come from following it.
TEST_F(YetiFight, FightCameraTakesItsFixedSpot) {
    boss->isInCinmeratic = true;
    s.Frames(1);
    EXPECT_EQ(engine::Camera::Main()->GetTransform().Position(), (Vector3{50, 1.5f, -49.5f}));
}

TEST_F(YetiFight, ShieldIsUpThroughTheSeriesAndEachHitInAStunCostsExactlyOnePoint) {
    Ready({2, 3}, 2);
    s.Frames(1);
    ASSERT_TRUE(boss->onAttack);
    EXPECT_FALSE(boss->stun);
    Hit();
    EXPECT_EQ(boss->hp, 3) << "the shield is up during a series";

    // Two shockwave skills of 6.5 s each.
    EXPECT_GE(UntilStunned(), 103);
    ASSERT_TRUE(boss->stun);
    EXPECT_EQ(anim->GetInt("attack"), 0);
    EXPECT_FALSE(ShieldCollider()->Enabled());
    s.Frames(4);
    EXPECT_FLOAT_EQ(ShieldY(), -8);
    // The stun has no time limit.
    s.Frames(300);
    EXPECT_TRUE(boss->stun);

    Object* bear = Object::Find("Player");
    // The ground distance is 5, so the direction is (0.6, 0.8) and the push of 10 gives (6, 8).
    // The upward 10 does not depend on the bear's height of 7.
    bear->GetTransform().SetPosition({53, 7, -36});  // (3, 4) from the yeti on the ground plane
    Hit();
    Hit();
    EXPECT_EQ(boss->hp, 2) << "the first hit ends the stun";
    EXPECT_NEAR(s.Player()->dashDirection.x, 6, 1e-4f);
    EXPECT_FLOAT_EQ(s.Player()->dashDirection.y, 10);
    EXPECT_NEAR(s.Player()->dashDirection.z, 8, 1e-4f);
    // Ready set the count to 2, so 9 cannot come from adding to it: the count follows from the
    // health left, 6 at three points and 9 at two.
    EXPECT_EQ(boss->currentSkillCount, 9);
    EXPECT_FALSE(yeti->FindChild("Wall")->ActiveSelf());
    EXPECT_EQ(anim->GetInt("attack"), -1);
    EXPECT_TRUE(anim->GetBool("activated"));
    EXPECT_TRUE(ShieldCollider()->Enabled());
    EXPECT_EQ(Tint(), (Color{1, 0, 0, 1}));
    s.Frames(1);
    EXPECT_TRUE(boss->onAttack);
    EXPECT_EQ(boss->currentSkill.size(), 9u) << "the next, longer series";
    // Seven frames after the hit is 0.875 s, still red; the eighth completes the second.
    s.Frames(6);
    EXPECT_EQ(Tint(), (Color{1, 0, 0, 1}));
    s.Frames(1);
    EXPECT_EQ(Tint(), (Color{1, 1, 1, 1}));
}

TEST_F(YetiFight, KillingHitKnocksBackWithoutTintOrNewSeriesAndTheDeathFollowsASecondLater) {
    // Sets up a stun at the last point by hand. onAttack stays true, as after a finished series; a
    // hit that does not kill would clear it and let the next series start.
    boss->hp = 1;
    boss->stun = true;
    boss->onAttack = true;
    boss->activated = true;
    // Straight above the yeti: the knock-back is straight up.
    Object::Find("Player")->GetTransform().SetPosition(yeti->GetTransform().Position() + Vector3{0, 3, 0});
    Hit();
    EXPECT_EQ(boss->hp, 0);
    // The ground offset is zero here, so normalising it must give zero rather than a division by
    // zero.
    EXPECT_EQ(s.Player()->dashDirection, (Vector3{0, 10, 0}));
    EXPECT_TRUE(anim->Parameters().IsTriggerSet("dead"));
    EXPECT_EQ(Tint(), (Color{1, 1, 1, 1}));
    Hit();
    EXPECT_EQ(boss->hp, 0) << "contacts after the kill are ignored";

    s.Frames(7);
    EXPECT_FALSE(bosstest::CinematicRunning());
    // Find does not return inactive objects, so a null result means that the way back is still
    // switched off.
    EXPECT_FALSE(Object::Find("Return"));
    s.Frames(1);
    EXPECT_TRUE(bosstest::CinematicRunning());
    EXPECT_TRUE(Object::Find("Return"));
    EXPECT_EQ(bosstest::MusicTarget(), 1);
    // Time for the key to come down from height 5 to its resting height.
    s.Frames(9);
    EXPECT_FLOAT_EQ(Object::Find("Key")->GetTransform().Position().y, -1.5f);
    EXPECT_TRUE(boss->stun);
    EXPECT_TRUE(boss->onAttack) << "no series after the kill";
}

TEST_F(YetiFight, SnowballGrowsInTheHandFliesTowardTheBearAndGoesBack) {
    Object* bear = Object::Find("Player");
    bear->GetTransform().SetPosition({50, 0, -70});
    Ready({1}, 1);
    s.Frames(1);
    Object* hand = Object::Find("Yeti/Model/HandR");
    // The snowball is a child of the hand while it grows, so its place and scale are read as local
    // values.
    ASSERT_EQ(hand->ChildCount(), 1);
    Object* snow = hand->Child(0);
    EXPECT_EQ(snow->GetTransform().LocalPosition(), (Vector3{-1.5f, -1, 0}));
    EXPECT_LT(snow->GetTransform().LocalScale().x, 0.4f);
    s.Frames(15);
    // Sixteen frames in, the ball has its full size, but the release comes on the seventeenth: the
    // 2 s count from the physics step in the first frame.
    EXPECT_NEAR(snow->GetTransform().LocalScale().x, 0.8f, 1e-5f);
    EXPECT_EQ(anim->GetInt("attack"), 1);
    // Released 2 s after the series started.
    s.Frames(1);
    EXPECT_EQ(anim->GetInt("attack"), -1);

    Vector3 from = snow->GetTransform().Position();
    // Taken at the release, from the ball's own position rather than the yeti's. The dot product
    // of two unit vectors is 1 only when they point the same way.
    Vector3 dir = (bear->GetTransform().Position() - from).Normalized();
    s.Frames(3);
    Vector3 moved = snow->GetTransform().Position() - from;
    EXPECT_GT(moved.Magnitude(), 1);
    EXPECT_NEAR(Vector3::Dot(moved.Normalized(), dir), 1, 1e-4f);
    EXPECT_LE(bosstest::FramesUntil(s, [&] { return !snow->ActiveSelf(); }), 6);
    // The instance went back to the pool for reuse instead of being destroyed.
    EXPECT_EQ(ObjectPool::FreeCount(ball), 1);
    EXPECT_EQ(snow->GetTransform().LocalPosition(), (Vector3{50, -23, -75}));
    // 5 s for the whole attack, then the shield drops.
    EXPECT_FALSE(boss->stun);
    UntilStunned();
    EXPECT_TRUE(boss->stun);
}

TEST_F(YetiFight, TwoCrossingShockwavesTravelLinearlyFromTheirSpotsAndGoBack) {
    Ready({3}, 1);
    s.Frames(16);  // the 2 s wind-up
    EXPECT_TRUE(Waves().empty());
    s.Frames(1);
    std::vector<Object*> w = Waves();
    ASSERT_EQ(w.size(), 2u);
    // The two waves cross: the first moves toward +x and the second toward -x, which the signs of
    // the two steps below confirm.
    EXPECT_NEAR(w[0]->GetTransform().LocalPosition().z, 11, 1e-4f);
    EXPECT_LT(Quaternion::Angle(w[0]->GetTransform().LocalRotation(), Quaternion::Euler(-90, 90, 0)), 0.01f);
    EXPECT_LT(Quaternion::Angle(w[1]->GetTransform().LocalRotation(), Quaternion::Euler(0, 90, 0)), 0.01f)
        << "the second wave is not tilted";
    // Linear: 37 units in 24 frames, the same step every frame.
    float a0 = w[0]->GetTransform().LocalPosition().x, b0 = w[1]->GetTransform().LocalPosition().x;
    s.Frames(4);
    EXPECT_NEAR(w[0]->GetTransform().LocalPosition().x - a0, 4 * 37.0f / 24, 1e-3f);
    EXPECT_NEAR(w[1]->GetTransform().LocalPosition().x - b0, -4 * 37.0f / 24, 1e-3f);
    // 24 frames of travel less the 4 already run leaves 20, plus one to spare.
    EXPECT_LE(bosstest::FramesUntil(s, [&] { return Waves().empty(); }), 21);
    EXPECT_EQ(ObjectPool::FreeCount(wave), 2);
}

TEST_F(YetiFight, OneShockwaveLeavesFromUnderTheYetiAndTravelsToThirty) {
    Ready({2}, 1);
    s.Frames(17);
    std::vector<Object*> w = Waves();
    ASSERT_EQ(w.size(), 1u);
    Vector3 p = w[0]->GetTransform().LocalPosition();
    EXPECT_FLOAT_EQ(p.x, 0);
    EXPECT_FLOAT_EQ(p.y, -0.5f);
    // The wave may already have made its first step when it is read, so one step is allowed: 38
    // units from -8 to 30 over 32 frames, about 1.19 each.
    EXPECT_NEAR(p.z, -8, 38.0f / 32 + 1e-3f);
    EXPECT_LT(Quaternion::Angle(w[0]->GetTransform().LocalRotation(), Quaternion::Euler(-90, 0, 0)), 0.01f);
    s.Frames(4);
    EXPECT_NEAR(w[0]->GetTransform().LocalPosition().z - p.z, 4 * 38.0f / 32, 1e-3f);
    EXPECT_LE(bosstest::FramesUntil(s, [&] { return Waves().empty(); }), 29);
    // At most 17 + 4 + 29 = 50 frames have run, while the shield drops 36 frames after the release
    // on frame 17, at frame 53.
    EXPECT_FALSE(boss->stun) << "4.5 s pass after the release before the shield drops";
}

TEST(YetiSeries, ListsNeverRepeatAdjacentItemsAndBadSourcesGiveWhatCanBeBuilt) {
    PlayerTestScene s;
    const std::vector<int> skills{1, 2, 3};
    // 6, 9 and 12 are short series; 200 gives a random draw many chances to put two equal items
    // side by side.
    for (int count : {6, 9, 12, 200}) {
        std::vector<int> list = YetiBoss::CreateListNoAdjacentRepeat(&skills, count);
        ASSERT_EQ(list.size(), static_cast<size_t>(count));
        for (size_t i = 1; i < list.size(); ++i) EXPECT_NE(list[i], list[i - 1]);
    }
    const std::vector<int> one{7}, same{5, 5}, none;
    struct Case {
        const std::vector<int>* source;
        int count;
        std::vector<int> expected;
    };
    // Counts of zero or less and empty or null sources give an empty list. A source of equal items
    // gives a list shorter than asked, so callers cannot rely on getting the full count.
    const Case cases[] = {
        {&one, 1, {7}}, {&skills, 0, {}}, {&skills, -3, {}}, {&none, 4, {}}, {nullptr, 4, {}},
        // One distinct item can never fill a longer list without a repeat.
        {&same, 3, {5}},
    };
    for (const Case& c : cases) EXPECT_EQ(YetiBoss::CreateListNoAdjacentRepeat(c.source, c.count), c.expected);
    EXPECT_TRUE(bosstest::Logged("Source list is empty."));
}

// The fight camera looks south, towards the level's low sun, so all it sees
// of the bear is the bear's shaded back; the arena's own light keeps the bear
// as bright as on the level's first look along its lane, sun over the shoulder.
TEST(YetiArenaLook, TheBearInTheFightReadsAsBrightAsOnTheLevelsLane) {
    DrawnShippedScene shipped = DrawnShippedScene::Level(3, 480, 270);
    ASSERT_TRUE(shipped.Ready()) << shipped.error;
    // Past the level's fade in.
    shipped.run->RunFrames(180);
    Object* bear = Object::Find("Player");
    engine::Camera* camera = engine::Camera::Main();
    ASSERT_TRUE(bear && camera);
    // Measured before the bear is moved, since this first look is the yardstick for the fight.
    const double lane = shipped.BearBrightness(bear);
    ASSERT_GT(lane, 0) << "the bear is not in the first look";

    // Where the fight sets them: the bear dropped facing the yeti, the camera behind it.
    bear->GetTransform().SetPositionAndRotation({-24, 0.45f, 144}, Quaternion::Euler(0, 180, 0));
    // The same offset from the bear as the fight camera's spot above, 3.5 up and 10.5 back: 0.45 +
    // 3.5 = 3.95 and 144 + 10.5 = 154.5.
    camera->GetTransform().SetPositionAndRotation({-24, 3.95f, 154.5f}, Quaternion::Euler(12, 180, 0));
    const double fight = shipped.BearBrightness(bear);
    ASSERT_GT(fight, 0) << "the bear is not in the fight's view";
    // Up to a tenth darker passes: with a lane brightness of 100 the fight must read above 90.
    EXPECT_GT(fight, 0.9 * lane) << "lane " << lane << ", fight " << fight;
}
