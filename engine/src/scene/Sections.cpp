// The scene-level data sections of the engine's modules.
#include <filesystem>

#include "SceneLoading.h"
#include "engine/core/Engine.h"
#include "engine/log/Log.h"
#include "engine/nav/NavMesh.h"
#include "engine/nav/NavSystem.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/Light.h"

namespace engine {

namespace {

struct WalkableBox {
    Vector3 center;
    Vector3 size{1, 1, 1};
    void Fields(FieldVisitor& v) {
        v.Field("center", center);
        v.Field("size", size);
    }
};

struct NavigationSection {
    std::string baked;
    NavBuildSettings settings;
    std::vector<WalkableBox> boxes;
    std::vector<Vector3> vertices;
    std::vector<int> triangles;

    void Fields(FieldVisitor& v) {
        v.Field("baked", baked);
        v.Record("settings", [&](FieldVisitor& s) {
            s.Field("cellSize", settings.cellSize, FieldLimits{0.01, 10});
            s.Field("cellHeight", settings.cellHeight, FieldLimits{0.01, 10});
            s.Field("agentHeight", settings.agentHeight, FieldLimits{0.1, 100});
            s.Field("agentRadius", settings.agentRadius, FieldLimits{0, 100});
            s.Field("agentMaxClimb", settings.agentMaxClimb, FieldLimits{0, 100});
            s.Field("agentMaxSlope", settings.agentMaxSlope, FieldLimits{0, 90});
        });
        v.Field("boxes", boxes);
        v.Field("vertices", vertices);
        v.Field("triangles", triangles);
    }
};

// The top face of each box, wound clockwise seen from above.
void AddBoxTops(const std::vector<WalkableBox>& boxes, std::vector<Vector3>& verts, std::vector<int>& tris) {
    for (const WalkableBox& b : boxes) {
        Vector3 h = b.size * 0.5f;
        float y = b.center.y + h.y;
        int base = static_cast<int>(verts.size());
        verts.push_back({b.center.x - h.x, y, b.center.z - h.z});
        verts.push_back({b.center.x - h.x, y, b.center.z + h.z});
        verts.push_back({b.center.x + h.x, y, b.center.z + h.z});
        verts.push_back({b.center.x + h.x, y, b.center.z - h.z});
        for (int i : {0, 1, 2, 0, 2, 3}) tris.push_back(base + i);
    }
}

void LoadNavigation(SceneHandle, const nlohmann::json& data, const std::string& file) {
    NavigationSection nav;
    if (!ReadFields(data, file + ": section 'navigation'", [&](FieldVisitor& v) { nav.Fields(v); })) {
        Log::Error(file + ": navigation mesh not built: the section has errors");
        return;
    }
    std::vector<Vector3> verts = nav.vertices;
    std::vector<int> tris = nav.triangles;
    AddBoxTops(nav.boxes, verts, tris);
    if (tris.empty()) {
        Log::Warning(file + ": section 'navigation' has no walkable geometry");
        return;
    }
    std::string baked;
    if (!nav.baked.empty()) {
        if (nav.baked.find('/') != std::string::npos || nav.baked.find("..") != std::string::npos) {
            Log::Error(file + ": navigation bake name '" + nav.baked + "' refused");
            return;
        }
        baked = Engine::Get().Config().contentDir;
        if (baked.empty()) baked = "content";
        baked += "/scenes/" + nav.baked;
    }
    std::unique_ptr<NavMesh> mesh = baked.empty() ? NavMesh::Build(verts, tris, nav.settings)
                                                  : NavMesh::LoadOrBake(baked, verts, tris, nav.settings);
    if (!mesh) {
        Log::Error(file + ": navigation mesh could not be built");
        return;
    }
    Engine::Get().Module<NavSystem>().SetMesh(std::move(mesh));
}

// The light a scene is drawn in: its ambient colours and its fog.
struct RenderSection {
    Color ambientSky = RenderSettings::AmbientSky();
    Color ambientEquator = RenderSettings::AmbientEquator();
    Color ambientGround = RenderSettings::AmbientGround();
    bool fog = RenderSettings::Fog();
    Color fogColor = RenderSettings::FogColor();
    float fogStart = RenderSettings::FogStart();
    float fogEnd = RenderSettings::FogEnd();

    void Fields(FieldVisitor& v) {
        v.Field("ambientSky", ambientSky);
        v.Field("ambientEquator", ambientEquator);
        v.Field("ambientGround", ambientGround);
        v.Field("fog", fog);
        v.Field("fogColor", fogColor);
        v.Field("fogStart", fogStart, FieldLimits{0, 1e6});
        v.Field("fogEnd", fogEnd, FieldLimits{0, 1e6});
    }
};

void LoadRender(SceneHandle, const nlohmann::json& data, const std::string& file) {
    RenderSection r;
    if (!ReadFields(data, file + ": section 'render'", [&](FieldVisitor& v) { r.Fields(v); })) return;
    RenderSettings::SetAmbientSky(r.ambientSky);
    RenderSettings::SetAmbientEquator(r.ambientEquator);
    RenderSettings::SetAmbientGround(r.ambientGround);
    RenderSettings::SetFog(r.fog);
    RenderSettings::SetFogColor(r.fogColor);
    RenderSettings::SetFogDistances(r.fogStart, r.fogEnd);
}

}  // namespace

void RegisterEngineSections() {
    static bool done = false;
    if (done) return;
    done = true;
    SceneManager::SetSectionHandler("navigation", LoadNavigation);
    SceneManager::SetSectionHandler("render", LoadRender);
    RegisterPhysicsSceneSection();
}

}  // namespace engine
