// One enemy of each family in a shipped level, beaten with the bear's own
// controls, and every enemy and boss template made and run in the bosses'
// test scene without a missing clip or object.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "FightBots.h"
#include "FightRun.h"
#include "Scripts/Enemy.h"
#include "Scripts/EnemyManager.h"
#include "Scripts/ReindeerController.h"
#include "engine/audio/Audio.h"
#include "engine/physics/Body.h"
#include "engine/physics/Collider.h"
#include "engine/pool/ObjectPool.h"
#include "engine/scene/Template.h"
#include "engine/ui/Graphics.h"

using engine::Object;
using engine::Vector3;
using fight::FlatDistance;

namespace {

constexpr const char* kScene = "test_bosses";

int CountNear(const std::string& name, const Vector3& at, float within) {
    int n = 0;
    engine::detail::ForEachObject([&](Object* o) {
        if (!o->IsDestroyed() && o->Name() == name && FlatDistance(o->GetTransform().Position(), at) < within) ++n;
    });
    return n;
}

struct Family {
    const char* what;
    int level;
    const char* name;
    Vector3 near;  // which of the level's copies
};

// The copy of a template standing nearest to a point.
Object* Nearest(const std::string& name, const Vector3& at) {
    Object* best = nullptr;
    engine::detail::ForEachObject([&](Object* o) {
        if (o->IsDestroyed() || o->Name() != name || !o->ActiveInHierarchy()) return;
        if (!best || FlatDistance(o->GetTransform().Position(), at) < FlatDistance(best->GetTransform().Position(), at))
            best = o;
    });
    return best;
}

// Level 3's first snow monster, the bear put down at `offset` from it.
struct SnowMonsterFight {
    fight::Run run{"level_3", 3, {{"intro_level_3", 1}, {"tutorial", 2}}};
    Object* monster = nullptr;
    EnemyManager* snow = nullptr;
    explicit SnowMonsterFight(const Vector3& offset) {
        if (!run.loaded || !(monster = Nearest("SnowMonster", {-40, 0, 60}))) return;
        snow = monster->GetComponent<EnemyManager>();
        const Vector3 start = monster->GetTransform().Position();
        run.StartAt({start.x + offset.x, 0.46f, start.z + offset.z});
    }
};

}  // namespace

TEST(EnemyFights, OneOfEachFamilyFallsToTheBearAndLeavesItsDeathEffect) {
    // Navigation-mesh, direct-movement and reindeer enemies die to the attack;
    // the stomp enemy to a landing on its head.
    for (Family f : {Family{"navigation mesh", 2, "EvilFennec", {-40, 0, 95}},
                     Family{"direct", 1, "BeeEnemies", {-30, 0, 125}}, Family{"reindeer", 3, "Reindeer", {60, 0, 120}},
                     Family{"stomp", 1, "StompEnemy", {25, 0, 130}}}) {
        SCOPED_TRACE(f.what);
        const std::string level = "level_" + std::to_string(f.level);
        fight::Run run(level, 3, {{"intro_level_" + std::to_string(f.level), 1}, {"tutorial", 2}});
        ASSERT_TRUE(run.loaded);
        Object* enemy = Nearest(f.name, f.near);
        ASSERT_NE(enemy, nullptr);
        engine::ObjectRef ref = enemy;
        Vector3 start = enemy->GetTransform().Position();
        run.StartAt({start.x, 0.46f, start.z + 14});
        run.Seconds(0.5f);
        const int healthBefore = run.Health();
        Vector3 last = start;
        if (std::string(f.name) == "StompEnemy") {
            // Waits for it to run in, jumps, and comes down on its head.
            run.GoTo({start.x, 0, start.z + 8}, 0.5f, 5);
            const double deadline = run.Seconds() + 60;
            while (run.Seconds() < deadline && ref && run.Health() > 0) {
                last = ref->GetTransform().Position();
                float d = FlatDistance(run.BearAt(), last);
                if (d > 9) run.Toward(last, 0.4f);
                else run.Stick({});
                if (d < 3.2f && run.Grounded()) run.Tap("Jump");
                run.Frame();
            }
        } else {
            fightbot::EnemyBot<fight::Run> bot(run, enemy);
            for (fightbot::Steps steps = bot.Fight(60); steps.Step();) run.Frame();
            last = bot.Last();
            EXPECT_TRUE(bot.Beaten());
        }
        EXPECT_FALSE(ref) << "still standing";
        EXPECT_EQ(CountNear("EnemyDeathFX", last, 3), 1);
        EXPECT_GT(run.Health(), 0);
        EXPECT_LE(run.Health(), healthBefore);
        EXPECT_EQ(fight::Missing(), "");
    }
}

