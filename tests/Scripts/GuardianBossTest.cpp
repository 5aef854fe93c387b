#include <gtest/gtest.h>

#include <cmath>

#include "BossTestScene.h"
#include "Scripts/GuardianBoss.h"
#include "engine/anim/Animator.h"
#include "engine/anim/LegacyAnimation.h"
#include "engine/physics/Body.h"
#include "engine/physics/Collider.h"
#include "engine/pool/ObjectPool.h"
#include "engine/render/Effects.h"

using engine::Object;
using engine::Vector3;
using Mode = CameraController::CameraMode;

namespace {

constexpr Vector3 kDrop{-150, -79, -230};

const char* kRing = R"({"name": "Ring", "components": [{"type": "ShockwaveRingDamage", "targetMask": 256}]})";

std::string GuardianJson(float meleeRange, float speed) {
    return R"({"name": "Guardian", "position": [-150, -79, -220], "components": [
        {"type": "Body", "useGravity": false, "freezeRotationX": true, "freezeRotationY": true, "freezeRotationZ": true},
        {"type": "CapsuleCollider", "center": [0, 1.5, 0], "radius": 1, "height": 3},
        {"type": "GuardianBoss", "meleeRange": )" +
           std::to_string(meleeRange) + R"(, "delayAttack": 0.5, "speed": )" + std::to_string(speed) + R"(,
         "boss": "Guardian/Boss", "tomb": "Guardian/Tomb", "particleSpawnBoss": "Guardian/Burst",
         "bossText": "Guardian/Title", "spawnShockwavePos": "Guardian/RingSpot", "brigde": "Bridge"}],
      "children": [
        {"name": "Model", "components": [{"type": "Animator"}]},
        {"name": "Enable Trigger", "components": [{"type": "BoxCollider", "isTrigger": true, "size": [4, 4, 4]}]},
        {"name": "Boss", "active": false},
        {"name": "Tomb"},
        {"name": "Burst", "active": false, "components": [{"type": "ParticleSystem", "playOnCreate": false}]},
        {"name": "Title", "active": false, "components": [{"type": "LegacyAnimation", "clips": [{"name": "title", "length": 5}], "defaultClip": "title"}]},
        {"name": "RingSpot", "position": [0, 0.5, 3]}]},
      {"name": "Bridge", "active": false})";
}

// Frames of 0.125 s: the attack countdown of 0.5 s lands exactly on frames.
class GuardianFight : public ::testing::Test {
protected:
    void Load(float meleeRange = 2, float speed = 10) {
        s.Load(bosstest::Scene(GuardianJson(meleeRange, speed)));
        guardian = Object::Find("Guardian");
        boss = guardian->GetComponent<GuardianBoss>();
        boss->startCinematics = {bosstest::Shot(0.5f)};
        boss->deathCinematic = {bosstest::Shot(5)};
        boss->shockWave = ring;
        anim = guardian->Child(0)->GetComponent<engine::Animator>();
    }
    // The bear walks into the arena volume and the physics reports it.
    // The bear's controller is off so that nothing but the boss moves it.
    void Enter(const Vector3& offset = {}) {
        bosstest::HoldBear(s);
        Object::Find("Player")->GetTransform().SetPosition(Vector3{-150, -79, -220} + offset);
        s.Frames(1);
    }
    // Runs frames until the intro queue has ended and the fight started;
    // then pins the bear at `bearAt` so the distance is known.
    void StartFight(const Vector3& bearAt) {
        Enter();
        for (int i = 0; i < 40 && !boss->activated; ++i) s.Frames(1);
        ASSERT_TRUE(boss->activated);
        s.Player()->StopVelocity();
        Object::Find("Player")->GetTransform().SetPosition(bearAt);
    }
    engine::Body* Body() { return guardian->GetComponent<engine::Body>(); }

