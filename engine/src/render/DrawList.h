#pragma once
// What one frame draws, as flat lists: the draw pass fills them from the
// scene, the GL backend draws them and nothing else, so the lists can be
// checked without a GPU and the backend knows nothing of the game.
#include <cstdint>
#include <vector>

#include "MeshLibrary.h"
#include "RenderMath.h"
#include "engine/math/Bounds.h"
#include "engine/math/Color.h"

namespace engine::render {

struct MeshItem {
    const MeshData* mesh = nullptr;
    Mat4 model;
    Color color;
    uint32_t id = 0;     // the object drawn (its slot), 0 for none
    float depth = 0;     // view depth, for drawing translucent items back to front
};

enum class LightKind : int { Directional = 0, Point = 1, Spot = 2 };

struct LightItem {
    LightKind kind = LightKind::Directional;
    Vector3 position;
    Vector3 direction{0, -1, 0};  // where the light shines
    Color color;                  // colour times intensity
    float range = 10;
};

// How a UI quad is filled: flat colour, a glyph from the text atlas, or a
// small icon drawn by the shader inside the quad.
enum class UiShape : int {
    Solid = 0, Glyph, MissingGlyph, Circle, Rounded, Cross, Tick, ArrowLeft, ArrowRight, Lock, Ring,
    Pause, Plus, ArrowUp, ArrowDown, Stars, Landscape
};

struct UiQuad {
    Rect rect;                    // screen pixels, origin bottom left
    float u0 = 0, v0 = 0, u1 = 0, v1 = 0;
    Color color;
    Rect clip;                    // nothing outside it is drawn
    UiShape shape = UiShape::Solid;
    uint32_t id = 0;
    int order = 0;                // the canvas's sort order
    uint32_t sequence = 0;        // drawing order within one sort order
    // A text standing in the world: drawn at `depth` (the projection's, -1
    // near to 1 far) and hidden where the world drawn there lies nearer.
    bool inWorld = false;
    float depth = 0;
};

// A model shown on a screen canvas (an item on its button): drawn into its
// holder's rectangle, evenly lit, between the UI quads, before the quad at
// `before` in the sorted list.
struct UiMesh {
    MeshItem item;  // placed in screen pixels, z towards the viewer
    Rect clip;
    int order = 0;
    uint32_t sequence = 0;
    size_t before = 0;
};

// The sun's shadow map for one frame: what casts into it, how the world maps
// onto it and how it is sampled. `light` is -1 when no light casts shadows,
// and then no depth pass is drawn.
struct ShadowMap {
    int light = -1;          // index in FrameLists::lights
    int size = 0;            // texels along each side
    bool soft = false;       // filtered over a few taps
    Mat4 matrix;             // world to the map's -1..1 cube (x, y across, z depth)
    float texelWorld = 0;    // one texel's width in world units
    float depthRange = 1;    // world units from the map's near to its far side
    std::vector<MeshItem> casters;
};

struct FrameLists {
    int width = 0, height = 0;
    bool keepIds = true;  // write the id frame beside the colour
    bool hasCamera = false;
    Mat4 view, projection;
    Vector3 cameraPosition;
    Color clearColor{0.53f, 0.75f, 0.93f, 1};
    Color ambientSky, ambientEquator, ambientGround;
    bool fog = false;
    Color fogColor;
    float fogStart = 0, fogEnd = 0;
    std::vector<LightItem> lights;
    std::vector<MeshItem> opaque, translucent;
    std::vector<UiQuad> ui;
    std::vector<UiMesh> uiMeshes;
    ShadowMap shadow;

    void Clear() {
        hasCamera = false;
        shadow.light = -1;
        shadow.casters.clear();
        lights.clear();
        opaque.clear();
        translucent.clear();
        ui.clear();
        uiMeshes.clear();
    }
};

}  // namespace engine::render
