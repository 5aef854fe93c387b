// Heap allocations in the steady frames of every shipped scene: each scene is
// played for ten seconds with no input, then every allocation of the next
// 100 s of frames is counted. The figure to hold is at most one allocation
// per 60 steady frames.
#include <benchmark/benchmark.h>

#include "support/BenchSupport.h"

namespace {

constexpr int kSettle = 600;

void SteadyAllocations(benchmark::State& state, const std::string& scene) {
    bench::ShippedScene s(scene);
    if (!s.Loaded()) {
        state.SkipWithError("scene did not load");
        return;
    }
    s.Frames(kSettle);
    bench::CountSteadyAllocations(state, s);
}

const bool g_registered = [] {
    for (const std::string& name : bench::ShippedSceneNames())
        benchmark::RegisterBenchmark(("SteadyAllocations/" + name).c_str(),
                                     [name](benchmark::State& st) { SteadyAllocations(st, name); })
            ->Iterations(1)
            ->Unit(benchmark::kMillisecond);
    return true;
}();

}  // namespace
