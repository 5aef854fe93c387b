// Taps due at one instant, applied as the runner applies them: the cost per
// tap stays flat as their number grows (an end taken from the front of the
// list of pending touch ends made it grow with the number).
#include <benchmark/benchmark.h>

#include <string>

#include "InputTimeline.h"
#include "engine/core/Engine.h"

namespace {

void BM_TapsAtOneInstant(benchmark::State& state) {
    std::string text;
    for (long i = 0; i < state.range(0); ++i) text += "1 tap 10 20\n";
    for (auto _ : state) {
        state.PauseTiming();
        engine::Engine e(engine::EngineConfig{});
        bearworld::InputTimeline timeline;
        std::string error;
        if (!timeline.Parse(text, error)) {
            state.SkipWithError(error.c_str());
            break;
        }
        state.ResumeTiming();
        timeline.Apply(1.0);
        timeline.Apply(2.0);
        benchmark::DoNotOptimize(timeline.Finished());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_TapsAtOneInstant)->RangeMultiplier(10)->Range(1000, 100000)->Unit(benchmark::kMillisecond);

}  // namespace
