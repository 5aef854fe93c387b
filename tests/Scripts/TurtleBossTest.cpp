#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "BossTestScene.h"
#include "DrawnShippedScene.h"
#include "PelliorSDK/FirebaseManager.h"
#include "Scripts/FallingRock.h"
#include "Scripts/TurtleBoss.h"
#include "engine/anim/Animator.h"
#include "engine/physics/Body.h"
#include "engine/physics/Collider.h"
#include "engine/platform/AnalyticsService.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/time/Random.h"
#include "engine/time/Time.h"

using engine::AnalyticsService;
using engine::Color;
using engine::Object;
using engine::Vector3;
using Mode = CameraController::CameraMode;

namespace {

const char* kTurtle = R"({"name": "Turtle", "position": [0, 1, 40], "components": [
    {"type": "Body", "useGravity": false, "freezeRotationX": true, "freezeRotationZ": true},
    {"type": "TurtleBoss", "fallingRocksHolder": "Rocks", "deadBody": "Dead Turtle"}],
  "children": [
    {"name": "Model", "components": [{"type": "Animator"}], "children": [
      {"name": "Shell", "components": [{"type": "MeshHolder"}, {"type": "Renderer", "material": "turtle_skin"}]}]},
    {"name": "Slide", "components": [{"type": "BoxCollider", "size": [3, 1, 3]}]},
    {"name": "Enable Trigger", "position": [0, 0, -6], "components": [{"type": "BoxCollider", "isTrigger": true, "size": [4, 4, 4]}]}]},
  {"name": "Rocks", "position": [0, 0, 0]},
  {"name": "Dead Turtle", "active": false})";

const char* kRock = R"({"name": "Rock", "components": [{"type": "FallingRock"}],
                        "children": [{"name": "Mesh"}]})";

class TurtleFight : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Random::Seed(3);
        s.Load(bosstest::Scene(kTurtle));
        turtle = Object::Find("Turtle");
        boss = turtle->GetComponent<TurtleBoss>();
        boss->startCinematics = {bosstest::Shot(0.5f)};
        boss->deathCinematic = bosstest::Shot(5);
        boss->fallingRock = rock;
        boss->keyPrefab = bosstest::Tpl("Key", R"({"name": "Key"})");
        anim = turtle->Child(0)->GetComponent<engine::Animator>();
        wall = Object::Create("Wall");
        bosstest::HoldBear(s);
    }
    void Hit() { boss->OnTriggerEnter(*bosstest::AttackCollider()); }
    void WallHit() {
        engine::Collision c;
        c.object = wall;
        boss->OnCollisionEnter(c);
    }
    // Skips the opening: the fight runs and the turtle slides.
    void Sliding(uint8_t health) {
        boss->health = health;
        boss->activated = true;
        boss->stun = false;
    }
    int Rocks() { return Object::Find("Rocks")->ChildCount(); }
    Color Tint() { return engine::Material::Shared("turtle_skin")->color; }
    engine::Body* Body() { return turtle->GetComponent<engine::Body>(); }
    engine::BoxCollider* Slide() { return turtle->Child(1)->GetComponent<engine::BoxCollider>(); }

    // Frames of 0.125 s: every wait of the fight lands exactly on a frame.
    PlayerTestScene s{0.125f};
    engine::TemplateRef rock = bosstest::Tpl("Rock", kRock);
    Object* turtle = nullptr;
    Object* wall = nullptr;
    TurtleBoss* boss = nullptr;
    engine::Animator* anim = nullptr;
};

}  // namespace