    PlayerTestScene s{0.125f};
    engine::TemplateRef ring = bosstest::Tpl("Ring", kRing);
    Object* guardian = nullptr;
    GuardianBoss* boss = nullptr;
    engine::Animator* anim = nullptr;
};

}  // namespace

TEST_F(GuardianFight, ArenaEntryWakesTheBossThrowsTheBearAndTheFightWaitsForTheIntro) {
    Load();
    auto* capsule = guardian->GetComponent<engine::CapsuleCollider>();
    EXPECT_FALSE(capsule->Enabled()) << "the tomb's capsule is off until the fight";
    Enter({1, 0.5f, 1});

    EXPECT_TRUE(boss->InIntro());
    EXPECT_FALSE(guardian->FindChild("Tomb")->ActiveSelf());
    EXPECT_TRUE(guardian->FindChild("Boss")->ActiveSelf());
    EXPECT_FALSE(guardian->FindChild("Enable Trigger")->ActiveSelf());
    EXPECT_TRUE(anim->GetBool("activated"));
    EXPECT_TRUE(guardian->FindChild("Burst")->GetComponent<engine::ParticleSystem>()->IsPlaying());
    EXPECT_TRUE(guardian->FindChild("Title")->GetComponent<engine::LegacyAnimation>()->IsPlaying());
    EXPECT_TRUE(bosstest::CinematicRunning());
    // Thrown away from the guardian along the flat unit offset; height ignored.
    const float h = 10 / std::sqrt(2.0f);
    EXPECT_NEAR(s.Player()->dashDirection.x, h, 1e-4f);
    EXPECT_FLOAT_EQ(s.Player()->dashDirection.y, 10);
    EXPECT_NEAR(s.Player()->dashDirection.z, h, 1e-4f);
    EXPECT_EQ(Object::Find("Player")->GetTransform().Position(), kDrop);
    EXPECT_NEAR(Object::Find("Player")->GetTransform().EulerAngles().y, 180, 0.5f);

    // Frozen through the whole intro.
    Vector3 before = guardian->GetTransform().Position();
    while (bosstest::CinematicRunning()) {
        EXPECT_FALSE(boss->activated);
        EXPECT_FALSE(capsule->Enabled());
        s.Frames(1);
    }
    EXPECT_EQ(guardian->GetTransform().Position(), before);
    // The queue ends after the frame updates of its last frame, so the fight
    // starts on the next one: the first on which no cinematic runs.
    EXPECT_FALSE(boss->activated);
    s.Frames(1);
    EXPECT_TRUE(boss->activated);
    EXPECT_FALSE(boss->InIntro());
    EXPECT_TRUE(capsule->Enabled());
    EXPECT_EQ(bosstest::Cam()->mode, Mode::Focus);
    EXPECT_EQ(bosstest::Cam()->focusTarget.Get(), guardian);

    // Walking in again after that changes nothing.
    boss->OnTriggerEnter(*bosstest::BearCollider());
    EXPECT_FALSE(bosstest::CinematicRunning());
    EXPECT_FALSE(boss->InIntro());
}

TEST_F(GuardianFight, CreepsAtAFifthOfAUnitPerSecondAndStandsStillWhileAttacking) {
    Load();
    StartFight({-150, -79, -240});
    s.Frames(1);
    ASSERT_TRUE(boss->CanAttack());
    // speed 10 × step 0.02, toward the bear along -z.
    EXPECT_NEAR(Body()->Velocity().Magnitude(), 0.2f, 1e-4f);
    EXPECT_LT(Body()->Velocity().z, 0);

    while (boss->CanAttack()) s.Frames(1);
    s.Frames(1);
    EXPECT_EQ(Body()->Velocity(), Vector3());
}

