#pragma once
// The GL 3.3 core backend: draws a frame's lists into an off-screen frame of
// two attachments, the colour and the id of the object drawn at each pixel,
// and reads them back. It knows meshes, quads and colours, nothing of the
// game. Pipeline state is fixed and shading depends on nothing but the
// lists, so one moment always gives one picture.
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "../DrawList.h"

namespace engine::render {

class GlBackend {
public:
    // On the current context; false with a reason when it cannot serve.
    bool Init(std::string& error);
    ~GlBackend();

    void Draw(const FrameLists& lists);
    // Copies the frame to the current context's default framebuffer.
    void Present(int windowWidth, int windowHeight);

    void Finish();
    // Rows from the bottom, as GL reads them.
    void ReadColor(std::vector<uint8_t>& rgba);
    void ReadIds(std::vector<uint32_t>& ids);

private:
    struct GpuMesh {
        unsigned vao = 0, vbo = 0, ibo = 0;
        int indexCount = 0;
    };
    void Resize(int width, int height);
    const GpuMesh& Upload(const MeshData& mesh);
    // A linked mesh program and where its uniforms are (-1 for those its
    // variant leaves out).
    struct MeshProgram {
        unsigned id = 0;
        int viewProj = -1, camera = -1;
        int sky = -1, equator = -1, ground = -1, fog = -1, fogColor = -1, fogRange = -1;
        int lightCount = -1, lightKind = -1, lightPos = -1, lightDir = -1, lightColor = -1, lightRange = -1;
        int nearSideOnly = -1;
        int shadowLight = -1, shadowMatrix = -1, shadowMap = -1, shadowSoft = -1, shadowTexel = -1, shadowOffset = -1,
            shadowBias = -1;
        bool Link(const char* vertex, const char* fragment, std::string& error);
    };
    void Use(const MeshProgram& program);
    void DrawShadowMap(const ShadowMap& map);
    void DrawMeshes(const std::vector<MeshItem>& items, bool opaque);
    void BindInstances(size_t first);
    void Stream(unsigned buffer, size_t& capacity, const std::vector<float>& data);
    void DrawUi(const FrameLists& lists);
    void DrawUiQuads(const FrameLists& lists, size_t first, size_t end);
    void DrawUiModels(const FrameLists& lists, size_t first, size_t end);
    void UploadAtlas();

    unsigned fbo_ = 0, colorTex_ = 0, idTex_ = 0, depthRb_ = 0;
    int width_ = 0, height_ = 0;
    // The scene lit as always, the same with the sun's shadows, and depth
    // alone for the shadow map.
    MeshProgram lit_, shadowed_, depth_;
    const MeshProgram* mesh_ = &lit_;
    unsigned uiProgram_ = 0;
    unsigned shadowFbo_ = 0, shadowTex_ = 0;
    int shadowSize_ = 0;
    unsigned uiVao_ = 0, uiVbo_ = 0;
    unsigned atlasTex_ = 0;
    uint64_t atlasVersion_ = ~0ull;
    std::unordered_map<const MeshData*, GpuMesh> meshes_;
    std::vector<float> uiVertices_;
    static constexpr int kInstanceFloats = 30;
    unsigned instanceVbo_ = 0;
    size_t instanceCapacity_ = 0, uiCapacity_ = 0;
    std::vector<float> instances_;
    std::vector<uint32_t> order_;
    struct Group {
        size_t first, end;  // in order_
        float nearest;
    };
    std::vector<Group> groups_;
    std::vector<MeshItem> uiModel_;
    int uScreen_ = -1, uAtlas_ = -1, uIdPass_ = -1;
};

}  // namespace engine::render
