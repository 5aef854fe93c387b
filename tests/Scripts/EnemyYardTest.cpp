// One enemy of each family in the shipped test scene, beaten with the
// bear's own controls, and every enemy and boss template made and run
// without a complaint.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "FightRun.h"
#include "Scripts/Enemy.h"
#include "Scripts/EnemyManager.h"
#include "Scripts/ReindeerController.h"
#include "engine/audio/Audio.h"
#include "engine/physics/Body.h"
#include "engine/physics/Collider.h"
#include "engine/pool/ObjectPool.h"
#include "engine/scene/Template.h"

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

// Lets the enemy come, then strikes as it closes in: the volume comes out a
// fifth of a second after the tap, so the tap goes out that much early.
// True when its object was removed; `last` is where it was seen last.
bool BeatWithAttacks(fight::Run& run, Object* enemy, Vector3& last) {
    engine::ObjectRef ref = enemy;
    float previous = FlatDistance(run.BearAt(), enemy->GetTransform().Position());
    const double deadline = run.Seconds() + 60;
    while (run.Seconds() < deadline && ref && run.Health() > 0) {
        last = ref->GetTransform().Position();
        float d = FlatDistance(run.BearAt(), last);
        float closing = (previous - d) / 0.02f;
        previous = d;
        if (d > 4)
            run.Toward(last);
        else if (closing < 1)
            run.Toward(last, 0.3f);
        else
            run.Stick({});
        PlayerController* bear = run.Player();
        if (d - std::max(closing, 0.0f) * 0.22f < 1.5f && bear->canAttack && !bear->isAttacking) run.Tap("Attack");
        run.Frame();
    }
    run.Stick({});
    return !ref;
}

struct Family {
    const char* what;
    const char* name;
};

}  // namespace

TEST(EnemyYard, OneOfEachFamilyFallsToTheBearAndLeavesItsDeathEffect) {
    // Navigation-mesh, direct-movement and reindeer enemies die to the attack;
    // the stomp enemy to a landing on its head.
    for (Family f : {Family{"navigation mesh", "EvilFennec"}, Family{"direct", "BeeEnemies"},
                     Family{"reindeer", "Reindeer"}, Family{"stomp", "StompEnemy"}}) {
        SCOPED_TRACE(f.what);
        fight::Run run(kScene, 3);
        ASSERT_TRUE(run.loaded);
        Object* enemy = Object::Find(f.name);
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
            EXPECT_TRUE(BeatWithAttacks(run, enemy, last));
        }
        EXPECT_FALSE(ref) << "still standing";
        EXPECT_EQ(CountNear("EnemyDeathFX", last, 3), 1);
        EXPECT_GT(run.Health(), 0);
        EXPECT_LE(run.Health(), healthBefore);
        EXPECT_EQ(fight::Missing(), "");
    }
}

TEST(EnemyYard, EveryEnemyAndBossTemplateIsMadeAndRunsWithoutAMissingClipOrObject) {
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