TEST_F(TurtleFight, OpeningDropsTheBearWaitsForTheIntroThenRecoversAndSlidesAtTheBear) {
    Object* bear = Object::Find("Player");
    // Into the arena volume, clear of the shell; the physics reports it.
    bear->GetTransform().SetPosition({0, 1, 34});
    s.Frames(1);
    ASSERT_TRUE(boss->isInCinmeratic);
    EXPECT_EQ(bear->GetTransform().Position(), (Vector3{0, 11, 59}));
    EXPECT_FALSE(turtle->FindChild("Enable Trigger")->ActiveSelf());
    EXPECT_EQ(bosstest::MusicTarget(), 0);
    EXPECT_TRUE(bosstest::CinematicRunning());
    EXPECT_FALSE(boss->activated);
    // A second touch of the bear during the intro does not replay the opening.
    bear->GetTransform().SetPosition({5, 1, 30});
    boss->OnTriggerEnter(*bosstest::BearCollider());
    EXPECT_EQ(bear->GetTransform().Position(), (Vector3{5, 1, 30}));

    bosstest::FramesUntil(s, [&] { return boss->activated; });
    EXPECT_FALSE(boss->isInCinmeratic);
    EXPECT_EQ(bosstest::Cam()->mode, Mode::Focus);
    EXPECT_EQ(bosstest::MusicTarget(), 2);
    EXPECT_TRUE(Slide()->Enabled());
    EXPECT_NEAR(turtle->GetTransform().Position().z, 18, 1e-3f) << "22 units along its own -z";
    EXPECT_FALSE(anim->GetBool("stun"));

    // 2 s of recovery standing still, then a slide aimed at the bear.
    bear->GetTransform().SetPosition({30, 1, 58});
    s.Frames(15);
    EXPECT_TRUE(boss->stun);
    EXPECT_NEAR(turtle->GetTransform().Position().z, 18, 1e-3f);
    s.Frames(1);
    EXPECT_FALSE(boss->stun);
    EXPECT_NEAR(boss->direction.x, 0.6f, 1e-4f);
    EXPECT_NEAR(boss->direction.y, 0.8f, 1e-4f);
    // 0.5 s is exactly 25 physics steps.
    Vector3 before = turtle->GetTransform().Position();
    s.Frames(4);
    Vector3 moved = turtle->GetTransform().Position() - before;
    EXPECT_NEAR(moved.x, 0.6f * 7.5f, 1e-3f) << "15 units per second";
    EXPECT_NEAR(moved.z, 0.8f * 7.5f, 1e-3f);

    // Walking in again after that does nothing.
    boss->OnTriggerEnter(*bosstest::BearCollider());
    EXPECT_FALSE(boss->isInCinmeratic);
}

TEST_F(TurtleFight, WallHitsNeededForAStunGrowAsHealthFalls) {
    struct Case {
        uint8_t health;
        int hits;
    };
    for (Case c : {Case{3, 1}, Case{2, 3}, Case{1, 5}}) {
        SCOPED_TRACE(c.health);
        Sliding(c.health);
        boss->bounces = 0;
        boss->direction = {1, 0};
        for (int i = 1; i < c.hits; ++i) WallHit();
        EXPECT_FALSE(boss->stun);
        if (c.hits > 1) {
            // Each wall short of the count turns the turtle toward the bear (at the origin).
            EXPECT_NEAR(boss->direction.x, 0, 1e-5f);
            EXPECT_NEAR(boss->direction.y, -1, 1e-5f);
        }
        EXPECT_EQ(boss->bounces, c.hits - 1);
        WallHit();
        EXPECT_TRUE(boss->stun);
        EXPECT_EQ(boss->bounces, 0);
        EXPECT_TRUE(Body()->isKinematic);
        EXPECT_FALSE(Slide()->Enabled());
        // Walls hit while stunned do not count.
        WallHit();
        EXPECT_EQ(boss->bounces, 0);
        boss->StopAllRoutines();
    }
}

// The turtle touches a wall with the bear beyond it (thrown over it by a
// hit): the turtle glances off and stays on its own side.
TEST_F(TurtleFight, AWallItAlreadyTouchesTurnsItAsideFromABearBeyond) {
    Object* barrier = Object::Create("Barrier");
    barrier->GetTransform().SetPosition({0, 2, 38});
    barrier->AddComponent<engine::BoxCollider>()->size = {40, 4, 1};
    Object::Find("Player")->GetTransform().SetPosition({4, 0.46f, 30});
    s.Frames(1);
    Sliding(2);
    boss->direction = {0, -1};
    const float before = turtle->GetTransform().Position().z;
    for (int i = 0; i < 24; ++i) {
        s.Frames(1);
        ASSERT_GT(turtle->GetTransform().Position().z, 38.5f + 1.5f - 0.05f) << "at " << i * 0.125f << " s";
    }
    EXPECT_EQ(boss->bounces, 1);
    EXPECT_GT(boss->direction.y, 0) << "off the wall";
    EXPECT_GT(turtle->GetTransform().Position().z, before + 1);
}

