/*
 * Drives an engine with a fixed frame time and counts physics steps, to check how frame length,
 * step length and time scale work together; a last test covers random ranges and seeds. The time
 * tests run one frame before taking their starting count, so start-up stays out of the
 * measurement.
 */
#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/Object.h"
#include "engine/time/Random.h"
#include "engine/time/Time.h"

using namespace engine;

namespace {
struct Stepper : Component {
    int steps = 0;
    float stepDelta = 0;
    void OnPhysicsStep() override {
        ++steps;
        // Within a physics step DeltaTime is the step length; after the frame it is the frame
        // length again, as the first test checks.
        stepDelta = Time::DeltaTime();
    }
};
}  // namespace

TEST(Time, FixedStepsFollowTheAccumulator) {
    EngineConfig cfg;
    cfg.frameTime = 1.0f / 60.0f;
    cfg.fixedStep = 0.02f;
    Engine e(cfg);
    auto* s = Object::Create("s")->AddComponent<Stepper>();
    e.Frame();  // start
    int before = s->steps;
    e.RunFrames(60);
    // One second at 0.02 s a step.
    EXPECT_NEAR(s->steps - before, 50, 1);
    EXPECT_FLOAT_EQ(s->stepDelta, 0.02f);
    EXPECT_FLOAT_EQ(Time::DeltaTime(), 1.0f / 60.0f);
}

TEST(Time, StepCountPerFrameIsClamped) {
    EngineConfig cfg;
    cfg.frameTime = 1.0f;
    cfg.fixedStep = 0.02f;
    cfg.maxStepsPerFrame = 5;
    Engine e(cfg);
    auto* s = Object::Create("s")->AddComponent<Stepper>();
    e.Frame();
    int before = s->steps;
    // A frame of one second is owed 50 steps of 0.02 s, but the limit lets 5 run.
    e.Frame();
    EXPECT_EQ(s->steps - before, 5);
}

TEST(Time, ScaleZeroFreezesScaledTimeButNotRealTime) {
    EngineConfig cfg;
    cfg.frameTime = 0.02f;
    Engine e(cfg);
    auto* s = Object::Create("s")->AddComponent<Stepper>();
    e.Frame();
    Time::SetTimeScale(0);
    int steps = s->steps;
    float scaled = Time::Now();
    float real = Time::RealNow();
    e.RunFrames(10);
    EXPECT_EQ(s->steps, steps);
    EXPECT_FLOAT_EQ(Time::Now(), scaled);
    EXPECT_FLOAT_EQ(Time::DeltaTime(), 0);
    // Ten frames of 0.02 s still pass in real time.
    EXPECT_NEAR(Time::RealNow() - real, 0.2f, 1e-5);
    Time::SetTimeScale(-1);  // refused
    EXPECT_FLOAT_EQ(Time::TimeScale(), 0);
}

TEST(Random, IntegerRangesExcludeTheMaximumFloatRangesIncludeBoth) {
    Engine e;
    Random::Seed(7);
    bool sawMin = false;
    for (int i = 0; i < 2000; ++i) {
        int v = Random::Range(0, 3);
        ASSERT_GE(v, 0);
        ASSERT_LT(v, 3);
        sawMin |= v == 0;
        float f = Random::Range(1.0f, 2.0f);
        ASSERT_GE(f, 1.0f);
        ASSERT_LE(f, 2.0f);
    }
    EXPECT_TRUE(sawMin);
    // An empty range answers its minimum.
    EXPECT_EQ(Random::Range(5, 5), 5);
    Random::Seed(42);
    int a = Random::Range(0, 1000000);
    // The same seed must give the same first number.
    Random::Seed(42);
    EXPECT_EQ(Random::Range(0, 1000000), a);
}
