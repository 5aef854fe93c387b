// The cost of one steady-state frame: 1,000 objects each updating one
// component and 1,000 routines waiting on cached waits. Heap allocations are
// counted through the program's operator new.
#include <benchmark/benchmark.h>

#include "Scripts/Wait.h"
#include "engine/core/Engine.h"
#include "engine/core/Object.h"
#include "engine/math/Vector3.h"
#include "engine/time/Time.h"
#include "support/BenchSupport.h"

using namespace engine;

namespace {
struct Spinner : Component {
    float angle = 0;
    void OnUpdate() override {
        angle += 90.0f * Time::DeltaTime();
        GetTransform().SetLocalPosition({angle, 0, 0});
    }
};

Routine Blink(int* counter, float seconds) {
    for (;;) {
        co_await Wait::For(seconds);
        ++*counter;
    }
}

void BM_SteadyFrame(benchmark::State& state) {
    EngineConfig cfg;
    Engine e(cfg);
    int blinks = 0;
    std::vector<Spinner*> spinners;
    for (int i = 0; i < 1000; ++i) {
        Object* o = Object::Create("o" + std::to_string(i));
        auto* s = o->AddComponent<Spinner>();
        // Four distinct cached waits shared by 250 routines each.
        s->StartRoutine(Blink(&blinks, 0.25f * static_cast<float>(1 + i % 4)));
        spinners.push_back(s);
    }
    e.RunFrames(120);  // past every start and the first resumes
    long before = bench::HeapAllocations();
    int64_t frames = 0;
    for (auto _ : state) {
        e.Frame();
        ++frames;
    }
    long allocs = bench::HeapAllocations() - before;
    state.counters["allocs_per_frame"] = static_cast<double>(allocs) / static_cast<double>(frames);
    benchmark::DoNotOptimize(blinks);
}
BENCHMARK(BM_SteadyFrame)->Unit(benchmark::kMicrosecond);
}  // namespace
