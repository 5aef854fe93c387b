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
#include "engine/store/TempFolder.h"
#include "support/FolderSnapshot.h"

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

// A bake name that could stand for another content file, or a bake's name
// taken by a file that is not one: the scene still gets its mesh, built
// from the geometry, and no content file is replaced.
TEST(BakedNavMeshes, ARebuiltBakeNeverReplacesAnotherContentFile) {
    TempFolder content;
    std::filesystem::create_directories(content.File("scenes"));
    const std::string other = R"({"objects": []})";
    std::ofstream(content.File("scenes/level_1.json")) << other;
    std::ofstream(content.File("scenes/taken.navmesh")) << "not a bake";
    const auto before = FolderSnapshot(content.Path());
    for (const char* baked : {"level_1.json", "taken.navmesh", "level_1.json/.navmesh"}) {
        SCOPED_TRACE(baked);
        EngineConfig cfg;
        cfg.contentDir = content.Path();
        Engine e(cfg);
        SceneManager::SetSceneData("walk", R"({"navigation": {"baked": ")" + std::string(baked) +
                                               R"(", "boxes": [{"center": [0, -0.5, 0], "size": [20, 1, 20]}]}})");
        Log::ClearLines();
        ASSERT_TRUE(SceneManager::LoadFirstScene("walk"));
        EXPECT_TRUE(Log::Contains("built without")) << baked;
        EXPECT_NE(e.Module<NavSystem>().Mesh(), nullptr);
        EXPECT_EQ(SnapshotDifference(before, FolderSnapshot(content.Path())), "");
    }
}