TEST_F(GuardianFight, FirstAttackComesDelayAttackAfterTheIntroAndTheBearAtExactlyMeleeRangeIsStruck) {
    Load(10, 0);
    Enter();
    while (!boss->activated) s.Frames(1);
    // Exactly meleeRange from the guardian.
    Object::Find("Player")->GetTransform().SetPosition(kDrop);

    // The fight's first frame counted 0.125 of the 0.5 s already.
    s.Frames(2);
    EXPECT_TRUE(boss->CanAttack());
    EXPECT_FLOAT_EQ(boss->TimeToAttack(), 0.125f);
    s.Frames(1);
    EXPECT_TRUE(boss->CanAttack()) << "at 0 the attack waits for the next frame";
    s.Frames(1);
    EXPECT_FALSE(boss->CanAttack());
    EXPECT_TRUE(bosstest::Logged("Melee Attack"));
    EXPECT_EQ(anim->GetInt("attack"), 2);

    s.Frames(16);  // 2 s
    EXPECT_EQ(anim->GetInt("attack"), 0);
    EXPECT_FALSE(boss->CanAttack());
    s.Frames(8);  // 1 s
    EXPECT_TRUE(boss->CanAttack());
    EXPECT_FLOAT_EQ(boss->TimeToAttack(), 0.5f);
}

TEST_F(GuardianFight, SlamSpawnsTheRingWithTheShakeThreeSecondsInAndABlockKillsMidAttack) {
    Load();
    StartFight({-150, -79, -240});
    while (boss->CanAttack()) s.Frames(1);
    EXPECT_TRUE(bosstest::Logged("AoE"));
    EXPECT_EQ(anim->GetInt("attack"), 1);

    s.Frames(23);  // 2.875 s into the slam
    EXPECT_EQ(boss->LastRing(), nullptr);
    EXPECT_FLOAT_EQ(bosstest::Cam()->Shake(), 0);
    s.Frames(1);
    Object* spawned = boss->LastRing();
    ASSERT_NE(spawned, nullptr);
    EXPECT_TRUE(spawned->ActiveInHierarchy());
    EXPECT_FALSE(engine::ObjectPool::IsPooled(spawned)) << "out of the pool while it lives";
    Vector3 spot = guardian->FindChild("RingSpot")->GetTransform().Position();
    EXPECT_NEAR((spawned->GetTransform().Position() - spot).Magnitude(), 0, 1e-3f);
    EXPECT_EQ(anim->GetInt("attack"), 0);

    // The ring has 1.5 s to live; the block lands first, mid-attack.
    s.Frames(2);
    engine::Collision hit;
    Object* block = Object::Create("block");
    hit.object = block;
    boss->OnCollisionEnter(hit);
    EXPECT_EQ(boss->Health(), 0);
    EXPECT_FALSE(boss->activated);
    EXPECT_FALSE(spawned->ActiveSelf()) << "the ring still out goes back at once";
    EXPECT_EQ(engine::ObjectPool::FreeCount(ring), 1);
    EXPECT_TRUE(Body()->isKinematic);
    EXPECT_FALSE(guardian->GetComponent<engine::CapsuleCollider>()->Enabled());
    EXPECT_FALSE(Object::Find("Guardian/Boss"));
    EXPECT_TRUE(Object::Find("Bridge"));
    EXPECT_TRUE(bosstest::CinematicRunning());
    EXPECT_EQ(guardian->FindChild("Burst")->GetTransform().Position(), guardian->GetTransform().Position());

    // The stopped attack never finishes, a second block only counts down,
    // and the dead guardian does not wake again.
    s.Frames(40);
    EXPECT_FALSE(boss->CanAttack());
    boss->OnCollisionEnter(hit);
    EXPECT_EQ(boss->Health(), -1);
    EXPECT_EQ(engine::ObjectPool::FreeCount(ring), 1);
    boss->OnTriggerEnter(*bosstest::BearCollider());
    EXPECT_FALSE(boss->InIntro());
    EXPECT_FALSE(boss->activated);

    engine::Collision other;
    other.object = Object::Create("rock");
    boss->OnCollisionEnter(other);
    EXPECT_EQ(boss->Health(), -1);
}
