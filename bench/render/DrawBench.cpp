// A frame of each shipped level at 1280x720: played and drawn on the
// software rasteriser, beside the same frame played and not drawn, with the
// heap allocations of the frames (the goal: a drawn level frame well under
// 16.7 ms, so that a person can watch it live).
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/Object.h"
#include "engine/platform/Platform.h"
#include "engine/render/FrameRenderer.h"
#include "engine/render/Light.h"
#include "support/BenchSupport.h"

namespace {

constexpr int kWidth = 1280, kHeight = 720;
// Two seconds of play, after five.
constexpr int kFrames = 120;

// The sun as the options' graphics qualities leave it: Normal (the default,
// no sun shadows; the plain "Drawn" frames), High and Ultra.
struct Sun {
    const char* quality;
    engine::LightShadows shadows;
    engine::ShadowResolution resolution;
    float distance;
};
constexpr Sun kNormal{"Normal", engine::LightShadows::None, engine::ShadowResolution::FromQuality, 0};
constexpr Sun kSuns[] = {{"High", engine::LightShadows::Hard, engine::ShadowResolution::High, 30},
                         {"Ultra", engine::LightShadows::Soft, engine::ShadowResolution::VeryHigh, 60}};

void SetSun(const Sun& sun) {
    engine::Object* o = engine::Object::Find("Sun");
    engine::Light* light = o ? o->GetComponent<engine::Light>() : nullptr;
    if (!light) return;
    light->shadows = sun.shadows;
    light->shadowResolution = sun.resolution;
    if (sun.distance > 0) engine::QualitySettings::SetShadowDistance(sun.distance);
}

void LevelFrame(benchmark::State& state, const std::string& level, bool drawn, bool ids = false,
                const Sun& sun = kNormal) {
    bench::ShippedScene scene(level);
    if (!scene.Loaded()) {
        state.SkipWithError("the level did not load");
        return;
    }

    engine::Platform::SetScreenSize(kWidth, kHeight);
    std::string error;
    std::unique_ptr<engine::FrameRenderer> renderer;
    if (drawn) {
        renderer = engine::FrameRenderer::CreateHeadless(error);
        if (!renderer) {
            state.SkipWithError(error.c_str());
            return;
        }
        // As a window draws, the picture only; or with the id frame a run
        // that counts pixels keeps.
        renderer->KeepIds(ids);
    }
    // Past the level's first seconds, with every mesh and glyph uploaded.
    for (int i = 0; i < 300; ++i) {
        scene.Engine().Frame();
        // Once the game manager has applied the stored quality.
        if (i == 0) SetSun(sun);
        if (renderer) renderer->DrawFrame(kWidth, kHeight);
    }
    if (renderer) renderer->Finish();
    long frames = 0;
    const long allocationsBefore = bench::HeapAllocations();
    for (auto _ : state) {
        scene.Engine().Frame();
        if (renderer) {
            renderer->DrawFrame(kWidth, kHeight);
            renderer->Finish();
        }
        ++frames;
    }
    state.counters["allocs_per_frame"] =
        frames ? static_cast<double>(bench::HeapAllocations() - allocationsBefore) / static_cast<double>(frames) : 0.0;
}

void Register() {
    for (const char* level : {"level_1", "level_2", "level_3", "level_4"}) {
        benchmark::RegisterBenchmark((std::string("LevelFrame/") + level + "/Drawn").c_str(),
                                     [level](benchmark::State& s) { LevelFrame(s, level, true); })
            ->Unit(benchmark::kMillisecond)
            ->Iterations(kFrames)
            ->UseRealTime();
        benchmark::RegisterBenchmark((std::string("LevelFrame/") + level + "/DrawnWithIds").c_str(),
                                     [level](benchmark::State& s) { LevelFrame(s, level, true, true); })
            ->Unit(benchmark::kMillisecond)
            ->Iterations(kFrames)
            ->UseRealTime();
        // Drawn with the sun's shadows of the higher qualities.
        for (const Sun& sun : kSuns)
            benchmark::RegisterBenchmark((std::string("LevelFrame/") + level + "/Drawn/" + sun.quality).c_str(),
                                         [level, &sun](benchmark::State& s) { LevelFrame(s, level, true, false, sun); })
                ->Unit(benchmark::kMillisecond)
                ->Iterations(kFrames)
                ->UseRealTime();
        // The same frames of the level, played and not drawn.
        benchmark::RegisterBenchmark((std::string("LevelFrame/") + level + "/NotDrawn").c_str(),
                                     [level](benchmark::State& s) { LevelFrame(s, level, false); })
            ->Unit(benchmark::kMillisecond)
            ->Iterations(kFrames)
            ->UseRealTime();
    }
}

const bool registered = (Register(), true);

}  // namespace
