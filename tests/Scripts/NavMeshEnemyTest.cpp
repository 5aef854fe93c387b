/*
 * Runs enemies that walk on a navigation mesh through a small built scene and checks their states
 * frame by frame: Idle, Roaming, Chasing, Returning and death. Most tests load one enemy at the
 * origin through Spawn, move the bear with PutBear, advance a known number of frames and then read
 * the enemy's fields. State changes take effect inside a frame, so the frame counts between checks
 * are part of what is tested. Frames last 0.02 s here. A huge roamDelay keeps roaming from
 * starting by itself, and tests that want a roam write the timer directly.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "EnemyTestScene.h"
#include "Scripts/DarkRabbit.h"
#include "Scripts/EvilFennec.h"
#include "Scripts/SandBearMonster.h"
#include "engine/anim/Animator.h"
#include "engine/nav/NavAgent.h"
#include "engine/time/Time.h"

using engine::Object;
using engine::Vector3;
using State = EnemyManager::EnemyState;

namespace {

// About 42 units from the origin, so beyond both the detection range and the chase limit that the
// tests set.
const Vector3 kFar{30, 0, 30};

// Loads a bear and one enemy named "Enemy" at the origin and returns its component, which the
// scene owns. The fields text is pasted after a comma, so it must hold at least one JSON member.
// An agentSpeed of 0 pins the enemy, which keeps the distances to the bear exact.
template <class T>
T* Spawn(EnemyTestScene& s, const std::string& type, const std::string& fields, float agentSpeed = 4,
         const Vector3& bear = kFar) {
    s.LoadScene(EnemyTestScene::Bear(bear) + "," +
                    EnemyTestScene::EnemyObject("Enemy", {}, R"({"type": ")" + type + R"(", )" + fields + "}",
                                                EnemyTestScene::Agent(agentSpeed)),
                true);
    return Object::Find("Enemy")->GetComponent<T>();
}

bool AnimBool(EnemyManager* e, const char* name) { return e->anim->GetBool(name); }

}  // namespace

// The two limits use different units. Range is compared with the squared distance: 8.5 gives
// 72.25, over 64, while 7.5 gives 56.25, under it. Chasing is compared with the plain distance, so
// 11.5 keeps the chase and 12.5 ends it.
TEST(NavMeshEnemy, DetectsBySquaredRangeAndGivesUpByRealDistanceThroughOneReturningFrame) {
    EnemyTestScene s;
    // A still agent keeps the distances exact.
    auto* e = Spawn<EvilFennec>(s, "EvilFennec", R"("range": 64, "Chasing": 12, "roamDelay": 1000)", 0);
    EnemyTestScene::PutBear({8.5f, 0, 0});
    s.Frames(3);
    EXPECT_EQ(e->currentState, State::Idle) << "8.5 units is outside range 64";
    EnemyTestScene::PutBear({7.5f, 0, 0});
    s.Frames(1);
    EXPECT_EQ(e->currentState, State::Chasing);
    float timerAtChase = e->roamTimer;
    EnemyTestScene::PutBear({11.5f, 0, 0});
    s.Frames(5);
    EXPECT_EQ(e->currentState, State::Chasing) << "11.5 units is within Chasing 12";
    EXPECT_TRUE(AnimBool(e, "angry"));
    EnemyTestScene::PutBear({12.5f, 0, 0});
    s.Frames(1);
    EXPECT_EQ(e->currentState, State::Returning);
    // Returning lasts a single frame. The frame after this one is the first to run Idle again, and
    // so the first that can move the roam timer on.
    s.Frames(1);
    EXPECT_EQ(e->currentState, State::Idle);
    s.Frames(1);
    EXPECT_GT(e->roamTimer, timerAtChase) << "the roam timer goes on from where it stood";
}

TEST(NavMeshEnemy, RoamTimeoutBeatsDetectionAndTheBearIsIgnoredUntilArrival) {
    EnemyTestScene s;
    auto* e = Spawn<EvilFennec>(s, "EvilFennec", R"("speed": 4, "range": 64, "Chasing": 12, "roamDelay": 1000)");
    auto* body = e->body.Get();
    EXPECT_FALSE(body->isKinematic);
    EXPECT_TRUE(Vector3::Approximately(body->Velocity(), {0, -1, 0})) << "set at start";

    // Above the roam area, so within range of every roam point.
    EnemyTestScene::PutBear({0, 6, 0});
    // Puts the timer at its limit so that the next frame times out. The bear is detectable in that
    // same frame and all through the walk: 6 units up and at most 5 sideways give 36 + 25 = 61
    // squared, under 64.
    e->roamTimer = e->roamDelay;
    s.Frames(1);
    ASSERT_EQ(e->currentState, State::Roaming) << "a timeout wins over a detection on the same frame";
    EXPECT_FALSE(body->isKinematic);
    s.Frames(1);
    EXPECT_TRUE(body->isKinematic) << "from the first roaming frame";
    EXPECT_TRUE(AnimBool(e, "walk"));
    Vector3 goal = e->targetPosition;
    int frames = 0;
    // The frame limit turns an enemy that never arrives into a failed assertion below instead of
    // an endless loop. The loop also ends on a switch to Chasing, which is why the state is
    // checked next.
    while (e->currentState == State::Roaming && frames < 500) {
        s.Frames(1);
        ++frames;
    }
    ASSERT_EQ(e->currentState, State::Idle) << "arrival, not a chase";
    // Within the last two of the agent's radii, where the crowd would ease it
    // off to a crawl, the walk is over: it brakes there from its speed.
    EXPECT_LE((e->GetTransform().Position() - goal).Magnitude(), 2 * e->agent->Radius());
    EXPECT_FALSE(AnimBool(e, "walk"));
    s.Frames(1);
    EXPECT_EQ(e->currentState, State::Chasing) << "seen on the first Idle frame after arrival";
}

// Pins the enemy and moves only its startPosition, so the picked target depends on that start and
// not on where the enemy stands. Twenty picks for a start test the 5 unit limit more than one
// lucky pick would.
TEST(NavMeshEnemy, RoamPointsLieOnTheMeshNearTheStartElseAreTheStart) {
    EnemyTestScene s;
    auto* e = Spawn<EvilFennec>(s, "EvilFennec", R"("range": 1, "roamDelay": 1000)", 0);
    struct Case {
        Vector3 start;
        bool onMesh;
    } cases[] = {{{0, 0, 0}, true}, {{5, 0, -3}, true}, {{100, 0, 100}, false}};
    for (const Case& c : cases) {
        for (int i = 0; i < 20; ++i) {
            e->startPosition = c.start;
            // The previous pass left the enemy Roaming, and only an Idle frame with a full timer
            // picks a new target, so both are set again.
            e->currentState = State::Idle;
            e->roamTimer = e->roamDelay;
            s.Frames(1);
            Vector3 p = e->targetPosition;
            if (c.onMesh) {
                // The limit is on horizontal distance. Height is checked apart, with some slack
                // for the mesh not lying exactly on the ground.
                Vector3 flat = p - c.start;
                flat.y = 0;
                EXPECT_LE(flat.Magnitude(), 5.01f);
                EXPECT_NEAR(p.y, 0, 0.3f);
            } else {
                EXPECT_EQ(p, c.start) << "no mesh within 2 units: back to the start";
            }
        }
    }
}

TEST(NavMeshEnemy, DiesOnceToTheAttackVolumeFallingOnlyWithADynamicBodyAndLeavesItsEffect) {
    for (bool roamed : {false, true}) {
        SCOPED_TRACE(roamed ? "kinematic after a roam" : "dynamic");
        EnemyTestScene s;
        auto* e = Spawn<EvilFennec>(s, "EvilFennec", R"("range": 1, "roamDelay": 1000)", 0);
        e->deathSound = EnemyTestScene::Copy("death sound");
        e->deathFX = EnemyTestScene::Copy("death fx");
        if (roamed) {
            e->roamTimer = e->roamDelay;
            // The first frame switches to Roaming and the second is the first roaming frame, which
            // makes the body kinematic.
            s.Frames(2);
            ASSERT_TRUE(e->body->isKinematic);
        }
        Object* self = e->GetObject();
        Vector3 before = self->GetTransform().Position();
        EnemyTestScene::Volume("PlayerAttack", before);
        s.Frames(1);
        ASSERT_TRUE(e->dead);
        float hitAt = engine::Time::Now();
        EXPECT_FALSE(e->Enabled());
        EXPECT_TRUE(AnimBool(e, "dead"));
        EXPECT_EQ(EnemyTestScene::CountNamed("death sound"), 1);
        EXPECT_FALSE(self->FindChild("Attack Trigger")->GetComponent<engine::Collider>()->Enabled());
        auto* own = self->GetComponent<engine::Collider>();
        EXPECT_TRUE(own->Enabled());
        // The collider stays on, so the dying enemy can still touch other things, but its pair
        // with the bear is ignored.
        EXPECT_TRUE(engine::PhysicsWorld::Get().IsIgnored(*own, *Object::Find("Player")->GetComponent<engine::Collider>()));

        // Later touches change nothing.
        EnemyTestScene::Volume("PlayerAttack", before);
        e->HitByPlayer();
        s.Frames(25);
        EXPECT_EQ(EnemyTestScene::CountNamed("death sound"), 1);
        // 25 frames are 0.5 s, so a dynamic body falls 10 units at 20 a second. The slack of 0.5
        // covers one frame of falling, 0.4 units. A kinematic body stays where it was.
        float dropped = before.y - self->GetTransform().Position().y;
        if (roamed)
            EXPECT_NEAR(dropped, 0, 1e-3f);
        else
            EXPECT_NEAR(dropped, 20 * 0.5f, 0.5f) << "20 units per second";

        Vector3 last;
        // A handle: the object itself is freed at the end of its last frame.
        engine::ObjectRef alive = self;
        // The 2 s limit ends the loop if the enemy is never removed. The position is read before
        // the frame runs, so after the loop it is from just before the removal, and the effect may
        // lie one frame of falling away from it.
        while (alive && engine::Time::Now() - hitAt < 2) {
            last = alive->GetTransform().Position();
            s.Frames(1);
        }
        EXPECT_NEAR(engine::Time::Now() - hitAt, 1.0f, 0.021f) << "removed 1 s after the hit";
        Object* fx = EnemyTestScene::Named("death fx");
        ASSERT_NE(fx, nullptr);
        EXPECT_LT((fx->GetTransform().Position() - last).Magnitude(), 0.5f);
    }
}

// Uses the full player in place of the simple bear, so that health can drop. The enemy starts 6
// units away, 36 squared, and is chasing as soon as the scene is loaded. 200 frames at speed 3
// cover 12 units, twice the gap.
TEST(NavMeshEnemy, ChasesTheBearOverTheMeshAndItsVolumeHurtsIt) {
    EnemyTestScene s;
    s.LoadScene(PlayerTestScene::PlayerJson() + "," + EnemyTestScene::Ground() + "," +
                    EnemyTestScene::EnemyObject("Fennec", {6, 0, 0},
                                                R"({"type": "EvilFennec", "speed": 3, "range": 64, "Chasing": 12, "roamDelay": 1000})",
                                                EnemyTestScene::Agent(3)),
                true);
    PlayerController* bear = s.Player();
    auto* e = Object::Find("Fennec")->GetComponent<EvilFennec>();
    int health = bear->health;
    ASSERT_GT(health, 0);
    EXPECT_EQ(e->currentState, State::Chasing);
    int frames = 0;
    while (bear->health == health && frames < 200) {
        s.Frames(1);
        ++frames;
    }
    EXPECT_LT(bear->health, health);
    EXPECT_LT(Vector3::Distance(e->GetTransform().Position(), bear->GetTransform().Position()), 2.0f);
}

// 150 frames are 3 s, far past the roamDelay of 0.5 s, so the bear does reach Roaming, yet it has
// no place to go until a chase gives it one.
TEST(NavMeshEnemy, SandBearWaitsUntilSeenAndLaterDriftsToWhereItLastSawTheBear) {
    EnemyTestScene s;
    auto* e = Spawn<SandBearMonster>(s, "SandBearMonster", R"("speed": 4, "range": 64, "Chasing": 12, "roamDelay": 0.5)");
    s.Frames(150);
    EXPECT_EQ(e->currentState, State::Roaming);
    Vector3 stood = e->GetTransform().Position();
    EXPECT_LT(std::hypot(stood.x, stood.z), 0.05f) << "a sand bear that never chased stays put";

    const Vector3 seen{5, 0, 0};
    EnemyTestScene::PutBear(seen);
    s.Frames(1);
    EXPECT_EQ(e->currentState, State::Chasing);
    s.Frames(10);
    EnemyTestScene::PutBear({30, 0, 0});
    // One frame for Returning and one for Idle, as the bear is now beyond 12 units.
    s.Frames(2);
    ASSERT_EQ(e->currentState, State::Idle);
    Vector3 held = e->GetTransform().Position();
    EXPECT_LT(Vector3::Distance(held, seen), 4.9f) << "it had closed in";
    // 15 frames are 0.3 s, which is shorter than roamDelay, so the enemy is still expected to
    // stand.
    s.Frames(15);
    EXPECT_LT(Vector3::Distance(e->GetTransform().Position(), held), 0.2f) << "Idle stands still";
    s.Frames(150);
    EXPECT_EQ(e->currentState, State::Roaming);
    EXPECT_LT(Vector3::Distance(e->GetTransform().Position(), seen), 0.5f);
}

TEST(NavMeshEnemy, DarkRabbitRoamsFromIdleAtOnceAndShowsNoAnger) {
    EnemyTestScene s;
    auto* e = Spawn<DarkRabbit>(s, "DarkRabbit", R"("speed": 4, "range": 64, "Chasing": 12, "roamDelay": 1000)", 0);
    EXPECT_EQ(e->currentState, State::Roaming) << "its first Idle frame";
    Vector3 first = e->targetPosition;
    EXPECT_NE(first, e->startPosition) << "picked at start";
    // Forcing Idle without touching the timer shows that leaving Idle does not pick a new target
    // here.
    e->currentState = State::Idle;
    s.Frames(1);
    EXPECT_EQ(e->currentState, State::Roaming);
    EXPECT_EQ(e->targetPosition, first) << "no timeout: the old target";
    EnemyTestScene::PutBear({3, 0, 0});
    e->currentState = State::Idle;
    s.Frames(3);
    EXPECT_EQ(e->currentState, State::Chasing);
    EXPECT_FALSE(AnimBool(e, "angry"));
}

// The objects are named after their type so that they can be found by it. The jump and range
// values beside the refused speed show that one bad field does not stop the others from loading.
TEST(NavMeshEnemy, EverySpeciesLoadsFromSceneDataAndRefusesBytesOutOfRange) {
    EnemyTestScene s;
    const char* species[] = {"EvilFennec", "EvilPenguin",      "EvilTurtle", "DarkRabbit",
                             "SandBearMonster", "CrocodileMonster", "BeeEnemies", "SnowMonster"};
    std::string objects = EnemyTestScene::Bear(kFar);
    for (const char* type : species)
        objects += "," + EnemyTestScene::EnemyObject(type, {}, R"({"type": ")" + std::string(type) +
                                                                   R"(", "speed": 300, "jump": 7, "range": 25})",
                                                     EnemyTestScene::Agent(1));
    s.LoadScene(objects, true);
    for (const char* type : species) {
        SCOPED_TRACE(type);
        Object* o = Object::Find(type);
        ASSERT_NE(o, nullptr);
        auto* e = o->GetComponent<EnemyManager>();
        ASSERT_NE(e, nullptr) << "registered under its name";
        EXPECT_EQ(e->speed, 0) << "300 does not fit a byte: refused, not wrapped to 44";
        EXPECT_EQ(e->jump, 7);
        EXPECT_EQ(e->range, 25);
        EXPECT_TRUE(e->Started());
    }
    EXPECT_TRUE(engine::Log::Contains("speed"));
}