TEST_F(TurtleFight, StunTimesOutAfterTenSecondsWithHealthKept) {
    Sliding(3);
    WallHit();
    EXPECT_FLOAT_EQ(bosstest::Cam()->Shake(), 1);
    s.Frames(79);
    EXPECT_TRUE(anim->GetBool("stun"));
    s.Frames(1);
    EXPECT_FALSE(anim->GetBool("stun")) << "recovery starts at 10 s";
    EXPECT_TRUE(boss->stun);
    s.Frames(15);
    EXPECT_TRUE(boss->stun);
    s.Frames(1);
    EXPECT_FALSE(boss->stun);
    EXPECT_FALSE(Body()->isKinematic);
    EXPECT_EQ(boss->health, 3);
    EXPECT_EQ(boss->stunTime, 10);
    EXPECT_FLOAT_EQ(boss->speed, 15);
}

TEST_F(TurtleFight, HitStopsTheRainClearsTheRocksAndShortensTheNextStun) {
    Object* bear = Object::Find("Player");
    Sliding(3);
    WallHit();
    s.Frames(5);
    EXPECT_EQ(Rocks(), 5) << "one rock every 0.1 s";
    for (Object* r : Object::Find("Rocks")->Children()) {
        Vector3 p = r->GetTransform().Position() - bear->GetTransform().Position();
        EXPECT_GE(p.x, -15);
        EXPECT_LE(p.x, 14);
    }

    // Straight above the turtle: the knock-back is straight up.
    bear->GetTransform().SetPosition(turtle->GetTransform().Position() + Vector3{0, 5, 0});
    Hit();
    EXPECT_EQ(boss->health, 2);
    EXPECT_EQ(s.Player()->dashDirection, (Vector3{0, 20, 0}));
    EXPECT_FLOAT_EQ(s.Player()->yVelocity, 20);
    EXPECT_EQ(boss->stunTime, 8);
    EXPECT_FLOAT_EQ(boss->speed, 20);
    EXPECT_EQ(Tint(), (Color{1, 0, 0, 1}));
    s.Frames(1);
    EXPECT_EQ(Rocks(), 0);
    s.Frames(20);
    EXPECT_EQ(Rocks(), 0) << "the rain stopped";
    EXPECT_EQ(Tint(), (Color{1, 1, 1, 1}));
    EXPECT_FALSE(boss->stun) << "the 10 s stun was cut to the 2 s recovery";
}

TEST_F(TurtleFight, TwoHitsInQuickSuccessionCostTwoPointsAndAnAttackBeforeTheFightCounts) {
    // Asleep, the turtle is stunned: the bear's attack already counts.
    Hit();
    EXPECT_EQ(boss->health, 2);
    // Within the 2 s recovery that hit started, the turtle is still stunned.
    s.Frames(5);
    EXPECT_TRUE(boss->stun);
    Hit();
    EXPECT_EQ(boss->health, 1);
    EXPECT_EQ(boss->stunTime, 6);
    // A short stun from the scene data ends at 0 rather than wrapping round.
    boss->stunTime = 1;
    Hit();
    EXPECT_EQ(boss->stunTime, 0);
}

