/*
 * Describes a light's fields to the field visitor and gives access to the global quality, ambient
 * and fog settings. QualitySettings and RenderSettings hold nothing themselves: they read and
 * write the one RenderState, so a change shows to whoever reads next. The level, shadow distance
 * and fog setters refuse values out of range and leave the old ones in place.
 */
#include "engine/render/Light.h"

#include <string>

#include "RenderState.h"
#include "engine/core/Object.h"
#include "engine/log/Log.h"
#include "engine/math/MathUtil.h"
#include "engine/math/TextUtil.h"

namespace engine {

BW_REGISTER_COMPONENT(Light);

void Light::Fields(FieldVisitor& v) {
    // "type" names the component in scene data.
    v.Field("lightType", type);
    v.Field("range", range, {0, 1e6});
    v.Field("intensity", intensity, {0, 1e6});
    v.Field("color", color);
    v.Field("shadows", shadows);
    v.Field("shadowResolution", shadowResolution);
}

// This is the live list, so SetNames changes it under a caller that holds on to the reference.
const std::vector<std::string>& QualitySettings::Names() { return RenderState::Get().qualityNames; }
void QualitySettings::SetNames(std::vector<std::string> names) {
    RenderState& s = RenderState::Get();
    s.qualityNames = std::move(names);
    // A level past the end of a shorter list moves to the last entry: level 5 with three names
    // becomes 2. An empty list gives 0. A level that still fits keeps its index, whatever name now
    // stands there.
    if (s.qualityLevel >= static_cast<int>(s.qualityNames.size()))
        s.qualityLevel = s.qualityNames.empty() ? 0 : static_cast<int>(s.qualityNames.size()) - 1;
}
int QualitySettings::Level() { return RenderState::Get().qualityLevel; }
void QualitySettings::SetLevel(int level) {
    RenderState& s = RenderState::Get();
    // Refused, not clamped. While there are no names even level 0 is refused.
    if (level < 0 || level >= static_cast<int>(s.qualityNames.size())) {
        Log::Warning("Quality level " + std::to_string(level) + " out of range");
        return;
    }
    s.qualityLevel = level;
}
float QualitySettings::ShadowDistance() { return RenderState::Get().shadowDistance; }
void QualitySettings::SetShadowDistance(float d) {
    // NaN, infinite and negative distances are ignored without a warning.
    if (math::IsFinite(d) && d >= 0) RenderState::Get().shadowDistance = d;
}
ShadowQuality QualitySettings::Shadows() { return RenderState::Get().shadows; }
void QualitySettings::SetShadows(ShadowQuality s) { RenderState::Get().shadows = s; }

Color RenderSettings::AmbientLight() { return RenderState::Get().ambientLight; }
void RenderSettings::SetAmbientLight(const Color& c) { RenderState::Get().ambientLight = c; }
Color RenderSettings::AmbientSky() { return RenderState::Get().ambientSky; }
void RenderSettings::SetAmbientSky(const Color& c) { RenderState::Get().ambientSky = c; }
Color RenderSettings::AmbientEquator() { return RenderState::Get().ambientEquator; }
void RenderSettings::SetAmbientEquator(const Color& c) { RenderState::Get().ambientEquator = c; }
Color RenderSettings::AmbientGround() { return RenderState::Get().ambientGround; }
void RenderSettings::SetAmbientGround(const Color& c) { RenderState::Get().ambientGround = c; }

bool RenderSettings::Fog() { return RenderState::Get().fog; }
void RenderSettings::SetFog(bool on) { RenderState::Get().fog = on; }
Color RenderSettings::FogColor() { return RenderState::Get().fogColor; }
void RenderSettings::SetFogColor(const Color& c) { RenderState::Get().fogColor = c; }
float RenderSettings::FogStart() { return RenderState::Get().fogStart; }
float RenderSettings::FogEnd() { return RenderState::Get().fogEnd; }
void RenderSettings::SetFogDistances(float start, float end) {
    // The tests are negated so that NaN, which fails each comparison, is refused as well. Equal
    // distances are refused too, which keeps end - start above zero, and neither value is stored
    // unless both pass.
    if (!(start >= 0) || !(end > start)) {
        Log::Warning("Fog distances " + TextUtil::FormatNumber(start) + " to " + TextUtil::FormatNumber(end) +
                     " refused: they must rise from 0 or more");
        return;
    }
    RenderState::Get().fogStart = start;
    RenderState::Get().fogEnd = end;
}

}  // namespace engine
