/*
 * Runs a stomping enemy or a reindeer in a small scene built from JSON and checks how it reacts
 * when the bear comes near, leaves or stomps it, or when a water volume touches it. The spawn
 * helpers write the bear and one enemy into the scene, load it and hand back the enemy's
 * component. A test then moves the bear or triggers a hit, steps frames so that the enemy can
 * react, and reads its state, animator flags, sounds or log lines. The frame counts fit a step of
 * 0.02 s, so 50 frames make one second of game time.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "EnemyTestScene.h"
#include "MainRoadScene.h"
#include "Scripts/CinematicManager.h"
#include "Scripts/Enemy.h"
#include "Scripts/EvilReindeerAnimation.h"
#include "Scripts/ReindeerController.h"
#include "engine/anim/Animator.h"
#include "engine/time/Time.h"

using engine::Object;
using engine::Vector3;
using DeerState = ReindeerController::DeerState;

namespace {

// The three text arguments differ in their commas: `fields` comes without a leading one, which is
// added here, while `body` and `more` must bring their own. With `"speed": 0` the component reads
// `{"type": "Enemy", "speed": 0}`; with empty fields it is just `{"type": "Enemy"}`.
Enemy* SpawnEnemy(EnemyTestScene& s, const Vector3& at, const Vector3& bear, const std::string& fields,
                  const std::string& body = "", const std::string& more = "") {
    std::string f = fields.empty() ? "" : ", " + fields;
    s.LoadScene(EnemyTestScene::Bear(bear) + "," +
                    EnemyTestScene::EnemyObject("Enemy", at, R"({"type": "Enemy")" + f + "}", "", body) + more,
                false);
    return Object::Find("Enemy")->GetComponent<Enemy>();
}

// The deer stands at the origin, so the bear's position is also its offset from the deer. `fields`
// must hold at least one entry, because the text before it already ends in a comma.
ReindeerController* SpawnDeer(EnemyTestScene& s, const Vector3& bear, const std::string& fields,
                              const std::string& more = "") {
    s.LoadScene(EnemyTestScene::Bear(bear) + "," +
                    EnemyTestScene::EnemyObject("Deer", {},
                                                R"({"type": "ReindeerController", "playerLayer": 256, )" + fields + "}",
                                                EnemyTestScene::Agent(2)) +
                    more,
                true);
    return Object::Find("Deer")->GetComponent<ReindeerController>();
}

// The animator sits on the enemy's first child, not on the enemy itself, so the enemy must have
// that child.
bool AnimBool(Object* enemy, const char* name) { return enemy->Child(0)->GetComponent<engine::Animator>()->GetBool(name); }

}  // namespace

TEST(StompEnemy, WakesWithinItsSquaredRangeUnlessTheBearIsTooFarBelow) {
    EnemyTestScene s;
    // Zero speed and the frozen height keep the enemy at the origin. Otherwise it would chase or
    // fall between cases and the distances would no longer be those in the table.
    Enemy* e = SpawnEnemy(s, {0, 0, 0}, {50, 0, 0}, R"("speed": 0)", R"(, "freezePositionY": true)");
    struct Case {
        Vector3 bear;
        bool active;
        const char* why;
    } cases[] = {{{19.5f, 0, 0}, true, "within the default range 20"},
                 {{20.5f, 0, 0}, false, "beyond it"},
                 {{0, -11.5f, 0}, true, "within 2 + jump below"},
                 {{0, -12.5f, 0}, false, "more than 2 + jump below"}};
    for (const Case& c : cases) {
        EnemyTestScene::PutBear(c.bear);
        s.Frames(1);
        EXPECT_EQ(e->IsActive(), c.active) << c.why;
        EXPECT_EQ(AnimBool(e->GetObject(), "active"), c.active) << c.why;
    }
}

// Near the ground the hop sets the speed to 10 afresh each frame instead of adding to it, and
// gravity takes nothing off in that frame. At height 20 the ray of length 1 finds no ground, so
// every listed kind gains -0.5 a frame, which is 25 units/s² at 0.02 s.
TEST(StompEnemy, JumpingKindHopsOnEveryGroundedFrameAndAllFallByGravityInTheAir) {
    struct Case {
        int type;
        float height;
        float expected[3];  // vertical speed after each of three frames
    } cases[] = {{1, 0.3f, {10, 10, 10}}, {0, 0.3f, {0, 0, 0}}, {2, 0.3f, {0, 0, 0}},
                 {1, 20, {-0.5f, -1, -1.5f}}, {0, 20, {-0.5f, -1, -1.5f}}};
    for (const Case& c : cases) {
        SCOPED_TRACE("type " + std::to_string(c.type) + " at " + std::to_string(c.height));
        EnemyTestScene s;
        // Held at its height so that the ground ray answers the same each frame.
        Enemy* e = SpawnEnemy(s, {0, c.height, 0}, {50, 0, 0},
                              R"("groundCheckLayers": 1, "groundCheckDistance": 1, "movementType": )" + std::to_string(c.type),
                              R"(, "freezePositionY": true)", "," + EnemyTestScene::Ground());
        // The bear starts 50 away, beyond the default range, and comes near only now, level with
        // the enemy. The first counted frame therefore has to start from zero speed.
        EnemyTestScene::PutBear({0, c.height, 5});
        for (float expected : c.expected) {
            s.Frames(1);
            EXPECT_NEAR(e->VerticalSpeed(), expected, 1e-4f);
        }
    }
}

// The bear stays 50 away throughout, so the enemy dies even though it was never woken. Water also
// logs "object_hit", which a stomp does not.
TEST(StompEnemy, DiesToWaterAndStompButNotToTheAttackVolume) {
    for (const char* how : {"PlayerAttack", "Swim", "stomp"}) {
        SCOPED_TRACE(how);
        EnemyTestScene s;
        Enemy* e = SpawnEnemy(s, {0, 0, 0}, {50, 0, 0}, R"("deathAnimationTime": 0.5)");
        // Set before the hit, since the sound is expected within the first frame after it.
        e->deathSound = EnemyTestScene::Copy("death sound");
        Object* self = e->GetObject();
        engine::Log::ClearLines();
        if (std::string(how) == "stomp")
            e->HitByPlayer();
        else
            EnemyTestScene::Volume(how, {0, 0, 0});
        s.Frames(1);
        bool dies = std::string(how) != "PlayerAttack";
        EXPECT_EQ(e->IsDead(), dies);
        EXPECT_EQ(engine::Log::Contains("object_hit"), std::string(how) == "Swim");
        if (!dies) continue;
        EXPECT_TRUE(AnimBool(self, "dead"));
        EXPECT_EQ(EnemyTestScene::CountNamed("death sound"), 1);
        EXPECT_TRUE(Vector3::Approximately(self->GetComponent<engine::Body>()->Velocity(), {0, -20, 0}, 1e-3f));
        // Together with the frame above this makes 24 frames, or 0.48 s, just short of the 0.5 s
        // death time. Three more make 0.54 s, just past it. From then on `self` may no longer be
        // used, so the last check looks the enemy up by name.
        s.Frames(23);
        EXPECT_FALSE(self->IsDestroyed());
        s.Frames(3);
        EXPECT_EQ(Object::Find("Enemy"), nullptr) << "removed after deathAnimationTime";
    }
}

TEST(StompEnemy, ReenteringTheRangeStartsTheAttackSoundAtOnceAgain) {
    EnemyTestScene s;
    Enemy* e = SpawnEnemy(s, {0, 0, 0}, {50, 0, 0}, R"("speed": 0)", R"(, "freezePositionY": true)");
    e->attackSound = EnemyTestScene::Copy("growl");
    EnemyTestScene::PutBear({5, 0, 0});
    s.Frames(1);
    EXPECT_EQ(EnemyTestScene::CountNamed("growl"), 1);
    s.Frames(10);
    EXPECT_EQ(EnemyTestScene::CountNamed("growl"), 1) << "the next one comes 2 to 5 s later";
    // One frame with the bear away is enough to reset the wait: the second growl comes on
    // re-entry, long before the usual gap of at least 2 s is over.
    EnemyTestScene::PutBear({50, 0, 0});
    s.Frames(1);
    EnemyTestScene::PutBear({5, 0, 0});
    s.Frames(1);
    EXPECT_EQ(EnemyTestScene::CountNamed("growl"), 2);
    s.Frames(60 * 5);
    EnemyTestScene::PutBear({50, 0, 0});
    s.Frames(1);
    // The gaps between growls vary, so the number heard so far is not fixed and has to be read
    // here. The wait that follows, 360 frames or about 7 s, is longer than the longest gap of 5 s,
    // so a timer still running would show.
    int heard = EnemyTestScene::CountNamed("growl");
    s.Frames(60 * 6);
    EXPECT_EQ(EnemyTestScene::CountNamed("growl"), heard) << "stopped when the bear left";
}

// With 3 health two stomps leave the deer alive and the water is the third hit. With 0 health the
// loop makes no stomps and the first hit, which finds nothing left to take, still kills. The
// stomps come with no frame between them, so each must count at once.
TEST(Reindeer, DiesOnTheHitThatTakesItsHealthToZeroAndWaterCountsAsAHit) {
    struct Case {
        int hp;
        int hitsToDie;
    } cases[] = {{3, 3}, {1, 1}, {0, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE("HP " + std::to_string(c.hp));
        EnemyTestScene s;
        ReindeerController* d = SpawnDeer(s, {30, 0, 30}, R"("HP": )" + std::to_string(c.hp));
        for (int hit = 1; hit < c.hitsToDie; ++hit) {
            d->HitByPlayer();
            EXPECT_FALSE(d->IsDead()) << "hit " << hit;
        }
        // Held as a Ref because the deer may be destroyed during the next frame; the raw pointer
        // `d` must not be used after it.
        engine::Ref<ReindeerController> deer = d;
        EnemyTestScene::Volume("Swim", d->GetTransform().Position());
        s.Frames(1);
        // Dead and switched off, or already removed: this deer's death
        // animation takes no time, so "Dispawn" runs in the same frame.
        if (deer) {
            EXPECT_TRUE(deer->IsDead());
            EXPECT_FALSE(deer->Enabled());
        } else {
            EXPECT_EQ(Object::Find("Deer"), nullptr);
        }
    }
}

// The far bear is the control: it shows that the timeout really fires on that frame, so the Chase
// with the bear 4 units away means that detection overrode it. No frames are stepped here, as
// loading the scene has already run the deer's first update.
TEST(Reindeer, DetectionWinsOverARoamTimeoutOnTheSameFrame) {
    for (bool near : {true, false}) {
        EnemyTestScene s;
        // A timeout on the very first Idle frame.
        ReindeerController* d = SpawnDeer(s, near ? Vector3(4, 0, 0) : Vector3(30, 0, 30), R"("roamDelay": 0.01)");
        EXPECT_EQ(d->State(), near ? DeerState::Chase : DeerState::Roaming);
    }
}

// Even with roaming off the state moves on to Roaming after 0.1 s; only the walking is left out.
// State alone therefore does not tell whether the deer moves.
TEST(Reindeer, WithoutRoamingItStaysPutUntilItChases) {
    EnemyTestScene s;
    ReindeerController* d = SpawnDeer(s, {30, 0, 30}, R"("roamDelay": 0.1, "canRoaming": false, "runSpeed": 4)");
    Vector3 start = d->GetTransform().Position();
    s.Frames(150);
    EXPECT_EQ(d->State(), DeerState::Roaming);
    EXPECT_LT(Vector3::Distance(d->GetTransform().Position(), start), 0.05f);
    EnemyTestScene::PutBear({6, 0, 0});
    // Half a second at speed 4 covers at most 2 units. Asking for more than 0.5 leaves room for
    // the deer to turn and speed up.
    s.Frames(25);
    EXPECT_EQ(d->State(), DeerState::Chase);
    EXPECT_GT(d->GetTransform().Position().x, start.x + 0.5f);
}

// A roam delay of 1000 s keeps the deer from wandering off, so that losing the bear leaves it in
// Idle. Each loss needs a chase first, hence the ASSERT on Chase in the loop.
TEST(Reindeer, ShowsItsHintShotOnlyTheFirstTimeItLosesTheBear) {
    for (bool helper : {true, false}) {
        SCOPED_TRACE(helper ? "with helper" : "without");
        EnemyTestScene s;
        ReindeerController* d =
            SpawnDeer(s, {30, 0, 30},
                      std::string(R"("roamDelay": 1000, "text": "hint_deer", "hasHelper": )") + (helper ? "true" : "false"),
                      "," + PlayerTestScene::Camera() + "," + mainroad::GameManagerJson());
        CinematicManager* shots = CinematicManager::instance.Get();
        ASSERT_NE(shots, nullptr);
        for (int loss = 0; loss < 2; ++loss) {
            EnemyTestScene::PutBear({5, 0, 0});
            s.Frames(2);
            ASSERT_EQ(d->State(), DeerState::Chase);
            EnemyTestScene::PutBear({30, 0, 30});
            s.Frames(1);
            EXPECT_EQ(d->State(), DeerState::Idle);
            EXPECT_EQ(shots->isRunning, helper && loss == 0) << "loss " << loss;
            // 110 frames are 2.2 s, so the first shot is over before the bear returns and cannot
            // be mistaken for a second one.
            s.Frames(110);
            EXPECT_FALSE(shots->isRunning) << "a 2 s shot";
        }
    }
}

// The calls build on each other: Roaming must clear the "angry" that InitDetech set, and Idle the
// "walk" that Roaming set. The last two steps are checked by their log lines, so the log is
// emptied just before them.
TEST(EvilReindeerAnimation, MapsStepsOntoMoodFlagsAndReportsTheStepsWithoutAnimation) {
    EnemyTestScene s;
    s.LoadScene(R"({"name": "Deer", "components": [{"type": "Animator"}, {"type": "EvilReindeerAnimation"}]})", false);
    Object* deer = Object::Find("Deer");
    auto* a = deer->GetComponent<engine::Animator>();
    auto* mood = deer->GetComponent<EvilReindeerAnimation>();
    mood->InitDetech();
    EXPECT_TRUE(a->GetBool("angry"));
    mood->Roaming();
    EXPECT_TRUE(a->GetBool("walk"));
    EXPECT_FALSE(a->GetBool("angry"));
    mood->Idle();
    EXPECT_FALSE(a->GetBool("walk"));
    engine::Log::ClearLines();
    mood->ChasingPlayer();
    mood->DeathEnemies();
    EXPECT_TRUE(engine::Log::Contains("ChasingPlayer"));
    EXPECT_TRUE(engine::Log::Contains("DeathEnemies"));
}
