// Heap allocations in steady frames of the hub reached from the first scene,
// with every long-lived panel up at once (the pause menu, the ad break with
// its countdown ticking, the full-screen native panel counting down, the
// app-open popup's slider) beside the same hub with none of them. The panels
// must add nothing per frame: both figures should stay at the hub's own.
#include <benchmark/benchmark.h>

#include "PelliorSDK/Native/FullScreenNativeAd.h"
#include "PelliorSDK/PanelLoadAds.h"
#include "PelliorSDK/PanelOpenAds.h"
#include "Scripts/GameManager.h"
#include "engine/core/Object.h"
#include "engine/platform/AdNetwork.h"
#include "engine/platform/JavaBridge.h"
#include "engine/store/SettingsStore.h"
#include "support/BenchSupport.h"

namespace {

void PanelAllocations(benchmark::State& state, bool panelsUp) {
    bench::ShippedScene s("loading");
    if (!s.Loaded()) {
        state.SkipWithError("scene did not load");
        return;
    }
    engine::Settings::SetInt("tutorial", 2);
    // The loader hands over to the hub and its app-open ad is closed; then
    // the full-screen ad interval passes, counted from that close.
    s.Frames(60 * 3);
    engine::AdNetworkSim::CloseShownAd();
    s.Frames(60 * 35);
    if (panelsUp) {
        if (PanelLoadAds* breakPanel = PanelLoadAds::Instance()) breakPanel->ShowPanel("bench");
        s.Frames(2);
        // The break's interstitial closes: its countdown starts ticking.
        if (!engine::NativeAdPluginSim::CloseShownAd()) engine::AdNetworkSim::CloseShownAd();
        s.Frames(2);
        if (GameManager* gm = GameManager::instance.Get()) gm->Pause();
        if (FullScreenNativeAd* frame = FullScreenNativeAd::Instance()) frame->OpenPanelOnly();
        if (PanelOpenAds* overlay = engine::Object::FindFirst<PanelOpenAds>()) overlay->StartSlider();
        if (!PanelLoadAds::Instance() || !PanelLoadAds::Instance()->IsPanelActive()) {
            state.SkipWithError("the ad break did not open");
            return;
        }
    }
    s.Frames(60);
    // A second a iteration: the break's countdown ends within 100 s.
    bench::CountSteadyAllocations(state, s, 60);
}

BENCHMARK_CAPTURE(PanelAllocations, HubWithoutPanels, false)->Iterations(8)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(PanelAllocations, HubWithEveryPanelUp, true)->Iterations(8)->Unit(benchmark::kMillisecond);

}  // namespace
