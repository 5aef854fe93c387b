// The three boss fights of the shipped arenas, played to the end with the
// bear's own controls in the scene that holds them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FightRun.h"
#include "Scripts/Collectible.h"
#include "Scripts/GameManager.h"
#include "Scripts/GuardianBoss.h"
#include "engine/anim/Animator.h"
#include "engine/pool/ObjectPool.h"

using engine::Object;
using engine::Vector3;
using fight::FlatDistance;

namespace {

constexpr const char* kScene = "test_bosses";

Object* Arena(const char* name) { return Object::Find(name); }

Vector3 At(const char* path) {
    Object* o = Object::Find(path);
    return o ? o->GetTransform().Position() : Vector3();
}

// In through the arena's open -z side until the boss's entry volume takes
// the bear.
template <class F>
bool WalkIn(fight::Run& run, Object* arena, F entered) {
    Vector3 origin = arena->GetTransform().Position();
    run.StartAt(origin + Vector3{0, 0.46f, -25});
    for (int i = 0; i < 400 && !entered(); ++i) {
        run.Toward(origin + Vector3{0, 0, 10});
        run.Frame();
    }
    run.Stick({});
    return entered();
}

// Behind `thing` as seen from `from`, facing it, then one tap of attack.
void StrikeToward(fight::Run& run, const Vector3& thing, const Vector3& from, float reach = 1.3f) {
    Vector3 away = fight::Flat(thing - from);
    away = away.SqrMagnitude() > 1e-6f ? away.Normalized() : Vector3{0, 0, 1};
    run.GoTo(thing + away * reach, 0.4f, 6);
    for (int i = 0; i < 6; ++i) {
        run.Toward(thing, 0.3f);
        run.Frame();
    }
    run.Stick({});
    run.Tap("Attack");
    run.Seconds(0.7f);
}

}  // namespace

TEST(GuardianArena, TheBlockKnockedIntoTheGuardianBeatsItAndItsBridgeLeadsToTheKey) {
    fight::Run run(kScene);
    ASSERT_TRUE(run.loaded);
    Object* arena = Arena("GuardianArena");
    ASSERT_NE(arena, nullptr);
    Object* guardianObject = arena->FindChild("Guardian");
    auto* guardian = guardianObject->GetComponent<GuardianBoss>();
    Object* bossModel = arena->FindChild("Guardian/Model/Boss");
    Object* tomb = arena->FindChild("Tomb");
    Object* bridge = arena->FindChild("Bridge");
    const Vector3 origin = arena->GetTransform().Position();

    // Asleep: a tomb, no fighter.
    EXPECT_TRUE(tomb->ActiveSelf());
    EXPECT_FALSE(bossModel->ActiveSelf());
    ASSERT_TRUE(WalkIn(run, arena, [&] { return guardian->InIntro(); }));

    // The intro: the tomb gives way, the bear lands on the arena's spot.
    EXPECT_FALSE(tomb->ActiveSelf());
    EXPECT_TRUE(bossModel->ActiveSelf());
    EXPECT_TRUE(arena->FindChild("Title")->ActiveSelf());
    EXPECT_LT(FlatDistance(run.BearAt(), origin + Vector3{0, 0, 12}), 0.5f);
    EXPECT_FALSE(guardian->activated);
    for (int i = 0; i < 400 && !guardian->activated; ++i) run.Frame();
    ASSERT_TRUE(guardian->activated) << "the intro never ended";
    EXPECT_EQ(run.cinematicsStarted, 1);

    // The fight: knock the block into the guardian.
    const int healthAtStart = run.Health();
    for (int tries = 0; tries < 12 && guardian->Health() > 0; ++tries)
        StrikeToward(run, At("GuardianArena/block"), guardianObject->GetTransform().Position());
    ASSERT_LE(guardian->Health(), 0) << "the block never reached the guardian";
    EXPECT_FALSE(guardian->activated);
    EXPECT_FALSE(bossModel->ActiveSelf());
    EXPECT_TRUE(bridge->ActiveSelf());
    EXPECT_GT(run.Health(), 0);
    EXPECT_LE(run.Health(), healthAtStart);
    run.Seconds(3);
    EXPECT_EQ(run.cinematicsStarted, 2) << "intro and death, once each";

    // Up the bridge's steps to the key on its plinth.
    for (int step = 1; step <= 4; ++step) {
        Vector3 top = At(("GuardianArena/Bridge/Step " + std::to_string(step)).c_str());
        ASSERT_TRUE(run.GoTo(top - Vector3{0, 0, 1.6f}, 0.4f, 8)) << "step " << step;
        run.Tap("Jump");
        for (int i = 0; i < 40; ++i) {
            run.Toward(top + Vector3{0, 0, 0.2f}, 0.6f);
            run.Frame();
        }
        run.Stick({});
        run.Seconds(0.4f);
    }
    Vector3 key = At("GuardianArena/Key Plinth/Key");
    run.Tap("Jump");
    for (int i = 0; i < 60 && !run.Player()->gotKey; ++i) {
        run.Toward(key, 0.6f);
        run.Frame();
    }
    run.Stick({});
    run.Seconds(1);
    EXPECT_TRUE(run.Player()->gotKey);
    EXPECT_EQ(run.Player()->IDKey, 8);
}