// The bear and the stomp enemy run into each other: side by side it lives
// on; only a landing on its head kills it.
TEST(EnemyFights, TheStompEnemyMetSideOnLivesOn) {
    fight::Run run("level_1", 3, {{"intro_level_1", 1}, {"tutorial", 2}});
    ASSERT_TRUE(run.loaded);
    Object* enemy = Nearest("StompEnemy", {25, 0, 130});
    ASSERT_NE(enemy, nullptr);
    engine::ObjectRef ref = enemy;
    const Vector3 start = enemy->GetTransform().Position();
    run.StartAt({start.x, 0.46f, start.z + 6});
    float closest = 1e9f;
    for (int i = 0; i < 10 * 50 && ref && run.Health() > 0; ++i) {
        run.Toward(ref->GetTransform().Position(), 0.6f);
        run.Frame();
        if (ref) closest = std::min(closest, FlatDistance(ref->GetTransform().Position(), run.BearAt()));
    }
    EXPECT_LT(closest, 1.0f) << "they never met";
    EXPECT_TRUE(ref) << "killed by a touch on the side";
}

// The snow monster lunges at a bear that stands still by it: it comes down
// beside the bear, never on its head, and goes on seeing it.
TEST(EnemyFights, TheSnowMonstersLungeEndsBesideTheBear) {
    SnowMonsterFight f({0, 0, 2});
    ASSERT_NE(f.snow, nullptr);
    auto& run = f.run;
    Object* monster = f.monster;
    auto* snow = f.snow;
    int lunges = 0, onHead = 0;
    bool was = false;
    for (int i = 0; i < 20 * 50 && run.Health() > 0; ++i) {
        run.Frame();
        const bool attacking = snow->currentState == EnemyManager::EnemyState::Attacking;
        if (attacking && !was) ++lunges;
        was = attacking;
        const Vector3 m = monster->GetTransform().Position();
        if (m.y > run.BearAt().y + 0.5f && FlatDistance(m, run.BearAt()) < 1.1f) ++onHead;
        else onHead = 0;
        ASSERT_LT(onHead, 50) << "a second on the bear's head, " << i * 0.02f << " s in";
    }
    EXPECT_GE(lunges, 2) << "it lost sight of the bear";
}

// A bear coming up behind a snow monster, or from its side, is chased and
// lunged at: the monster turns to it as it closes in, and its first lunge
// carries it toward the bear and hurts it, never away.
TEST(EnemyFights, TheSnowMonsterTurnsToABearComingFromBehindAndLungesAtIt) {
    for (Vector3 from : {Vector3(0, 0, -9), Vector3(9, 0, 0)}) {
        SCOPED_TRACE(testing::Message() << "bear from " << from.x << ", " << from.z);
        SnowMonsterFight f(from);
        ASSERT_NE(f.snow, nullptr);
        auto& run = f.run;
        Object* monster = f.monster;
        auto* snow = f.snow;
        int frame = 0;
        while (frame < 10 * 50 && snow->currentState != EnemyManager::EnemyState::Attacking) run.Frame(), ++frame;
        ASSERT_EQ(snow->currentState, EnemyManager::EnemyState::Attacking) << "it never went for the bear";
        const Vector3 from0 = monster->GetTransform().Position();
        Vector3 toBear = run.BearAt() - from0;
        toBear.y = 0;
        const int health = run.Health();
        run.Seconds(0.8f);  // the wind-up and the leap
        Vector3 leap = monster->GetTransform().Position() - from0;
        leap.y = 0;
        EXPECT_GT(Vector3::Dot(leap, toBear.Normalized()), 0.5f) << "it did not leap toward the bear";
        run.Seconds(0.4f);
        EXPECT_LT(run.Health(), health) << "its lunge missed a bear standing still";
    }
}

