#pragma once
// Lights and global render state: what the game writes and reads, and what
// the renderer draws the scene with.
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/math/Color.h"

namespace engine {

enum class LightType : int { Spot = 0, Directional = 1, Point = 2 };
enum class LightShadows : int { None = 0, Hard = 1, Soft = 2 };
enum class ShadowResolution : int { FromQuality = -1, Low = 0, Medium = 1, High = 2, VeryHigh = 3 };

class Light : public Component {
public:
    LightType type = LightType::Directional;
    float range = 10;
    float intensity = 1;
    Color color = Color::White();
    LightShadows shadows = LightShadows::None;
    ShadowResolution shadowResolution = ShadowResolution::FromQuality;

    void Fields(FieldVisitor& v) override;
};

enum class ShadowQuality : int { Disable = 0, HardOnly = 1, All = 2 };

// Per engine: a new engine starts from the defaults.
class QualitySettings {
public:
    static const std::vector<std::string>& Names();
    static void SetNames(std::vector<std::string> names);
    static int Level();
    // Out of range is logged and ignored.
    static void SetLevel(int level);
    static float ShadowDistance();
    static void SetShadowDistance(float distance);
    static ShadowQuality Shadows();
    static void SetShadows(ShadowQuality shadows);
};

class RenderSettings {
public:
    static Color AmbientLight();
    static void SetAmbientLight(const Color& c);
    static Color AmbientSky();
    static void SetAmbientSky(const Color& c);
    static Color AmbientEquator();
    static void SetAmbientEquator(const Color& c);
    static Color AmbientGround();
    static void SetAmbientGround(const Color& c);
    // Linear fog between two distances from the camera.
    static bool Fog();
    static void SetFog(bool on);
    static Color FogColor();
    static void SetFogColor(const Color& c);
    static float FogStart();
    static float FogEnd();
    // Negative or reversed distances are logged and ignored.
    static void SetFogDistances(float start, float end);
};

}  // namespace engine
