// The temple's cave in level 2 lies against the level's east wall: its own
// east wall is the same box, drawn in cave rock over the wall's temple stone.
#include <gtest/gtest.h>

#include "DrawnShippedScene.h"
#include "engine/core/Object.h"

using engine::Vector3;

// From inside the cave the level's wall is hidden behind the cave's: hiding
// it changes no pixel (the two faces fought, in stripes of both looks).
TEST(CaveWalls, TheLevelsWallBehindTheCaveDoesNotShowThrough) {
    DrawnShippedScene s(DrawnShippedScene::Shown{2}, 480, 270);
    ASSERT_TRUE(s.Ready()) << s.error;
    engine::Object* wall = engine::Object::Find("Walls/East 2");
    engine::Object* cave = engine::Object::Find("Cave/Wall E");
    ASSERT_TRUE(wall && cave);
    // Across the cave to its east wall, which fills most of the view.
    const Vector3 face = cave->GetTransform().Position();
    ASSERT_NE(s.Aim(face + Vector3(-10, -1, -2), face + Vector3(0, -1, 0)), nullptr);
    const DrawnShippedScene::WithAndWithout caveFrames = s.DrawnWithAndWithout(cave);
    int caveShown = 0;
    for (size_t i = 0; i < caveFrames.with.size() / 4; ++i) caveShown += caveFrames.Differs(i);
    // Without the cave's wall the level's shows in its place: it is in view.
    ASSERT_GT(caveShown, s.width * s.height / 8);
    const DrawnShippedScene::WithAndWithout frames = s.DrawnWithAndWithout(wall);
    int changed = 0;
    for (size_t i = 0; i < frames.with.size() / 4; ++i) changed += frames.Differs(i);
    EXPECT_EQ(changed, 0);
}
