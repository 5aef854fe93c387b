#include <gtest/gtest.h>

#include "BossTestScene.h"
#include "Scripts/ShockwaveRingDamage.h"
#include "engine/pool/ObjectPool.h"

using engine::Object;
using engine::ObjectPool;
using engine::Quaternion;
using engine::Vector3;

namespace {

const char* kRingJson = R"({"name": "Ring", "components": [{"type": "ShockwaveRingDamage", "targetMask": 256}]})";

// The bear stands with its capsule from y 0.01 to 2.01 (or floats higher);
// its controller is off so that a hit's recoil does not move it.
void LoadBear(PlayerTestScene& s, float bearY = 0.46f) {
    s.Load(PlayerTestScene::PlayerJson(bearY) + "," + PlayerTestScene::Ground() + "," + bosstest::CameraJson() + "," +
           mainroad::GameManagerJson());
    s.Player()->SetEnabled(false);
}

ShockwaveRingDamage* Spawn(const engine::TemplateRef& tpl, const Vector3& at) {
    Object* o = ObjectPool::SpawnAt(tpl, at, Quaternion::Identity());
    return o ? o->GetComponent<ShockwaveRingDamage>() : nullptr;
}

class RingTest : public ::testing::Test {
protected:
    void Load() { LoadBear(s); }
    ShockwaveRingDamage* Spawn(const Vector3& at) { return ::Spawn(tpl, at); }
    int Health() { return s.Player()->GetPlayerHP(); }

    PlayerTestScene s{0.02f};
    engine::TemplateRef tpl = bosstest::Tpl("Ring", kRingJson);
};

}  // namespace

TEST(Ring, RimHitsTheBearOnceWhereItPassesAndNotWhileTheBearIsAboveIt) {
    struct Case {
        const char* what;
        float distance;
        float bearY;
        int firstHitFrame;  // -1: never
    };
    // a = 5 + 6 t reaches 10 - 0.4 on the 39th frame of 0.02 s.
    const Case cases[] = {
        {"on the starting rim", 5, 0.46f, 1},
        {"10 units out", 10, 0.46f, 39},
        {"in the air over the rim", 5, 3, -1},
        {"inside the starting ring", 3, 0.46f, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PlayerTestScene s(0.02f);
        LoadBear(s, c.bearY);
        ShockwaveRingDamage* ring = Spawn(bosstest::Tpl("Ring", kRingJson), {c.distance, 0.5f, 0});
        ASSERT_NE(ring, nullptr);
        const int start = s.Player()->GetPlayerHP();
        int firstHit = -1;
        for (int frame = 1; frame <= 60; ++frame) {
            s.Frames(1);
            if (firstHit < 0 && s.Player()->GetPlayerHP() < start) firstHit = frame;
        }
        EXPECT_EQ(firstHit, c.firstHitFrame);
        // A bear that stands still is passed by the band faster than the cooldown.
        EXPECT_EQ(start - s.Player()->GetPlayerHP(), c.firstHitFrame < 0 ? 0 : 1);
    }
}

TEST_F(RingTest, ARingHurtsABearOnceInItsLifeAndTheRingGoesBackToThePoolRestoredOnReuse) {
    Load();
    ShockwaveRingDamage* ring = Spawn({5, 0.5f, 0});
    // A rim that stops growing keeps touching the bear: still one hit.
    ring->expandOverTime = false;
    const int start = Health();
    s.Frames(1);
    EXPECT_EQ(start - Health(), 1);
    s.Frames(40);
    EXPECT_EQ(start - Health(), 1);

    // 1.5 s of life, then back to the pool.
    Object* o = ring->GetObject();
    while (o->ActiveSelf()) s.Frames(1);
    EXPECT_NEAR(ring->Age(), 0, 1e-6f);
    EXPECT_EQ(ObjectPool::FreeCount(tpl), 1);
    // Handing it back again (the guardian's death does) is harmless.
    ObjectPool::Recycle(o);
    EXPECT_EQ(ObjectPool::FreeCount(tpl), 1);

    ShockwaveRingDamage* again = Spawn({0, 4, 0});
    EXPECT_EQ(again, ring);
    EXPECT_FLOAT_EQ(again->aX, 5);
    EXPECT_TRUE(again->expandOverTime);
    EXPECT_FLOAT_EQ(again->RingY(), 4);
}

TEST(Ring, WithTheRecoilOnABearOnTheFarSideIsThrownOutwardAndHurtOnce) {
    // The bear stands on the ring's -z side, where its rim grows toward it:
    // the recoil must not carry it along with the rim into hit after hit.
    for (float side : {-1.0f, 1.0f}) {
        SCOPED_TRACE(side);
        PlayerTestScene s(0.02f);
        s.Load(PlayerTestScene::PlayerJson() + "," + PlayerTestScene::Ground() + "," + bosstest::CameraJson() + "," +
               mainroad::GameManagerJson());
        PlayerController* bear = s.Player();
        const int start = bear->GetPlayerHP();
        ASSERT_GE(start, 2);
        Spawn(bosstest::Tpl("Ring", kRingJson), {0, 0.5f, -6 * side});
        const float z0 = bear->GetTransform().Position().z;
        s.Frames(100);  // the ring's whole life and more
        EXPECT_EQ(start - bear->GetPlayerHP(), 1);
        // Thrown away from the ring's centre.
        EXPECT_GT((bear->GetTransform().Position().z - z0) * side, 0.5f);
    }
}

TEST_F(RingTest, InitializeBecomesTheAuthoredStateThatEveryResetRestores) {
    Load();
    ShockwaveRingDamage* ring = Spawn({50, 0.5f, 0});
    ring->Initialize(2, 3, 0.5f, 1, false, 1, 0);
    ring->aX = 40;
    ring->ResetState();
    EXPECT_FLOAT_EQ(ring->aX, 2);
    EXPECT_FLOAT_EQ(ring->bZ, 3);
    EXPECT_FALSE(ring->expandOverTime);
    // Life 0: it never goes back by itself.
    s.Frames(200);
    EXPECT_TRUE(ring->GetObject()->ActiveSelf());
    EXPECT_FLOAT_EQ(ring->aX, 2);
}
