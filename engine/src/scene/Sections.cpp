// The scene-level data sections of the engine's modules.
#include <filesystem>

#include "SceneLoading.h"
#include "engine/core/Engine.h"
#include "engine/log/Log.h"
#include "engine/math/TextUtil.h"
#include "engine/nav/NavMesh.h"
#include "engine/nav/NavSystem.h"
#include "engine/physics/PhysicsWorld.h"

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

// A bake lives beside the scenes under a plain name of its own kind, so a
// rebuilt bake can never land on a scene or another content file.
bool IsBakeName(const std::string& name) {
    const std::string_view kEnd = ".navmesh";
    return name.size() > kEnd.size() && name.compare(name.size() - kEnd.size(), kEnd.size(), kEnd) == 0 &&
           name.find_first_of(std::string("/\\\0", 3)) == std::string::npos && name.find("..") == std::string::npos;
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
    if (!nav.baked.empty() && !IsBakeName(nav.baked)) {
        // Built without a bake: the enemies still find their way.
        Log::Error(file + ": navigation bake name '" + TextUtil::Escaped(nav.baked) +
                   "' refused (a plain file name ending in .navmesh); the mesh is built without a bake");
    } else if (!nav.baked.empty()) {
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

}  // namespace

void RegisterEngineSections() {
    static bool done = false;
    if (done) return;
    done = true;
    SceneManager::SetSectionHandler("navigation", LoadNavigation);
    RegisterPhysicsSceneSection();
}

}  // namespace engine
