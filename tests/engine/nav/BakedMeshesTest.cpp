// Every scene with a navigation section keeps a bake that matches its
// geometry; a stale bake would cost a build at every load.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "engine/core/Engine.h"
#include "engine/log/Log.h"
#include "engine/nav/NavSystem.h"
#include "engine/scene/SceneManager.h"

using namespace engine;

TEST(BakedNavMeshes, EverySceneBakeMatchesItsGeometry) {
    namespace fs = std::filesystem;
    const fs::path scenes = fs::path(BEARWORLD_CONTENT_DIR) / "scenes";
    int checked = 0;
    for (const auto& entry : fs::directory_iterator(scenes)) {
        if (entry.path().extension() != ".json") continue;
        std::ifstream in(entry.path());
        nlohmann::json j = nlohmann::json::parse(in, nullptr, false);
        if (j.is_discarded() || !j.contains("navigation")) continue;
        EngineConfig cfg;
        cfg.contentDir = BEARWORLD_CONTENT_DIR;
        Engine e(cfg);
        Log::ClearLines();
        std::string name = entry.path().stem().string();
        ASSERT_TRUE(SceneManager::LoadFirstScene(name)) << name;
        EXPECT_FALSE(Log::Contains("NavMesh:")) << name << ": the baked navigation mesh is missing or stale";
        ++checked;
    }
    EXPECT_GT(checked, 0);
}

// A floor with a wall across most of it, a box on it that an agent can step
// onto, a pillar, a moving crate and a trigger: what nothing moves stands in
// the agents' way, the low box's top is floor, and the crate and the trigger
// are no obstacles.
TEST(SceneNavigation, StaticCollidersAreObstaclesAndTheirTopsFloor) {
    EngineConfig cfg;
    cfg.contentDir = BEARWORLD_CONTENT_DIR;
    Engine e(cfg);
    SceneManager::SetSceneData("walled", R"({"objects": [
        {"name": "Floor", "position": [0, -0.5, 0], "components": [{"type": "BoxCollider", "size": [40, 1, 40]}]},
        {"name": "Wall", "position": [-4, 2, 0], "components": [{"type": "BoxCollider", "size": [32, 4, 1]}]},
        {"name": "Step", "position": [10, 0.15, 10], "components": [{"type": "BoxCollider", "size": [4, 0.3, 4]}]},
        {"name": "Pillar", "position": [-10, 2, 10], "components": [{"type": "SphereCollider", "radius": 1.5}]},
        {"name": "Crate", "position": [10, 1, -10], "components": [{"type": "Body"}, {"type": "BoxCollider", "size": [2, 2, 2]}]},
        {"name": "Zone", "position": [-10, 1, -10], "components": [{"type": "BoxCollider", "isTrigger": true, "size": [4, 2, 4]}]}],
      "navigation": {"boxes": [{"center": [0, -0.5, 0], "size": [40, 1, 40]}]}})");
    ASSERT_TRUE(SceneManager::LoadFirstScene("walled"));
    Vector3 hit;
    EXPECT_FALSE(Nav::SamplePosition({-4, 0, 0}, 0.3f, hit)) << "on the wall's foot";
    EXPECT_FALSE(Nav::SamplePosition({-10, 0, 10}, 0.3f, hit)) << "in the pillar";
    ASSERT_TRUE(Nav::SamplePosition({10, 0.3f, 10}, 0.3f, hit));
    EXPECT_NEAR(hit.y, 0.3f, 0.25f) << "on the step's top";
    EXPECT_TRUE(Nav::SamplePosition({10, 0, -10}, 0.3f, hit)) << "under the crate, which moves";
    EXPECT_TRUE(Nav::SamplePosition({-10, 0, -10}, 0.3f, hit)) << "in the trigger";
    // Across the wall: round its open east end.
    std::vector<Vector3> path;
    ASSERT_TRUE(Nav::CalculatePath({-4, 0, -5}, {-4, 0, 5}, path));
    float east = -1e9f;
    for (const Vector3& p : path) east = std::max(east, p.x);
    EXPECT_GT(east, 12) << "through the wall";
}
