// The bear's shadow, drawn in a shipped level: a dark disc on the ground
// under it, standing or high in a jump.
#include <gtest/gtest.h>

#include <cmath>

#include "DrawnShippedScene.h"
#include "engine/core/Object.h"
#include "engine/physics/Physics.h"

using engine::Vector3;

namespace {

struct Patch {
    int pixels = 0;
    bool darker = true;
    float col = 0, row = 0;  // the middle of the pixels
};

// Where the shadow's object changes the picture, and whether it only darkens.
Patch ShadowIn(DrawnShippedScene& s, engine::Object* shadow) {
    const DrawnShippedScene::WithAndWithout frames = s.DrawnWithAndWithout(shadow);
    Patch p;
    for (size_t i = 0; i < frames.with.size() / 4; ++i) {
        if (!frames.Differs(i)) continue;
        ++p.pixels;
        p.col += static_cast<float>(i % static_cast<size_t>(s.width));
        p.row += static_cast<float>(i / static_cast<size_t>(s.width));
        for (int c = 0; c < 3; ++c) p.darker = p.darker && frames.with[i * 4 + c] <= frames.without[i * 4 + c];
    }
    if (p.pixels) {
        p.col /= static_cast<float>(p.pixels);
        p.row /= static_cast<float>(p.pixels);
    }
    return p;
}

}  // namespace

TEST(BlobShadow, LiesOnTheGroundUnderTheBearThroughAJump) {
    DrawnShippedScene s(DrawnShippedScene::Shown{1}, 480, 360);
    ASSERT_TRUE(s.Ready()) << s.error;
    engine::Object* shadow = engine::Object::Find("Player/Shadow");
    ASSERT_NE(shadow, nullptr);
    engine::Object* player = shadow->Parent();
    const Vector3 stand = player->GetTransform().Position();
    engine::RaycastHit ground;
    ASSERT_TRUE(engine::Physics::Raycast(stand + Vector3(0, -0.4f, 0), Vector3::Down(), ground, 5));
    // Beyond the shadow's reach nothing is drawn, and back down it is there
    // again.
    for (float lift : {0.0f, 3.0f, 40.0f, 0.0f}) {
        SCOPED_TRACE(lift);
        player->GetTransform().SetPosition(stand + Vector3(0, lift, 0));
        s.run->RunFrames(1);
        if (lift > 30) {
            // Seen from the side, no disc anywhere below the bear.
            const Vector3 bear = player->GetTransform().Position();
            ASSERT_NE(s.Aim(bear + Vector3(8, 0, 0), bear + Vector3(0, -3, 0)), nullptr);
            EXPECT_EQ(ShadowIn(s, shadow).pixels, 0);
            continue;
        }
        // From the side and above, so that the ground under the bear shows.
        engine::Camera* camera = s.Aim(ground.point + Vector3(4, 3, 0), ground.point);
        ASSERT_NE(camera, nullptr);
        const Patch p = ShadowIn(s, shadow);
        ASSERT_GT(p.pixels, 300) << "a disc the bear's size";
        EXPECT_TRUE(p.darker);
        const auto [col, row] = DrawnShippedScene::PixelOf(*camera, ground.point, s.height);
        EXPECT_NEAR(p.col, col, 4.0f);
        EXPECT_NEAR(p.row, row, 4.0f);
    }
}
