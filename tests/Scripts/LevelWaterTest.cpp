// Each level's water, reached on foot from beyond the coin door: the bear floats where
// it went in, whatever the world's gravity does to its body.
#include <gtest/gtest.h>

#include <cmath>

#include "FightRun.h"
#include "engine/physics/Collider.h"

using engine::Object;
using engine::Vector3;

namespace {

struct Water {
    int level;
    const char* volume;
};

class LevelWater : public ::testing::TestWithParam<Water> {};

TEST_P(LevelWater, ASwimmingBearHoldsTheHeightWhereItEnteredForTenSeconds) {
    const Water w = GetParam();
    auto owner = fight::Level(w.level);
    fight::Run& run = *owner;
    ASSERT_TRUE(run.loaded);
    Object* water = Object::Find(w.volume);
    ASSERT_NE(water, nullptr);
    const Vector3 centre = water->GetTransform().Position();
    // Past the coin door (the level demos play the coin lane), then on foot.
    ASSERT_TRUE(fight::PastTheDoor(run));
    PlayerController* bear = run.Player();
    using State = PlayerController::PlayerState;
    for (int i = 0; i < 3000 && bear->playerState != State::Swimming; ++i) {
        run.Toward(centre);
        run.Frame();
    }
    ASSERT_EQ(bear->playerState, State::Swimming) << "never reached " << w.volume << "; stopped at " << run.BearAt().x << " " << run.BearAt().y << " " << run.BearAt().z;
    // Out to open water, then stroking about and resting in turn.
    run.Frames(5);
    const float entered = run.BearAt().y;
    for (int i = 0; i < 500; ++i) {
        if ((i / 100) % 2 == 0)
            run.Stick({std::sin(i * 0.05f), std::cos(i * 0.05f)});
        else
            run.Stick({});
        run.Frame();
        ASSERT_EQ(bear->playerState, State::Swimming) << "after " << i * 0.02f << " s";
        ASSERT_NEAR(run.BearAt().y, entered, 0.05f) << "after " << i * 0.02f << " s";
    }
}

INSTANTIATE_TEST_SUITE_P(Shipped, LevelWater,
                         ::testing::Values(Water{1, "River"}, Water{2, "Oasis"}, Water{3, "Icy Lake"},
                                           Water{4, "Sea"}),
                         [](const auto& info) { return "level_" + std::to_string(info.param.level); });

}  // namespace
