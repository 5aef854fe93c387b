/*
 * Drives the bee, crocodile and snow monster enemies through their states in small built scenes.
 * Spawn loads a bear and one enemy into the test's EnemyTestScene; the test then moves the bear
 * directly, runs a counted number of frames and reads the enemy's state, position or animation.
 * The counts matter: a frame is 0.02 s, and a state entered on one frame may first act on the
 * next. Where the distance has to stay fixed, the enemy gets speed 0.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "EnemyTestScene.h"
#include "Scripts/BeeEnemies.h"
#include "Scripts/CrocodileMonster.h"
#include "Scripts/SnowMonster.h"
#include "engine/anim/Animator.h"
#include "engine/anim/LegacyAnimation.h"
#include "engine/time/Time.h"

using engine::Object;
using engine::Vector3;
using State = EnemyManager::EnemyState;

namespace {

// `fields` follows the type and a comma inside the component's JSON, so it must not be empty.
// `more` holds further scene objects and must begin with a comma, as GroundAt's result does.
EnemyManager* Spawn(EnemyTestScene& s, const std::string& type, const Vector3& at, const Vector3& bear,
                    const std::string& fields, const std::string& more = "") {
    s.LoadScene(EnemyTestScene::Bear(bear) + "," +
                    EnemyTestScene::EnemyObject("Enemy", at, R"({"type": ")" + type + R"(", )" + fields + "}") + more,
                false);
    return Object::Find("Enemy")->GetComponent<EnemyManager>();
}

Vector3 Pos(EnemyManager* e) { return e->GetTransform().Position(); }

}  // namespace

TEST(DirectEnemy, CrocodileAndBeeIgnoreABearMoreThanTwoUnitsBelowAndEndTheChaseBySquaredDistance) {
    for (const char* type : {"CrocodileMonster", "BeeEnemies"}) {
        SCOPED_TRACE(type);
        struct Case {
            float bearY;
            State expected;
        } below[] = {{-3, State::Roaming}, {-1.5f, State::Chasing}};
        // Both bears are well within range 100 (squared distances 18 and 11.25), so only the
        // height difference, 3 against 1.5 units, can decide the state.
        for (const Case& c : below) {
            EnemyTestScene s;
            EnemyManager* e = Spawn(s, type, {0, 0, 0}, {3, c.bearY, 0}, R"("speed": 0, "range": 100, "Chasing": 400)");
            EXPECT_EQ(e->currentState, c.expected) << "bear at height " << c.bearY;
        }
        // Standing still, so the distances stay as placed; the crocodile's
        // chase holds it at height -2 anyway.
        EnemyTestScene s;
        EnemyManager* e = Spawn(s, type, {0, -2, 0}, {19.5f, -2, 0}, R"("speed": 0, "range": 400, "Chasing": 400)");
        ASSERT_EQ(e->currentState, State::Chasing);
        s.Frames(3);
        EXPECT_EQ(e->currentState, State::Chasing) << "19.5 units: 380 is within Chasing 400";
        // 20.5 squared is 420.25, just over Chasing 400, so the chase must end on the very next
        // frame.
        EnemyTestScene::PutBear({20.5f, -2, 0});
        s.Frames(1);
        EXPECT_EQ(e->currentState, State::Idle);
        s.Frames(1);
        EXPECT_EQ(e->currentState, State::Roaming) << "never more than one frame in Idle";
    }
}

TEST(DirectEnemy, CrocodileChasesAtHeightMinusTwoAndRoamsAtItsStartHeight) {
    EnemyTestScene s;
    // The cast is unchecked: the type name given to Spawn has to stay that of the class cast to.
    auto* e = static_cast<CrocodileMonster*>(
        Spawn(s, "CrocodileMonster", {0, 1, 0}, {4, 1.5f, 0}, R"("speed": 5, "range": 100, "Chasing": 400)"));
    ASSERT_EQ(e->currentState, State::Chasing);
    s.Frames(1);
    EXPECT_FLOAT_EQ(Pos(e).y, -2);
    EXPECT_NEAR(Pos(e).x, 2 * 5 * 0.02f, 0.02f) << "twice its speed";
    EnemyTestScene::PutBear({50, 1.5f, 0});
    // One frame drops the chase to Idle, the second enters Roaming and the third runs a first
    // frame of roaming, which sets the target checked below.
    s.Frames(3);
    ASSERT_EQ(e->currentState, State::Roaming);
    EXPECT_FLOAT_EQ(e->targetPosition.y, 1);
    float y = Pos(e).y;
    s.Frames(5);
    EXPECT_GT(Pos(e).y, y) << "walking back up toward its start height";
    EXPECT_GE(e->roamDelay, 5);
    EXPECT_LE(e->roamDelay, 10);
}

TEST(DirectEnemy, BeeChargesFromItsFirstChaseFrameUntilItsFirstRoamingFrame) {
    EnemyTestScene s;
    EnemyManager* e = Spawn(s, "BeeEnemies", {0, 1, 0}, {4, 1.5f, 0}, R"("speed": 5, "range": 100, "Chasing": 400)");
    ASSERT_EQ(e->currentState, State::Chasing);
    EXPECT_FALSE(e->anim->GetBool("charge"));
    s.Frames(1);
    EXPECT_TRUE(e->anim->GetBool("charge"));
    EXPECT_GT(Pos(e).y, 1) << "the bee chases in three dimensions";
    EnemyTestScene::PutBear({50, 1.5f, 0});
    // These two frames only reach Roaming; its own step, which clears the flag, first runs on the
    // frame after.
    s.Frames(2);
    ASSERT_EQ(e->currentState, State::Roaming);
    EXPECT_TRUE(e->anim->GetBool("charge")) << "through the Idle frame";
    s.Frames(1);
    EXPECT_FALSE(e->anim->GetBool("charge"));
}

TEST(DirectEnemy, CrocodileWaitsAtItsFirstRoamPointCountedFromTheStartOfTheGameClock) {
    EnemyTestScene s;
    auto* e = static_cast<CrocodileMonster*>(
        Spawn(s, "CrocodileMonster", {0, 0, 0}, {30, 0, 30}, R"("speed": 0, "range": 1, "Chasing": 400)"));
    // With its target where it stands and speed 0, the crocodile has already arrived, so only the
    // wait holds back a new point. The target is the origin, which is why the loops compare with
    // Vector3().
    e->targetPosition = Pos(e);
    // At most 10 s since time 0 must pass before the next point is drawn.
    while (engine::Time::Now() < 4.9f) {
        s.Frames(1);
        ASSERT_EQ(e->targetPosition, Vector3()) << "at " << engine::Time::Now();
    }
    while (engine::Time::Now() < 10.1f && e->targetPosition == Vector3()) s.Frames(1);
    EXPECT_NE(e->targetPosition, Vector3());
    EXPECT_NEAR(e->lastRoamTime, engine::Time::Now(), 1e-4f);
}

namespace {
const std::string kSnow = R"("speed": 1, "jump": 6, "range": 300)";
// Ground under the bear only, clear of the monster's path.
std::string GroundAt(const Vector3& center, const Vector3& size) {
    // The leading comma lets the result be passed to Spawn as `more`. With center height -0.5 and
    // size 1 the ground's top lies at height 0.
    return R"(,{"name": "Ground", "layer": 0, "position": )" + EnemyTestScene::Vec(center) +
           R"(, "components": [{"type": "BoxCollider", "size": )" + EnemyTestScene::Vec(size) + "}]}";
}
}  // namespace

TEST(SnowMonster, SeesOnlyABearAboveItStandingOnDefaultGround) {
    struct Case {
        float monsterY, bearY;
        bool chases;
        const char* why;
    } cases[] = {{-1, 0.5f, true, "on the ground above it"},
                 {-1, 2.5f, false, "in the air"},
                 {1, 0.5f, false, "lower than the monster"}};
    for (const Case& c : cases) {
        EnemyTestScene s;
        EnemyManager* e = Spawn(s, "SnowMonster", {0, c.monsterY, 0}, {5, c.bearY, 0}, kSnow,
                                GroundAt({5.5f, -0.5f, 0}, {3, 1, 3}));
        EXPECT_EQ(e->currentState == State::Chasing, c.chases) << c.why;
    }
}

TEST(SnowMonster, ClosesInEveryOtherFrameAtGroundLevelThenLungesWithinTheSquareRootOfATenth) {
    EnemyTestScene s;
    EnemyManager* e = Spawn(s, "SnowMonster", {0, -1, 0}, {5, 0.5f, 0}, kSnow, GroundAt({5.5f, -0.5f, 0}, {3, 1, 3}));
    ASSERT_EQ(e->currentState, State::Chasing);
    Vector3 p = Pos(e);
    s.Frames(1);
    EXPECT_EQ(e->currentState, State::Idle) << "27 is beyond 300 / 30";
    EXPECT_GT(Pos(e).x, p.x);
    EXPECT_GT(Pos(e).y, p.y) << "toward height 0";
    p = Pos(e);
    s.Frames(1);
    EXPECT_EQ(e->currentState, State::Chasing);
    EXPECT_EQ(Pos(e), p) << "the Idle frame does not move";

    int frames = 0;
    // The cap turns a monster that never lunges into a failed assertion instead of an endless
    // loop.
    while (e->currentState != State::Attacking && frames < 1000) {
        s.Frames(1);
        ++frames;
    }
    ASSERT_EQ(e->currentState, State::Attacking);
    EXPECT_LE((Pos(e) - Vector3(5, 0.5f, 0)).SqrMagnitude(), 10.0f);
    EXPECT_GT((Pos(e) - Vector3(5, 0.5f, 0)).SqrMagnitude(), 9.0f) << "starts right at the threshold";
}

TEST(SnowMonster, LungesWithJumpUpAndSpeedForwardAfterHalfASecondAndIdlesAfterOne) {
    EnemyTestScene s;
    // The squared distance is 2.5 * 2.5 + 1.5 * 1.5 = 8.5, under the threshold of 10, so no
    // approach is needed.
    EnemyManager* e = Spawn(s, "SnowMonster", {0, -1, 0}, {0, 0.5f, 2.5f}, kSnow, GroundAt({0, -0.5f, 2.5f}, {3, 1, 1}));
    auto* clip = e->GetObject()->Child(0)->AddComponent<engine::LegacyAnimation>();
    engine::AnimationClipInfo lunge;
    lunge.name = "snow_monster";
    lunge.length = 2;
    clip->clips.push_back(lunge);
    s.Frames(1);  // chase: within the lunge distance already
    ASSERT_EQ(e->currentState, State::Attacking);
    s.Frames(1);  // the first lunge starts
    EXPECT_TRUE(clip->IsPlaying("snow_monster"));
    // The next lunge's half second ends on this frame or the one before.
    s.Frames(26);
    Vector3 v = e->body->Velocity();
    EXPECT_FLOAT_EQ(v.y, 6);
    EXPECT_NEAR(std::hypot(v.x, v.z), 1, 1e-4f);
    EXPECT_EQ(clip->speed, 0);
    // Starts at 26 for the frames already run since the first lunge began; 1 s is 50 frames, and
    // three waits may each add one, hence 53.
    int frames = 26;
    while (e->currentState == State::Attacking && frames < 200) {
        s.Frames(1);
        ++frames;
    }
    EXPECT_EQ(e->currentState, State::Idle);
    EXPECT_GE(frames, 50) << "the first lunge ends 1 s after it began";
    EXPECT_LE(frames, 53) << "each of its three waits ends within a frame";
}