TEST_F(TurtleFight, KillingHitReportsBothEventsAndFourSecondsLaterLeavesTheDeadBodyAndTheKey) {
    FirebaseManager* analytics = FirebaseManager::Instance();
    bosstest::FramesUntil(s, [&] { return analytics->isFirebaseReady; }, 200);
    ASSERT_TRUE(analytics->isFirebaseReady);
    AnalyticsService::ClearRecords();

    boss->health = 1;
    Object* bear = Object::Find("Player");
    bear->GetTransform().SetPosition(turtle->GetTransform().Position() + Vector3{0, 0, 10});
    Hit();
    EXPECT_EQ(boss->health, 0);
    EXPECT_NEAR(s.Player()->dashDirection.z, 20, 1e-4f);
    EXPECT_TRUE(anim->Parameters().IsTriggerSet("dead"));
    EXPECT_EQ(Tint(), (Color{1, 1, 1, 1}));
    Hit();
    EXPECT_EQ(boss->health, 0) << "contacts after the kill are ignored";
    s.Frames(1);
    std::vector<std::string> expected{"turtle_boss_defeated", "object_hit"};
    EXPECT_EQ(AnalyticsService::EventNames(), expected);
    ASSERT_EQ(AnalyticsService::Records().size(), 2u);
    EXPECT_EQ(AnalyticsService::Records()[1].parameters,
              (engine::TextParameters{{"object_name", "turtle_attack"}}));

    // The recovery the hit started is stopped: the turtle never slides again.
    s.Frames(29);
    EXPECT_TRUE(boss->stun);
    EXPECT_FALSE(Object::Find("Dead Turtle"));
    s.Frames(1);
    EXPECT_TRUE(Object::Find("Turtle"));
    s.Frames(1);
    EXPECT_FALSE(Object::Find("Turtle"));
    EXPECT_TRUE(Object::Find("Dead Turtle"));
    EXPECT_TRUE(Object::Find("Key"));
    EXPECT_EQ(Object::Find("Key")->GetTransform().Position(), (Vector3{0, 1, 0}));
    EXPECT_EQ(bosstest::MusicTarget(), 1);
    EXPECT_TRUE(bosstest::CinematicRunning());
}

TEST_F(TurtleFight, TouchBeforeTheFightBouncesTheBearOff) {
    Object* bear = Object::Find("Player");
    Vector3 at = bear->GetTransform().Position();
    engine::Collision c;
    c.object = bear;
    boss->OnCollisionEnter(c);
    EXPECT_EQ(bear->GetTransform().Position(), (at + Vector3{0, 1, 0}));
    EXPECT_EQ(s.Player()->dashDirection, (Vector3{10, 10, 5}));
    EXPECT_EQ(bosstest::Cam()->mode, Mode::Wait);
    EXPECT_TRUE(anim->Parameters().IsTriggerSet("wakeUp"));
}

TEST(FallingRockTest, FallsFourteenUnitsASecondAndNeverOutlivesItsLifetime) {
    PlayerTestScene s(0.125f);
    s.Load(bosstest::Scene(""));
    engine::TemplateRef rock = bosstest::Tpl("Rock", kRock);
    Object* r = Object::Instantiate(rock, {0, 20, 0}, engine::Quaternion::Identity());
    FallingRock* fr = r->GetComponent<FallingRock>();
    fr->particles = bosstest::Tpl("Dust", R"({"name": "Dust"})");
    for (float v : {fr->dir.x, fr->dir.y, fr->dir.z}) {
        EXPECT_GE(v, -200);
        EXPECT_LE(v, 199);
        EXPECT_EQ(v, std::floor(v));
    }
    s.Frames(4);
    EXPECT_NEAR(r->GetTransform().Position().y, 13, 1e-3f);
    s.Frames(6);  // 1.25 s
    ASSERT_TRUE(Object::Find("Rock"));
    EXPECT_FALSE(Object::Find("Dust"));
    s.Frames(1);  // past 1.35 s
    EXPECT_FALSE(Object::Find("Rock"));
    Object* dust = Object::Find("Dust");
    ASSERT_TRUE(dust);
    EXPECT_LT(engine::Quaternion::Angle(dust->GetTransform().Rotation(), engine::Quaternion::Euler(-90, 0, 0)), 0.01f);
}

