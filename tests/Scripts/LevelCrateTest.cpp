// Each level's crate, walked to from beyond the coin door (the level demos
// play the coin lane), walked into, grabbed and dragged.
#include <gtest/gtest.h>

#include "FightRun.h"
#include "engine/anim/Animator.h"

using engine::Object;
using engine::Vector3;

namespace {

class LevelCrate : public ::testing::TestWithParam<int> {};

TEST_P(LevelCrate, WalkedIntoItStaysACrateAndGrabbedItMovesWithTheBear) {
    const int level = GetParam();
    auto owner = fight::Level(level);
    fight::Run& run = *owner;
    ASSERT_TRUE(run.loaded);
    Object* crate = Object::Find("Crate");
    ASSERT_NE(crate, nullptr);
    ASSERT_TRUE(fight::PastTheDoor(run));
    const Vector3 at = crate->GetTransform().Position();
    ASSERT_TRUE(run.GoTo(at - Vector3{0, 0, 3}, 0.3f, 20)) << "never reached the crate; stopped at " << run.BearAt().x << " " << run.BearAt().z;
    run.Seconds(0.3f);

    // Into it: a crate on the ground is no ledge to hang from.
    for (int i = 0; i < 60; ++i) {
        run.Toward(crate->GetTransform().Position(), 0.5f);
        run.Frame();
        ASSERT_EQ(run.Bear()->Parent(), nullptr) << "after " << i * 0.02f << " s";
        ASSERT_FALSE(run.Player()->anim->GetBool("grabLedge"));
    }
    run.Stick({});
    run.Seconds(0.2f);

    run.Tap("Attack");
    run.Seconds(0.6f);
    ASSERT_TRUE(run.Player()->isGrabbing);

    // Dragged back south: the bear turns, the crate swings round to its
    // front and comes along; the bear stays its own.
    const Vector3 start = run.BearAt();
    auto walk = [&](int frames) {
        for (int i = 0; i < frames; ++i) {
            run.Toward(start - Vector3{0, 0, 10}, 0.6f);
            run.Frame();
            ASSERT_EQ(run.Bear()->Parent(), nullptr);
            ASSERT_LT(fight::FlatDistance(crate->GetTransform().Position(), run.BearAt()), 3.0f) << i;
        }
    };
    walk(30);
    const Vector3 bear0 = run.BearAt(), crate0 = crate->GetTransform().Position();
    walk(80);
    run.Stick({});
    const float moved = bear0.z - run.BearAt().z;
    EXPECT_GT(moved, 2);
    // Within the joint's reach of 2 of the bear's own travel.
    EXPECT_NEAR(crate0.z - crate->GetTransform().Position().z, moved, 2.0f);

    // Let go of the stick: once the crate has swung round to rest against
    // its leash (up to about two seconds), nothing races off or rises.
    run.Seconds(2.5f);
    const Vector3 bear1 = run.BearAt(), crate1 = crate->GetTransform().Position();
    run.Seconds(1);
    EXPECT_LT((run.BearAt() - bear1).Magnitude(), 0.2f);
    EXPECT_LT((crate->GetTransform().Position() - crate1).Magnitude(), 0.2f);
    EXPECT_LT(crate->GetTransform().Position().y, 1.5f);
    EXPECT_EQ(run.Bear()->Parent(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Shipped, LevelCrate, ::testing::Values(1, 2, 3, 4),
                         [](const auto& info) { return "level_" + std::to_string(info.param); });

}  // namespace
