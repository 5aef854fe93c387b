// The bear's model seen as the player sees it, drawn in a shipped level.
#include <gtest/gtest.h>

#include <cmath>

#include "DrawnShippedScene.h"
#include "engine/core/Object.h"
#include "engine/render/Camera.h"

using engine::Vector3;

// Seen from the front at its knees' height, each foot joins the body: up the
// column through the foot, from its middle to the body's underside, every
// pixel is the bear's (the feet hung under the body with the ground showing
// between).
TEST(BearModel, EachFootJoinsTheBody) {
    DrawnShippedScene s(DrawnShippedScene::Shown{1}, 480, 360);
    ASSERT_TRUE(s.Ready()) << s.error;
    engine::Object* player = engine::Object::Find("Player");
    ASSERT_NE(player, nullptr);
    engine::Object* model = player->FindChild("bear");
    const engine::Transform& bear = model->GetTransform();
    const Vector3 knees = bear.TransformPoint(Vector3(0, -0.2f, 0));
    engine::Camera* camera = s.Aim(knees + bear.Forward() * 2.5f, knees);
    ASSERT_NE(camera, nullptr);
    const DrawnShippedScene::WithAndWithout frames = s.DrawnWithAndWithout(model);
    for (const char* side : {"foot_l", "foot_r"}) {
        SCOPED_TRACE(side);
        const engine::Transform& foot = player->FindChild(std::string("bear/") + side)->GetTransform();
        // The body's underside lies a little more than 0.2 above the foot's middle.
        const auto [x, bottomRow] = DrawnShippedScene::PixelOf(*camera, foot.Position(), s.height);
        const float topRow = DrawnShippedScene::PixelOf(*camera, foot.Position() + bear.Up() * 0.2f, s.height).second;
        const int col = static_cast<int>(std::lround(x));
        ASSERT_TRUE(col >= 0 && col < s.width);
        const int top = static_cast<int>(std::lround(topRow)), bottom = static_cast<int>(std::lround(bottomRow));
        ASSERT_GT(bottom - top, 10) << "the column spans the legs";
        int open = 0;
        for (int row = top; row <= bottom; ++row) open += !frames.Differs(static_cast<size_t>(row * s.width + col));
        EXPECT_EQ(open, 0) << "rows between the foot and the body that show what lies behind the bear";
    }
}
