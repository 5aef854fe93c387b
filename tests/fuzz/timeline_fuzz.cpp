// The runner's input timelines: parsed, then played against an empty scene.
#include "app/InputTimeline.h"
#include "engine/core/Engine.h"
#include "tests/fuzz/FuzzSupport.h"

// Input that does not parse ends before an engine is built. A parsed timeline is applied at rising
// times with one frame after each, the gaps growing from 0.5 to 999990.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::StartInput();
    bearworld::InputTimeline timeline;
    std::string error;
    if (!timeline.Parse(std::string(reinterpret_cast<const char*>(data), size), error)) return 0;
    engine::EngineConfig cfg;
    cfg.contentDir = fuzz::ContentDir();
    cfg.dataDir = fuzz::DataDir();
    engine::Engine e(cfg);
    for (double now : {0.0, 0.5, 1.0, 10.0, 1e6}) {
        timeline.Apply(now);
        e.Frame();
    }
    return 0;
}