// The bear stands by an enemy and lets it win: behind the game-over panel
// the enemy leaves the bear where it fell and gives up the chase.
TEST(EnemyFights, AnEnemyLeavesADefeatedBearAlone) {
    for (Family f : {Family{"navigation mesh", 2, "EvilFennec", {-40, 0, 95}},
                     Family{"direct", 1, "BeeEnemies", {-30, 0, 125}}}) {
        SCOPED_TRACE(f.what);
        fight::Run run("level_" + std::to_string(f.level), 3,
                       {{"intro_level_" + std::to_string(f.level), 1}, {"tutorial", 2}});
        ASSERT_TRUE(run.loaded);
        Object* enemy = Nearest(f.name, f.near);
        ASSERT_NE(enemy, nullptr);
        const Vector3 start = enemy->GetTransform().Position();
        run.StartAt({start.x, 0.46f, start.z + 4});
        for (int i = 0; i < 60 * 50 && run.Health() > 0; ++i) run.Frame();
        ASSERT_EQ(run.Health(), 0) << "the enemy never won";
        run.Seconds(1);
        const Vector3 fell = run.BearAt();
        float farthest = 0, closest = 1e9f;
        for (int i = 0; i < 10 * 50; ++i) {
            run.Frame();
            farthest = std::max(farthest, FlatDistance(run.BearAt(), fell));
            if (i > 4 * 50) closest = std::min(closest, FlatDistance(enemy->GetTransform().Position(), fell));
        }
        EXPECT_LT(farthest, 0.3f) << "shoved about";
        auto* manager = enemy->GetComponent<EnemyManager>();
        auto* direct = enemy->GetComponent<Enemy>();
        if (manager) {
            EXPECT_NE(manager->currentState, EnemyManager::EnemyState::Chasing);
        }
        if (direct) {
            EXPECT_FALSE(direct->IsActive());
        }
        EXPECT_GT(closest, 0.5f);
    }
}

TEST(EnemyFights, EveryEnemyAndBossTemplateIsMadeAndRunsWithoutAMissingClipOrObject) {
    fight::Run run(kScene, 1);
    ASSERT_TRUE(run.loaded);
    // The scene itself, a minute of it with nobody near.
    run.StartAt({0, 0.46f, 0});
    run.Seconds(60);
    // Each template once more, on the yard's navigation mesh, with its sounds
    // played; the ring as the guardian makes it, from the pool.
    const char* names[] = {"EvilFennec", "EvilPenguin", "EvilTurtle", "DarkRabbit", "SandBearMonster",
                           "CrocodileMonster", "BeeEnemies", "SnowMonster", "StompEnemy", "Reindeer",
                           "EnemyDeathSound", "EnemyAttackSound", "EnemyDeathFX", "RockBurst", "FallingRock",
                           "ShockwaveRing", "YetiSnowball", "YetiShockwave", "TurtleKey"};
    float x = -40;
    for (const char* name : names) {
        SCOPED_TRACE(name);
        engine::TemplateRef tpl = engine::Template::Load(name);
        ASSERT_TRUE(tpl);
        Object* copy = std::string(name) == "ShockwaveRing"
                           ? engine::ObjectPool::SpawnAt(tpl, {x, 0.5f, -38}, engine::Quaternion::Identity())
                           : Object::Instantiate(tpl, {x, 0, -38}, engine::Quaternion::Identity());
        ASSERT_NE(copy, nullptr);
        for (auto* source : copy->GetComponentsInChildren<engine::AudioSource>()) source->Play();
        x += 4;
    }
    run.Seconds(5);
    EXPECT_EQ(fight::Missing(), "");
}

TEST(EnemyFights, AReindeerThatLosesTheBearShowsTheCompanionsHintOnceInTheLevelsLanguage) {
    fight::Run run("level_3", 3, {{"intro_level_3", 1}, {"tutorial", 2}});
    ASSERT_TRUE(run.loaded);
    Object* deer = Nearest("Reindeer", {60, 0, 120});
    ASSERT_NE(deer, nullptr);
    auto* reindeer = deer->GetComponent<ReindeerController>();
    const Vector3 home = deer->GetTransform().Position();
    run.StartAt({home.x, 0.46f, home.z - 16});
    run.Seconds(0.5f);
    auto text = [](const char* path) {
        Object* o = Object::Find(path);
        auto* t = o ? o->GetComponent<engine::Text>() : nullptr;
        return t ? t->text : std::string("(none)");
    };
    std::string speaker, caption;
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        // Close enough to be sensed, then away beyond its sight.
        for (int i = 0; i < 500 && FlatDistance(run.BearAt(), deer->GetTransform().Position()) > 4; ++i) {
            run.Toward(deer->GetTransform().Position());
            run.Frame();
        }
        run.Stick({});
        run.Seconds(0.3f);
        EXPECT_EQ(reindeer->State(), ReindeerController::DeerState::Chase);
        for (int i = 0; i < 300; ++i) {
            run.Toward({home.x, 0, home.z - 40});
            run.Frame();
            if (CinematicManager::Running()) {
                speaker = text("GameManager/Canvas/Cinematic/Character/Text");
                caption = text("GameManager/Canvas/Cinematic/Text Background/Text");
            }
        }
        run.Stick({});
        EXPECT_NE(reindeer->State(), ReindeerController::DeerState::Chase);
        run.Seconds(2);
    }
    EXPECT_EQ(speaker, "Dorizi");
    EXPECT_EQ(caption, "The reindeer gave up the chase. Come back and strike it three times!");
    EXPECT_EQ(run.cinematicsStarted, 1) << "the hint plays the first time only";
}
