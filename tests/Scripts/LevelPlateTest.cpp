// Level 3's lifting plate, reached on foot from beyond the coin door (the
// level demo plays the coin lane): a bear under it as it comes down holds it
// up, and it comes down once the bear walks out.
#include <gtest/gtest.h>

#include "FightRun.h"

using engine::Object;
using engine::Vector3;

TEST(LevelPlate, TheLiftingPlateWaitsAboveABearUnderItAndComesDownOnceItLeaves) {
    Object *plate;
    std::unique_ptr<fight::Run> level;
    ASSERT_TRUE(fight::LevelWith(3, level, {{"Up Plate", &plate}}));
    fight::Run& run = *level;
    const Vector3 home = plate->GetTransform().Position();
    ASSERT_TRUE(fight::PastTheDoor(run));
    ASSERT_TRUE(run.GoTo(home - Vector3{0, 0, 5}, 0.4f, 20)) << "stopped at " << run.BearAt().x << " " << run.BearAt().z;
    // Once the plate is on its way up without the bear, under it.
    for (int i = 0; i < 500 && plate->GetTransform().Position().y > home.y + 0.01f; ++i) run.Frame();
    for (int i = 0; i < 500 && plate->GetTransform().Position().y < home.y + 3.9f; ++i) run.Frame();
    ASSERT_GT(plate->GetTransform().Position().y, home.y + 3.9f);
    ASSERT_TRUE(run.GoTo(home, 0.3f, 3));
    float lowest = 1e9f;
    for (int i = 0; i < 400; ++i) {
        run.Frame();
        lowest = std::min(lowest, run.BearAt().y);
        ASSERT_GT(plate->GetTransform().Position().y, run.BearAt().y + 1.5f) << "after " << i * 0.02f << " s";
    }
    EXPECT_GT(lowest, 0.4f) << "pushed into the ground";
    EXPECT_EQ(run.Bear()->Parent(), nullptr);
    // Out from under it: down it comes.
    ASSERT_TRUE(run.GoTo(home - Vector3{0, 0, 5}, 0.4f, 5));
    for (int i = 0; i < 400 && plate->GetTransform().Position().y > home.y + 0.01f; ++i) run.Frame();
    EXPECT_NEAR(plate->GetTransform().Position().y, home.y, 0.01f);
    EXPECT_GT(run.BearAt().y, 0.4f);
}
