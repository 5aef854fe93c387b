// The sun's shadows at the graphics qualities, drawn in a shipped level: the
// bear darkens the ground on its far side from the sun at the qualities that
// give the sun shadows, and only there.
#include <gtest/gtest.h>

#include <vector>

#include "DrawnShippedScene.h"
#include "engine/core/Object.h"
#include "engine/physics/Physics.h"
#include "engine/render/Light.h"

using engine::Vector3;

namespace {

// The mean brightness (0..765) of the few pixels round a point of the world.
double BrightnessAt(const DrawnShippedScene& s, const std::vector<uint8_t>& rgba, const engine::Camera& camera,
                    const Vector3& world) {
    const auto [col, row] = DrawnShippedScene::PixelOf(camera, world, s.height);
    double sum = 0;
    int count = 0;
    for (int y = static_cast<int>(row) - 1; y <= static_cast<int>(row) + 1; ++y)
        for (int x = static_cast<int>(col) - 1; x <= static_cast<int>(col) + 1; ++x) {
            if (x < 0 || y < 0 || x >= s.width || y >= s.height) continue;
            const size_t i = (static_cast<size_t>(y) * static_cast<size_t>(s.width) + static_cast<size_t>(x)) * 4;
            sum += rgba[i] + rgba[i + 1] + rgba[i + 2];
            ++count;
        }
    return count ? sum / count : -1;
}

struct Case {
    int quality;
    bool shadowed;  // the ground beyond the bear darkens
};

}  // namespace

TEST(SunShadow, TheBearDarkensTheGroundBeyondItOnlyAtTheQualitiesWithSunShadows) {
    for (const Case c : {Case{0, false}, Case{1, false}, Case{2, true}, Case{3, true}, Case{4, true}}) {
        SCOPED_TRACE(c.quality);
        DrawnShippedScene s("level_1", 480, 360, [&] {
            DrawnShippedScene::ReturningPlayer(1)();
            engine::Settings::SetInt("shadows", c.quality);
        });
        ASSERT_TRUE(s.Ready()) << s.error;
        s.run->RunFrames(180);
        engine::Object* player = engine::Object::Find("Player");
        engine::Object* sun = engine::Object::Find("Sun");
        ASSERT_NE(player, nullptr);
        ASSERT_NE(sun, nullptr);
        engine::RaycastHit ground;
        ASSERT_TRUE(engine::Physics::Raycast(player->GetTransform().Position() + Vector3(0, -0.4f, 0), Vector3::Down(),
                                             ground, 5));
        // Along the ground, away from the sun: past the blob disc under the
        // bear, within the shadow of its body; and a spot as far on the
        // sun's side, in the open.
        Vector3 away = sun->GetTransform().Forward();
        away.y = 0;
        away = away.Normalized();
        const Vector3 beyond = ground.point + away * 0.75f, open = ground.point - away * 1.5f;
        engine::Camera* camera = s.Aim(ground.point + Vector3::Cross(away, Vector3::Up()) * 4 + Vector3(0, 3, 0),
                                       ground.point);
        ASSERT_NE(camera, nullptr);
        const DrawnShippedScene::WithAndWithout frames = s.DrawnWithAndWithout(player);
        const double shaded = BrightnessAt(s, frames.with, *camera, beyond);
        const double bare = BrightnessAt(s, frames.without, *camera, beyond);
        if (c.shadowed) EXPECT_LT(shaded, bare * 0.85) << "the bear's shadow lies there";
        else EXPECT_EQ(shaded, bare) << "nothing of the bear reaches that far";
        const double lit = BrightnessAt(s, frames.with, *camera, open);
        EXPECT_EQ(lit, BrightnessAt(s, frames.without, *camera, open));
        // In the open the ground does not shadow itself: it is as bright as
        // with the sun's shadows off.
        sun->GetComponent<engine::Light>()->shadows = engine::LightShadows::None;
        s.Draw();
        EXPECT_EQ(BrightnessAt(s, s.renderer->ReadColor(), *camera, open), lit);
    }
}
