// One shockwave ring's frame test against a crowd of candidates on its target
// layer: 64 colliders standing on its rim (each passes the band test and is
// turned away only by its tag), plus the same number out of reach. The ring
// stays put and never ends, so every frame repeats the same work.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

#include <nlohmann/json.hpp>

#include "Scripts/ShockwaveRingDamage.h"
#include "engine/core/Engine.h"
#include "engine/core/Object.h"
#include "engine/physics/Collider.h"
#include "engine/pool/ObjectPool.h"
#include "engine/scene/Template.h"

namespace {

constexpr int kCandidates = 64;
constexpr int kTargetLayer = 8;

void BM_ShockwaveRingFrame(benchmark::State& state) {
    engine::EngineConfig cfg;
    cfg.frameTime = 0.02f;
    cfg.fixedStep = 0.02f;
    engine::Engine e(cfg);
    for (int i = 0; i < 2 * kCandidates; ++i) {
        engine::Object* o = engine::Object::Create("Post");
        o->SetLayer(kTargetLayer);
        float a = 6.2831853f * static_cast<float>(i % kCandidates) / kCandidates;
        // The second half stands far outside the ring's reach.
        float r = i < kCandidates ? 5.0f : 60.0f;
        o->GetTransform().SetPosition({r * std::cos(a), 0.5f, r * std::sin(a)});
        o->AddComponent<engine::SphereCollider>()->radius = 0.3f;
    }
    engine::TemplateRef tpl{std::make_shared<engine::Template>(
                                "Ring", nlohmann::json::parse(R"({"name": "Ring", "components": [
                                    {"type": "ShockwaveRingDamage", "targetMask": 256}]})")),
                            "Ring"};
    engine::Object* ring = engine::ObjectPool::SpawnAt(tpl, {0, 0.5f, 0}, engine::Quaternion::Identity());
    ring->GetComponent<ShockwaveRingDamage>()->Initialize(5, 5, 0.8f, 0.3f, false, 0, 0);
    e.RunFrames(5);
    for (auto _ : state) e.Frame();
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ShockwaveRingFrame);

}  // namespace
