#include "support/BenchSupport.h"

#include <stdlib.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <new>
#include <nlohmann/json.hpp>
#include <vector>

#include <benchmark/benchmark.h>

#include "engine/core/Engine.h"
#include "engine/log/Log.h"
#include "engine/platform/Platform.h"
#include "engine/resource/Resources.h"
#include "engine/scene/SceneManager.h"
#include "engine/store/FileSystem.h"
#include "engine/store/SettingsStore.h"

namespace {
std::atomic<long> g_allocations{0};
}

void* operator new(std::size_t n) {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t n) {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace bench {

long HeapAllocations() { return g_allocations.load(std::memory_order_relaxed); }

TempFolder::TempFolder() {
    std::string pattern = "/tmp/bearworld-bench-XXXXXX";
    if (::mkdtemp(pattern.data())) path_ = pattern;
}

TempFolder::~TempFolder() {
    std::error_code ec;
    if (!path_.empty()) std::filesystem::remove_all(path_, ec);
}

namespace {
std::vector<std::string> BuildList() {
    std::vector<std::string> list;
    std::string text;
    if (!engine::Files::ReadText(std::string(BEARWORLD_CONTENT_DIR) + "/build.json", text)) return list;
    auto j = nlohmann::json::parse(text, nullptr, false);
    if (j.is_object() && j["scenes"].is_array())
        for (auto& s : j["scenes"])
            if (s.is_string()) list.push_back(s.get<std::string>());
    return list;
}
}  // namespace

ShippedScene::ShippedScene(const std::string& name, unsigned long long seed) {
    engine::Log::SetSink([](const engine::LogLine&) {});
    engine::Platform::Reset();
    engine::DataFolder::SetPath(folder_.Path());
    engine::Settings::Open(folder_.Path());
    engine::EngineConfig cfg;
    cfg.frameTime = 1.0f / 60.0f;
    cfg.seed = seed;
    cfg.contentDir = BEARWORLD_CONTENT_DIR;
    cfg.dataDir = folder_.Path();
    engine_ = std::make_unique<engine::Engine>(cfg);
    engine::SceneManager::SetBuildList(BuildList());
    loaded_ = engine::SceneManager::LoadFirstScene(name);
}

ShippedScene::~ShippedScene() {
    engine_->Quit();
    engine_.reset();
    engine::Settings::Close();
    engine::Log::SetSink(nullptr);
}

void ShippedScene::Frames(int n) {
    for (int i = 0; i < n; ++i) engine_->Frame();
}

void CountSteadyAllocations(benchmark::State& state, ShippedScene& scene) {
    long before = HeapAllocations();
    long frames = 0;
    for (auto _ : state) {
        scene.Frames(60);
        frames += 60;
    }
    long allocations = HeapAllocations() - before;
    state.counters["allocs_per_60_frames"] = 60.0 * static_cast<double>(allocations) / static_cast<double>(frames);
}

std::vector<std::string> ShippedSceneNames() {
    std::vector<std::string> names;
    std::error_code ec;
    for (auto& entry : std::filesystem::directory_iterator(std::string(BEARWORLD_CONTENT_DIR) + "/scenes", ec))
        if (entry.path().extension() == ".json") names.push_back(entry.path().stem().string());
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace bench
