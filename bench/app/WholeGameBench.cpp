// The runner's default road, the whole game from a first run, played as the
// runner plays it: the CPU time of one road and its frames.
#include <benchmark/benchmark.h>

#include <nlohmann/json.hpp>
#include <fstream>
#include <string>
#include <vector>

#include "Runner.h"
#include "support/BenchSupport.h"

namespace {

void BM_WholeGameRoad(benchmark::State& state) {
    long frames = 0;
    for (auto _ : state) {
        bench::TempFolder folder;
        std::vector<std::string> args = {"bearworld", "--quiet", "--data", folder.Path()};
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        if (bearworld::RunMain(static_cast<int>(argv.size()), argv.data()) != 0) {
            state.SkipWithError("the road did not run");
            break;
        }
        state.PauseTiming();
        nlohmann::json report =
            nlohmann::json::parse(std::ifstream(folder.Path() + "/whole-game-report.json"), nullptr, false);
        frames = report.value("frames", 0L);
        state.ResumeTiming();
    }
    state.counters["frames"] = static_cast<double>(frames);
}
BENCHMARK(BM_WholeGameRoad)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
