// Things that stand on the level's ground, props and enemies, are drawn
// standing on it: seen side on, at a few metres, the lowest pixel one changes
// is the row of the ground under it.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "DrawnShippedScene.h"
#include "engine/core/Object.h"
#include "engine/physics/Physics.h"

using engine::Vector3;

namespace {

bool Within(const engine::Object* o, const engine::Object* root) {
    for (; o; o = o->Parent())
        if (o == root) return true;
    return false;
}

struct Prop {
    int level;
    const char* name;
};

// Where the camera stands, from the ground under the prop: south of it, with
// a clear view, its eye half a metre up.
const Vector3 kFrom(0, 0.5f, -6);

}  // namespace

TEST(StandingProps, StandOnTheGroundUnderThem) {
    const Prop props[] = {
        {1, "Sign"},
        {2, "Sign"},
        {3, "Sign"},
        {4, "Sign"},
        // Its box is solid: drawn smaller than it, the pot hung over the sand.
        {2, "Big Pot"},
        // The walkers stand on the navigation's surface, a cell above the
        // ground it was built from, and the stomp enemy a little over its own.
        {1, "DarkRabbit"},
        {2, "EvilFennec"},
        {2, "SandBearMonster"},
        {3, "EvilPenguin"},
        {3, "Reindeer"},
        {4, "EvilTurtle"},
        {1, "StompEnemy"},
    };
    for (const Prop& prop : props) {
        SCOPED_TRACE(std::string("level ") + std::to_string(prop.level) + " " + prop.name);
        DrawnShippedScene s(DrawnShippedScene::Shown{prop.level}, 480, 360);
        ASSERT_TRUE(s.Ready()) << s.error;
        engine::Object* o = engine::Object::Find(prop.name);
        ASSERT_NE(o, nullptr);
        const Vector3 at = o->GetTransform().Position();
        const engine::RaycastHit* ground = nullptr;
        const std::vector<engine::RaycastHit> hits = engine::Physics::RaycastAll(
            at, Vector3(0, -1, 0), 20, engine::kAllLayers, engine::QueryTriggers::Ignore);
        for (const engine::RaycastHit& h : hits)
            if (!Within(h.object, o)) {
                ground = &h;
                break;
            }
        ASSERT_NE(ground, nullptr);
        const Vector3 base = ground->point;
        engine::Camera* camera = s.Aim(base + kFrom, base + Vector3(0, kFrom.y, 0));
        ASSERT_NE(camera, nullptr);
        const DrawnShippedScene::WithAndWithout frames = s.DrawnWithAndWithout(o);
        int lowest = -1, changed = 0;
        for (int row = 0; row < s.height; ++row)
            for (int col = 0; col < s.width; ++col)
                if (frames.Differs(static_cast<size_t>(row * s.width + col))) {
                    lowest = row;
                    ++changed;
                }
        ASSERT_GT(changed, 200) << "the prop is in view";
        EXPECT_NEAR(lowest, DrawnShippedScene::PixelOf(*camera, base, s.height).second, 3.0f);
    }
}
