// LogEvent per event: sent at once (ready and online) and queued (offline).
// Each must stay under 0.2 us; the heap allocations of a call (every one,
// see BenchSupport) are counted too.
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>

#include "PelliorSDK/FirebaseManager.h"
#include "engine/core/Engine.h"
#include "engine/log/Log.h"
#include "engine/platform/AnalyticsService.h"
#include "engine/platform/Platform.h"
#include "engine/store/SettingsStore.h"
#include "support/BenchSupport.h"

namespace {

struct Run {
    std::string folder = [] {
        std::string pattern = "/tmp/bearworld-bench-XXXXXX";
        return ::mkdtemp(pattern.data()) ? pattern : std::string("/tmp");
    }();
    std::unique_ptr<engine::Engine> engine;
    FirebaseManager* analytics = nullptr;

    Run() {
        engine::Platform::Reset();
        engine::EngineConfig cfg;
        cfg.dataDir = folder;
        engine = std::make_unique<engine::Engine>(cfg);
        engine::Settings::Open(folder);
        analytics = FirebaseManager::Instance();
        for (int i = 0; i < 10 && !analytics->isFirebaseReady; ++i) engine->Frame();
    }
    ~Run() {
        engine.reset();
        engine::Settings::Close();
        std::error_code ec;
        if (folder != "/tmp") std::filesystem::remove_all(folder, ec);
    }
};

const FirebaseManager::Parameters kParams{{"object_name", "door"}, {"level", "level_2"}};

void BM_LogEventSent(benchmark::State& state) {
    Run run;
    const long before = bench::HeapAllocations();
    for (auto _ : state) run.analytics->LogEvent("object_hit", kParams);
    state.SetItemsProcessed(state.iterations());
    state.counters["allocs_per_event"] =
        static_cast<double>(bench::HeapAllocations() - before) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_LogEventSent);

void BM_LogEventQueued(benchmark::State& state) {
    Run run;
    engine::Platform::SetReachability(engine::NetworkReachability::NotReachable);
    int64_t n = 0;
    const long before = bench::HeapAllocations();
    for (auto _ : state) {
        run.analytics->LogEvent("object_hit", kParams);
        // The queue is unbounded by design; keep the run's memory flat.
        if (++n % 65536 == 0) {
            state.PauseTiming();
            engine::Platform::SetReachability(engine::NetworkReachability::ViaLocalArea);
            run.analytics->ProcessQueuedEvents();
            engine::AnalyticsService::ClearRecords();
            engine::Platform::SetReachability(engine::NetworkReachability::NotReachable);
            state.ResumeTiming();
        }
    }
    state.SetItemsProcessed(state.iterations());
    // The queue's own growth is counted: amortised, it is small.
    state.counters["allocs_per_event"] =
        static_cast<double>(bench::HeapAllocations() - before) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_LogEventQueued);

}  // namespace
