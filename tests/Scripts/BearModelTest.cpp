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
    DrawnShippedScene s = DrawnShippedScene::Level(1, 480, 360);
    ASSERT_TRUE(s.Ready()) << s.error;
    s.run->RunFrames(180);
    engine::Object* player = engine::Object::Find("Player");
    engine::Camera* camera = engine::Camera::Main();
    ASSERT_TRUE(player && camera);
    engine::Object* model = player->FindChild("bear");
    const engine::Transform& bear = model->GetTransform();
    const Vector3 knees = bear.TransformPoint(Vector3(0, -0.2f, 0));
    camera->GetTransform().SetPosition(knees + bear.Forward() * 2.5f);
    camera->GetTransform().LookAt(knees);
    const DrawnShippedScene::WithAndWithout frames = s.DrawnWithAndWithout(model);
    for (const char* side : {"foot_l", "foot_r"}) {
        SCOPED_TRACE(side);
        const engine::Transform& foot = player->FindChild(std::string("bear/") + side)->GetTransform();
        // The body's underside lies a little more than 0.2 above the foot's middle.
        const Vector3 low = camera->WorldToScreenPoint(foot.Position());
        const Vector3 high = camera->WorldToScreenPoint(foot.Position() + bear.Up() * 0.2f);
        const int col = static_cast<int>(std::lround(low.x));
        ASSERT_TRUE(col >= 0 && col < s.width);
        // Screen points count from the bottom, rows from the top.
        const int top = s.height - static_cast<int>(std::lround(high.y));
        const int bottom = s.height - static_cast<int>(std::lround(low.y));
        ASSERT_GT(bottom - top, 10) << "the column spans the legs";
        int open = 0;
        for (int row = top; row <= bottom; ++row) open += !frames.Differs(static_cast<size_t>(row * s.width + col));
        EXPECT_EQ(open, 0) << "rows between the foot and the body that show what lies behind the bear";
    }
}
