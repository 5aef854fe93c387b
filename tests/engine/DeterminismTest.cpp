// A scripted world of bodies, triggers and agents, run twice, must end
// bit-identical: the same seed and input give the same world.
#include <gtest/gtest.h>

#include <cstring>

#include "engine/core/Engine.h"
#include "engine/core/Object.h"
#include "engine/nav/NavAgent.h"
#include "engine/physics/Body.h"
#include "engine/scene/SceneManager.h"
#include "engine/time/Random.h"
#include "engine/time/Time.h"

using namespace engine;

namespace {
// Sends each agent to a new random point every second and kicks the bodies.
struct Script : Component {
    int triggers = 0;
    // Static because the scene creates the Script inside RunWorld, out of a test's reach. A test
    // sets it beforehand, and the value holds for later worlds until it is set back.
    static inline float kickUntil = 1e9f;  // seconds of play
    void OnCreate() override {
        RegisterMethod("Reroute", [this] {
            if (Time::Now() > kickUntil) return;
            // Braces evaluate left to right, so x is drawn before z. Together with the order
            // FindAll returns, this fixes which agent gets which number. Points stay within 8 of
            // the centre, inside the 20 by 20 ground.
            for (NavAgent* a : Object::FindAll<NavAgent>())
                a->SetDestination({Random::Range(-8.0f, 8.0f), 0, Random::Range(-8.0f, 8.0f)});
            for (Body* b : Object::FindAll<Body>())
                b->AddForce({Random::Range(-50.0f, 50.0f), 200, 0}, ForceMode::Force);
        });
        InvokeRepeating("Reroute", 0, 1.0f);
    }
    // Enter and stay both count, so the total grows with the time spent in the zone and shows a
    // contact that lasts longer in one run.
    void OnTriggerEnter(Collider&) override { ++triggers; }
    void OnTriggerStay(Collider&) override { ++triggers; }
};
BW_REGISTER_COMPONENT(Script);

// Hashes the bit pattern, so 0.0 and -0.0 give different results although they compare equal.
// Multiplying after the xor makes the order of values count too.
uint64_t Mix(uint64_t h, float v) {
    uint32_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    return (h ^ bits) * 1099511628211ULL;
}

// The engine is local, so everything is read out before it is destroyed on return. triggers must
// not be null; sleeping may be.
uint64_t RunWorld(int* triggers, int* sleeping = nullptr) {
    EngineConfig cfg;
    cfg.frameTime = 0.02f;
    cfg.fixedStep = 0.02f;
    cfg.seed = 99;
    Engine e(cfg);
    // The zone spans y 0 to 2 and reaches 3 either way in x and z. The three bodies start above it
    // and fall in.
    SceneManager::SetSceneData("determinism", R"({
      "navigation": {"boxes": [{"center": [0, -0.5, 0], "size": [20, 1, 20]}]},
      "objects": [
        {"name": "Ground", "position": [0, -0.5, 0], "components": [{"type": "BoxCollider", "size": [20, 1, 20]}]},
        {"name": "Zone", "position": [0, 1, 0], "components": [
            {"type": "BoxCollider", "size": [6, 2, 6], "isTrigger": true}, {"type": "Script"}]},
        {"name": "A", "position": [-2, 3, 0], "components": [{"type": "Body"}, {"type": "BoxCollider"}]},
        {"name": "B", "position": [0, 5, 0.3], "components": [{"type": "Body"}, {"type": "SphereCollider", "radius": 0.5}]},
        {"name": "C", "position": [2, 4, -0.4], "components": [{"type": "Body"}, {"type": "CapsuleCollider", "radius": 0.3, "height": 1.5}]},
        {"name": "W1", "position": [-6, 0, -6], "components": [{"type": "NavAgent", "speed": 3}]},
        {"name": "W2", "position": [6, 0, 6], "components": [{"type": "NavAgent", "speed": 4}]},
        {"name": "W3", "position": [6, 0, -6], "components": [{"type": "NavAgent", "speed": 2.5}]}
      ]})");
    EXPECT_TRUE(SceneManager::LoadFirstScene("determinism"));
    // 600 frames of 0.02 s are 12 s of play.
    e.RunFrames(600);
    uint64_t h = 1469598103934665603ULL;
    detail::ForEachObject([&](Object* o) {
        const Transform& t = o->GetTransform();
        Vector3 p = t.Position();
        Quaternion q = t.Rotation();
        for (float v : {p.x, p.y, p.z, q.x, q.y, q.z, q.w}) h = Mix(h, v);
    });
    *triggers = Object::FindFirst<Script>()->triggers;
    if (sleeping) {
        *sleeping = 0;
        for (Body* b : Object::FindAll<Body>()) *sleeping += b->IsSleeping();
    }
    return h;
}
}  // namespace

TEST(Determinism, BodiesTriggersAndAgentsRepeatBitForBit) {
    int triggersA = 0, triggersB = 0;
    uint64_t a = RunWorld(&triggersA);
    uint64_t b = RunWorld(&triggersB);
    EXPECT_EQ(a, b);
    EXPECT_EQ(triggersA, triggersB);
    // Two runs that never touched the zone would agree as well.
    EXPECT_GT(triggersA, 0);
}

// Left alone after three seconds, the bodies come to rest and sleep; the runs
// still agree bit for bit.
TEST(Determinism, SleepingWorldsRepeatBitForBit) {
    Script::kickUntil = 3;
    int triggersA = 0, triggersB = 0, sleepingA = 0, sleepingB = 0;
    uint64_t a = RunWorld(&triggersA, &sleepingA);
    uint64_t b = RunWorld(&triggersB, &sleepingB);
    // The static outlives this test, so later worlds need the old limit back.
    Script::kickUntil = 1e9f;
    EXPECT_EQ(a, b);
    EXPECT_EQ(triggersA, triggersB);
    EXPECT_GT(sleepingA, 0);
    EXPECT_EQ(sleepingA, sleepingB);
}
