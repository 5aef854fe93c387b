// An arena turned and moved by the level keeps its fixed places: the spot
// the bear is dropped on, its facing and the intro's camera go with it.
#include <gtest/gtest.h>

#include <cmath>

#include "FightRun.h"
#include "Scripts/CinematicManager.h"
#include "Scripts/GuardianBoss.h"
#include "Scripts/YetiBoss.h"
#include "engine/render/Camera.h"

using engine::Object;
using engine::Quaternion;
using engine::Vector3;

namespace {

// The guardian's and the yeti's arenas turned a quarter (their -z side
// facing world -x) at two spots.
const char* kTurned = R"({"objects": [{"template": "GameCamera"}, {"template": "GameManager"}, {"template": "Player"},
    {"name": "Ground", "position": [0, -0.5, 0], "components": [{"type": "BoxCollider", "size": [400, 1, 400]}]},
    {"template": "GuardianArena", "position": [60, 0, -40], "rotation": [0, 90, 0]},
    {"template": "YetiArena", "position": [-60, 3, 40], "rotation": [0, 90, 0]}]})";

struct Case {
    const char* arena;
    Vector3 entry;      // arena-local, inside the entry volume
    Vector3 drop;       // arena-local, where the bear comes down
    Vector3 firstShot;  // arena-local camera of the first intro shot
};

}  // namespace

TEST(ArenaLayout, ATurnedArenaDropsTheBearOnItsOwnSpotFacingItsBossAndFilmsItsOwnIntro) {
    for (Case c : {Case{"GuardianArena", {0, 0.46f, -9}, {0, 0.46f, 12}, {0, 5, 8}},
                   Case{"YetiArena", {0, 0.46f, -15.5f}, {0, 0.45f, 8}, {0, 4, 6}}}) {
        SCOPED_TRACE(c.arena);
        fight::Run run(kTurned);
        ASSERT_TRUE(run.loaded);
        Object* arena = Object::Find(c.arena);
        ASSERT_NE(arena, nullptr);
        const engine::Transform& t = arena->GetTransform();
        // In at the door: the entry volume takes the bear.
        run.StartAt(t.TransformPoint(c.entry));
        run.Seconds(0.5f);
        ASSERT_TRUE(CinematicManager::Running());
        EXPECT_LT((run.BearAt() - t.TransformPoint(c.drop)).Magnitude(), 0.3f);
        // Facing the boss: the arena's -z, which the quarter turn made world -x.
        Vector3 facing = run.Bear()->GetTransform().Forward();
        EXPECT_LT(facing.x, -0.99f);
        Vector3 cam = engine::Camera::Main()->GetTransform().Position();
        EXPECT_LT((cam - t.TransformPoint(c.firstShot)).Magnitude(), 0.01f);
    }
}
