// Every scene with a navigation section keeps a bake that matches its
// geometry; a stale bake would cost a build at every load.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "engine/core/Engine.h"
#include "engine/log/Log.h"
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
