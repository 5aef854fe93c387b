#pragma once
// The engine's render state: one per engine, so every test starts clean.
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/Overlay.h"

namespace engine {

class RenderState : public EngineModule {
public:
    std::vector<std::string> qualityNames{"Very Low", "Low", "Medium", "High", "Very High", "Ultra"};
    int qualityLevel = 3;
    float shadowDistance = 50;
    ShadowQuality shadows = ShadowQuality::All;
    Color ambientLight{0.2f, 0.2f, 0.2f, 1};
    // Daylight: the same light the teleports give back on leaving a cave.
    Color ambientSky{0.5849056f, 0.5849056f, 0.5849056f, 1};
    Color ambientEquator{0.4556486f, 0.5246862f, 0.55f, 1};
    Color ambientGround{0.2523723f, 0.317f, 0.222851f, 1};
    bool fog = false;
    Color fogColor{0.7f, 0.8f, 0.9f, 1};
    float fogStart = 60;
    float fogEnd = 300;
    std::unordered_map<std::string, std::shared_ptr<Material>> materials;
    std::vector<OverlayLabel> labels;

    void BeginOverlay() override { labels.clear(); }

    static RenderState& Get() { return Engine::Get().Module<RenderState>(); }
};

}  // namespace engine