TEST(TurtleFloor, AfterAStunTheRecoveryEndsInASlideNotAStunFromTheFloorOrTheWallItHit) {
    // A turtle with gravity on the (layer-0) ground, its slide box touching
    // it, as in the shipped arena. While stunned its body is kinematic and
    // leaves its contacts; recovering, it touches the floor, and the wall it
    // stopped at, anew.
    struct Case {
        const char* what;
        bool againstTheWall;
    };
    for (Case c : {Case{"on the floor only", false}, Case{"still against the wall", true}}) {
        SCOPED_TRACE(c.what);
        PlayerTestScene s(0.02f);
        s.Load(bosstest::Scene(R"({"name": "Turtle", "position": [-20, 0, 0], "components": [
            {"type": "Body", "mass": 50, "freezeRotationX": true, "freezeRotationZ": true},
            {"type": "TurtleBoss", "fallingRocksHolder": "Rocks"}],
          "children": [{"name": "Model", "components": [{"type": "Animator"}]},
                       {"name": "Slide", "position": [0, 0.5, 0], "components": [{"type": "BoxCollider", "size": [3, 1, 3]}]}]},
          {"name": "Rocks"},
          {"name": "Wall", "layer": 0, "position": [-20, 1, 20], "components": [{"type": "BoxCollider", "size": [10, 2, 1]}]})"));
        auto* boss = Object::Find("Turtle")->GetComponent<TurtleBoss>();
        ASSERT_EQ(boss->health, 3);
        boss->fallingRock = bosstest::Tpl("Rock", kRock);
        boss->activated = true;
        boss->stun = false;
        boss->direction = {0, 1};
        // Into the wall: stunned at full health.
        bosstest::FramesUntil(s, [&] { return boss->stun; }, 200);
        ASSERT_TRUE(boss->stun);
        EXPECT_GT(Object::Find("Turtle")->GetTransform().Position().z, 15);

        // The stun runs out; the turtle aims at the bear, away from the wall,
        // and stands still there.
        boss->speed = 0;
        if (!c.againstTheWall) Object::Find("Turtle")->GetTransform().SetPosition({-20, 0, 0});
        bosstest::FramesUntil(s, [&] { return !boss->stun; }, 700);
        ASSERT_FALSE(boss->stun);
        s.Frames(50);
        EXPECT_FALSE(boss->stun) << "stunned again the moment it recovered";
        EXPECT_EQ(boss->bounces, 0);
    }
}

// The fight camera follows the turtle round its arena and looks at the bear
// from every side in turn, the level's low sun behind the turtle in some of
// those looks: the arena's own lights keep the side of the bear the camera
// sees as bright as on the level's first look along its lane.
TEST(TurtleArenaLook, TheBearInTheFightReadsAsBrightAsOnTheLevelsLaneFromEverySide) {
    DrawnShippedScene shipped = DrawnShippedScene::Level(4, 480, 270);
    ASSERT_TRUE(shipped.Ready()) << shipped.error;
    // Past the level's fade in.
    shipped.run->RunFrames(180);
    Object* bear = Object::Find("Player");
    Object* entry = Object::Find("TurtleArena/Turtle/Enable Trigger");
    auto* turtle = Object::Find("TurtleArena/Turtle")->GetComponent<TurtleBoss>();
    ASSERT_TRUE(bear && entry && turtle);
    const double lane = shipped.BearBrightness(bear);
    ASSERT_GT(lane, 0) << "the bear is not in the first look";

    // In at the arena's door; the turtle's shots played, the fight begins.
    bear->GetTransform().SetPosition(entry->GetTransform().Position());
    for (int i = 0; i < 900 && !turtle->activated; ++i) shipped.run->RunFrames(1);
    ASSERT_TRUE(turtle->activated);
    // The turtle held in the arena's middle, the bear stands in turn at eight
    // places round it, and the fight camera, behind the bear on the line
    // from the turtle, looks at it from each side.
    const Vector3 middle = Object::Find("TurtleArena")->GetTransform().Position() + Vector3{0, 0, 2};
    std::string looks;
    int seen = 0;
    double darkest = 1e9;
    for (int place = 0; place < 8; ++place) {
        const float a = place * 0.785398f;
        const Vector3 at = middle + Vector3{std::sin(a) * 9, 0.45f, std::cos(a) * 9};
        for (int frame = 0; frame < 40; ++frame) {
            bear->GetTransform().SetPosition(at);
            turtle->GetTransform().SetPosition(middle);
            shipped.run->RunFrames(1);
        }
        const double fight = shipped.BearBrightness(bear);
        const Vector3 f = engine::Camera::Main()->GetObject()->GetTransform().Forward();
        looks += " " + std::to_string(static_cast<int>(fight)) + "@" +
                 std::to_string(static_cast<int>(std::atan2(f.x, f.z) * 57.3f));
        if (fight == 0) continue;
        ++seen;
        darkest = std::min(darkest, fight);
    }
    EXPECT_GE(seen, 8) << looks;
    EXPECT_GT(darkest, 0.9 * lane) << "lane " << lane << ", the fight's looks (brightness@heading):" << looks;
}
