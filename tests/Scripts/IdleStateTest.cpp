/*
 * Ticks an idle state by hand, passing the loop's progress and the time step, and checks when it
 * starts and drops a variant.
 */
#include <gtest/gtest.h>

#include "Scripts/IdleState.h"
#include "engine/anim/Animator.h"
#include "engine/core/Engine.h"
#include "engine/core/Object.h"
#include "engine/time/Random.h"

using namespace engine;

TEST(IdleState, PicksAVariantAtOnceThenAfterThirtySecondsOfIdling) {
    Engine e;
    auto* animator = Object::Create("bear")->AddComponent<Animator>();
    animator->Parameters().SetFloat("Time", 0);
    IdleState idle;
    Random::Seed(3);
    idle.Tick(*animator, 0.1f, 0.02f);
    EXPECT_TRUE(idle._active);
    // Held until the loop is 98% through, then back to the plain idle.
    idle.Tick(*animator, 0.99f, 0.02f);
    EXPECT_FALSE(idle._active);
    EXPECT_EQ(animator->GetFloat("Time"), 0);
    // 1499 ticks of 0.02 s make 29.98 s, just short; two more make 30.02 s, past thirty even if
    // the float sum rounds low.
    for (int i = 0; i < 1499; ++i) idle.Tick(*animator, 0.5f, 0.02f);
    EXPECT_FALSE(idle._active);
    idle.Tick(*animator, 0.5f, 0.02f);
    idle.Tick(*animator, 0.5f, 0.02f);
    EXPECT_TRUE(idle._active);
}
