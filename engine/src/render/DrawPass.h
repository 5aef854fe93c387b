#pragma once
// The draw pass: reads the loaded scenes after a frame (renderers with their
// mesh holders and materials, lights, the main camera, line renderers,
// playing particle systems, blob shadows, the screen canvases and the
// overlay labels) and writes them into the frame's flat lists. It only reads
// game state.
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "DrawList.h"
#include "MeshLibrary.h"
#include "engine/render/TextLayout.h"

namespace engine {
class Camera;
class Light;
class Object;
class Renderer;
}

namespace engine::render {

// Sprites are named colours or icons (content/data/Sprites.json).
struct SpriteLook {
    Color color = Color::White();
    UiShape shape = UiShape::Solid;
};

class DrawPass {
public:
    // Reads the mesh library, the material table and the sprite table from
    // the content folder's data files; what is missing is logged.
    explicit DrawPass(const std::string& contentDir);

    void Build(int width, int height, FrameLists& out);

    // Object ids as the frame writes them.
    static uint32_t IdOf(const Object* o);

private:
    struct UiContext {
        Rect clip;
        float alpha = 1;
        int order = 0;
        bool onCanvas = false;
    };
    void BuildScene(FrameLists& out);
    void AddMesh(const Object& o, FrameLists& out);
    void AddUiMesh(const Object& o, const UiContext& ctx, FrameLists& out);
    Color ColorOf(const Renderer& renderer, const std::string& mesh);
    void AddLines(const Object& o, FrameLists& out);
    void AddParticles(const Object& o, FrameLists& out);
    static float LensFade(const Vector3& at, const FrameLists& out);
    void AddShadow(const Object& o, FrameLists& out);
    void AddWorldText(const Object& o, FrameLists& out);
    void WalkUi(const Object& o, UiContext ctx, FrameLists& out);
    void AddText(std::string_view text, float pixelSize, const Rect& box, int anchor, bool wrap, Color color,
                 const UiContext& ctx, uint32_t id, FrameLists& out);
    void AddOverlay(FrameLists& out);
    void Push(FrameLists& out, const MeshItem& item);
    bool InView(const MeshItem& item) const;
    void TakeShadowLight(const Light& light, FrameLists& out);
    void FitShadow(const Camera& camera, float aspect, FrameLists& out);
    const SpriteLook& Sprite(const std::string& name);

    MeshLibrary meshes_;
    MaterialTable materials_;
    std::unordered_map<std::string, SpriteLook> sprites_;
    std::unordered_set<std::string> unknownSprites_;
    TextLines text_;
    UiContext screen_;
    FrameLists* lists_ = nullptr;
    Mat4 viewProjection_;
    Mat4 viewMatrix_;
    float pixelsPerUnit_ = 1;  // at one unit of depth
};

}  // namespace engine::render
