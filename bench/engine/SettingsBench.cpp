// The cost to the frame of one Save of a typical set of changed settings
// (the commit; the store's own thread syncs it to disk meanwhile, and that
// sync runs through the loop too), and of the reads the game does on every
// progress getter. A save must cost the frame at most 2 ms.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "engine/store/SettingsStore.h"

namespace {

class BenchFolder {
public:
    BenchFolder() {
        std::string pattern = "/tmp/bearworld-bench-XXXXXX";
        if (::mkdtemp(pattern.data())) path = pattern;
    }
    ~BenchFolder() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
    std::string path;
};

void SettingsSaveTwentyKeys(benchmark::State& state) {
    BenchFolder folder;
    engine::SettingsStore store;
    store.Open(folder.path);
    int32_t round = 0;
    for (auto _ : state) {
        ++round;
        for (int i = 0; i < 16; ++i) store.SetInt("key" + std::to_string(i), round + i);
        store.SetFloat("VolMusic", static_cast<float>(round) * 0.01f);
        store.SetFloat("half", static_cast<float>(round) * 0.5f);
        store.SetString("lang", round % 2 ? "english" : "germany");
        store.SetString("first_open_date", std::to_string(round));
        benchmark::DoNotOptimize(store.Save());
    }
}
BENCHMARK(SettingsSaveTwentyKeys)->Unit(benchmark::kMicrosecond);

void SettingsGetInt(benchmark::State& state) {
    BenchFolder folder;
    engine::SettingsStore store;
    store.Open(folder.path);
    for (int i = 0; i < 40; ++i) store.SetInt("Bear_lv" + std::to_string(i), i);
    for (auto _ : state) benchmark::DoNotOptimize(store.GetInt("Bear_lv2"));
}
BENCHMARK(SettingsGetInt);

}  // namespace
