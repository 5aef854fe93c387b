// Each level's raised ground, walked as a player walks it: up its ramps
// tier by tier to the top with the stick alone, and not up a tier's side.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <utility>

#include "FightRun.h"
#include "engine/physics/Collider.h"

using engine::Object;
using engine::Vector3;

namespace {

struct Ground {
    int level;
    const char* name;  // the tiers are "<name> 1".., their ramps "<name> Ramp 1"..
    int tiers;
    float top;
};

Object* Part(const std::string& name) {
    Object* o = Object::Find(name);
    EXPECT_NE(o, nullptr) << name;
    return o;
}

// The ramp's run along its way up, from foot to head, as (foot, head).
std::pair<Vector3, Vector3> FootAndHead(Object* ramp, Object* tier) {
    const Vector3 at = ramp->GetTransform().Position();
    const Vector3 to = tier->GetTransform().Position() - at;
    auto* box = ramp->GetComponent<engine::BoxCollider>();
    const bool alongX = std::fabs(to.x) > std::fabs(to.z);
    const Vector3 way = alongX ? Vector3{to.x > 0 ? 1.f : -1.f, 0, 0} : Vector3{0, 0, to.z > 0 ? 1.f : -1.f};
    const float half = (alongX ? box->size.x : box->size.z) * 0.5f;
    const Vector3 flat{at.x, 0, at.z};
    return {flat - way * (half + 1.5f), flat + way * (half + 2.0f)};
}

class LevelGround : public ::testing::TestWithParam<Ground> {
protected:
    // The level loaded and the bear past its coin door, on the ground the
    // tiers stand on.
    ::testing::AssertionResult Open() {
        level_ = fight::Level(GetParam().level);
        if (!level_->loaded) return ::testing::AssertionFailure() << "level_" << GetParam().level << " did not load";
        if (!fight::PastTheDoor(*level_)) return ::testing::AssertionFailure() << "never got past the coin door";
        return ::testing::AssertionSuccess();
    }
    std::unique_ptr<fight::Run> level_;
};

TEST_P(LevelGround, TheRampsTakeTheBearUpEveryTierWithNoJump) {
    ASSERT_TRUE(Open());
    fight::Run& run = *level_;
    const Ground g = GetParam();
    const std::string name = g.name;
    auto [foot, head] = FootAndHead(Part(name + " Ramp 1"), Part(name + " 1"));
    // Set down at the first ramp's foot: the way there crosses the level's
    // enemies, which other tests meet.
    run.StartAt(foot + Vector3{0, 0.46f, 0});
    run.Frames(10);
    for (int k = 1; k <= g.tiers; ++k) {
        SCOPED_TRACE(k);
        auto [from, to] = FootAndHead(Part(name + " Ramp " + std::to_string(k)), Part(name + " " + std::to_string(k)));
        ASSERT_TRUE(run.GoTo(from, 0.6f, 10));
        ASSERT_TRUE(run.GoTo(to, 0.6f, 10)) << "stopped at " << run.BearAt().x << ", " << run.BearAt().z;
    }
    run.Frames(5);
    EXPECT_NEAR(run.BearAt().y, g.top + 0.46f, 0.15f) << "on the top tier";
    EXPECT_TRUE(run.Grounded());
    // A while later it stands on the raised ground still (an enemy up there
    // may have knocked it about, not through the ground).
    run.Seconds(2);
    EXPECT_TRUE(run.Grounded());
    EXPECT_GT(run.BearAt().y, Part(name + " 1")->GetTransform().Position().y * 2 + 0.3f) << "above the first tier";
}

// Beside its ramp the first tier's side is a wall to a bear that only walks.
TEST_P(LevelGround, ATiersSideStopsAWalkingBear) {
    ASSERT_TRUE(Open());
    fight::Run& run = *level_;
    const Ground g = GetParam();
    const std::string name = g.name;
    Object* tier = Part(name + " 1");
    auto [foot, head] = FootAndHead(Part(name + " Ramp 1"), tier);
    // Beside the ramp's foot, sideways by more than the ramp's width.
    const Vector3 way = (head - foot).Normalized();
    const Vector3 side{way.z, 0, -way.x};
    auto* ramp = Part(name + " Ramp 1")->GetComponent<engine::BoxCollider>();
    const float width = std::fabs(way.x) > 0.5f ? ramp->size.z : ramp->size.x;
    const Vector3 start = foot + side * (width + 2);
    run.StartAt(start + Vector3{0, 0.46f, 0});
    run.Frames(10);
    run.GoTo(start + way * 20, 0.6f, 4);
    EXPECT_LT(run.BearAt().y, 1.0f) << "never climbed the side";
}

INSTANTIATE_TEST_SUITE_P(Shipped, LevelGround,
                         ::testing::Values(Ground{1, "Hill", 2, 4}, Ground{2, "Sun Temple", 2, 3},
                                           Ground{3, "Mountain Step", 3, 6}, Ground{4, "Dune", 2, 4}),
                         [](const auto& info) { return "level_" + std::to_string(info.param.level); });

}  // namespace
