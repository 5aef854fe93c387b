// The scene-level data sections of the engine's modules.
#include <filesystem>

#include "SceneLoading.h"
#include "engine/core/Engine.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"
#include "engine/log/Log.h"
#include "engine/nav/NavMesh.h"
#include "engine/nav/NavSystem.h"
#include "engine/physics/Body.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/Light.h"

namespace engine {

namespace {

// One axis-aligned block of walkable ground. Only its top face reaches the mesh input, through
// AddBoxTops, so the height of `size` matters just for where that face lies.
struct WalkableBox {
    Vector3 center;
    Vector3 size{1, 1, 1};
    void Fields(FieldVisitor& v) {
        v.Field("center", center);
        v.Field("size", size);
    }
};

// The navigation data as read from a scene. The boxes and the raw vertices and triangles are both
// walkable input and are merged by LoadNavigation. An empty `baked` means the mesh is built
// without a bake file.
struct NavigationSection {
    std::string baked;
    NavBuildSettings settings;
    std::vector<WalkableBox> boxes;
    std::vector<Vector3> vertices;
    std::vector<int> triangles;

    void Fields(FieldVisitor& v) {
        v.Field("baked", baked);
        v.Record("settings", [&](FieldVisitor& s) {
            // The lower limits given for the two cell sizes and the agent height are above zero,
            // while radius, climb and slope may be 0.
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
        // A box at (0, 1, 0) of size (4, 2, 4) has half extents (2, 1, 2), so its top lies at y =
        // 2 and spans -2 to 2 in x and z.
        Vector3 h = b.size * 0.5f;
        float y = b.center.y + h.y;
        // Taken before the four corners are pushed, so the indices below count from this box's own
        // first vertex. Boxes share no vertices.
        int base = static_cast<int>(verts.size());
        verts.push_back({b.center.x - h.x, y, b.center.z - h.z});
        verts.push_back({b.center.x - h.x, y, b.center.z + h.z});
        verts.push_back({b.center.x + h.x, y, b.center.z + h.z});
        verts.push_back({b.center.x + h.x, y, b.center.z - h.z});
        // Splits the face along the diagonal from corner 0 to corner 2, keeping the same turn in
        // both triangles.
        for (int i : {0, 1, 2, 0, 2, 3}) tris.push_back(base + i);
    }
}

// One triangle, turned so that its front face looks away from `inside`.
void AddOutward(const Vector3& a, const Vector3& b, const Vector3& c, const Vector3& inside, std::vector<Vector3>& verts,
                std::vector<int>& tris) {
    // The cross product points up for the winding AddBoxTops uses, so both helpers agree on which
    // side is the front.
    const Vector3 n = Vector3::Cross(b - a, c - a);
    // A negative dot product means the normal points towards `inside`; swapping b and c then
    // reverses the winding. As this is measured on the finished points, a mirroring transform
    // still gives outward faces, and callers need not order their corners by winding.
    const bool flip = Vector3::Dot(n, (a + b + c) / 3.0f - inside) < 0;
    const int base = static_cast<int>(verts.size());
    verts.push_back(a);
    verts.push_back(flip ? c : b);
    verts.push_back(flip ? b : c);
    for (int i : {0, 1, 2}) tris.push_back(base + i);
}

// The whole surface of a local box of the object, in world space: its top
// is floor, its sides and bottom are what the agents cannot pass.
void AddSolidBox(const Transform& t, const Vector3& center, const Vector3& size, std::vector<Vector3>& verts,
                 std::vector<int>& tris) {
    const Vector3 h = size * 0.5f;
    Vector3 corner[8];
    // The bits of i choose the signs: bit 0 for x, bit 1 for y, bit 2 for z. Corner 5, binary 101,
    // is (+h.x, -h.y, +h.z). The face table relies on this numbering.
    for (int i = 0; i < 8; ++i)
        corner[i] = t.TransformPoint(center + Vector3{i & 1 ? h.x : -h.x, i & 2 ? h.y : -h.y, i & 4 ? h.z : -h.z});
    const Vector3 inside = t.TransformPoint(center);
    // Each face by its four corners, in order round it.
    static const int kFaces[6][4] = {{0, 1, 3, 2}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 3, 7, 6}, {0, 2, 6, 4}, {1, 3, 7, 5}};
    // Two triangles for each face, split along the diagonal f[0] to f[2]. This works only while
    // the table lists corners round the face; {2, 3, 7, 6} is the +y side.
    for (const auto& f : kFaces) {
        AddOutward(corner[f[0]], corner[f[1]], corner[f[2]], inside, verts, tris);
        AddOutward(corner[f[0]], corner[f[2]], corner[f[3]], inside, verts, tris);
    }
}

// Every solid collider of the scene that nothing moves (no body of its own
// or above it), so that trees, walls, cages and cliffs stand in the agents'
// way and their tops are floor where an agent fits. Round shapes go in as
// their boxes.
void AddStaticGeometry(SceneHandle scene, std::vector<Vector3>& verts, std::vector<int>& tris) {
    detail::ForEachObject([&](Object* o) {
        if (o->Scene() != scene || o->IsDestroyed() || !o->ActiveInHierarchy()) return;
        if (o->GetComponentInParent<Body>()) return;
        const Transform& t = o->GetTransform();
        for (Collider* c : o->GetComponents<Collider>()) {
            // Triggers and disabled colliders block nothing, so they leave no mark on the mesh.
            if (!c->Enabled() || c->isTrigger) continue;
            if (auto* box = dynamic_cast<BoxCollider*>(c)) {
                AddSolidBox(t, box->center, box->size, verts, tris);
            } else if (auto* ball = dynamic_cast<SphereCollider*>(c)) {
                // A radius of 0.5 gives a cube of side 1.
                AddSolidBox(t, ball->center, Vector3::One() * (2 * ball->radius), verts, tris);
            } else if (auto* capsule = dynamic_cast<CapsuleCollider*>(c)) {
                Vector3 size = Vector3::One() * (2 * capsule->radius);
                // The long axis gets the height, but never less than the diameter: radius 0.5,
                // height 2 and direction 1 give (1, 2, 1), and a height of 0.5 would count as 1. A
                // direction outside 0 to 2 leaves the plain cube.
                if (capsule->direction >= 0 && capsule->direction < 3)
                    size[capsule->direction] = std::max(capsule->height, 2 * capsule->radius);
                AddSolidBox(t, capsule->center, size, verts, tris);
            } else if (auto* mesh = dynamic_cast<MeshCollider*>(c); mesh && mesh->Validate(false)) {
                // The collider's indices start from 0, so they are shifted past the vertices
                // already gathered. The triangles keep the collider's own winding.
                const int base = static_cast<int>(verts.size());
                for (const Vector3& v : mesh->vertices) verts.push_back(t.TransformPoint(v));
                for (int i : mesh->triangles) tris.push_back(base + i);
            }
        }
    });
}

// Gathers geometry, then builds or loads a mesh and hands it to the NavSystem. Each failure logs
// and returns before SetMesh, so a bad section does not touch the mesh in use.
void LoadNavigation(SceneHandle scene, const nlohmann::json& data, const std::string& file) {
    NavigationSection nav;
    if (!ReadFields(data, file + ": section 'navigation'", [&](FieldVisitor& v) { nav.Fields(v); })) {
        Log::Error(file + ": navigation mesh not built: the section has errors");
        return;
    }
    // The section's own vertices go in first, so its triangle indices stay right without an
    // offset. Whatever is appended later adds its own base.
    std::vector<Vector3> verts = nav.vertices;
    std::vector<int> tris = nav.triangles;
    AddBoxTops(nav.boxes, verts, tris);
    // Walkable geometry given, the obstacles come from the scene itself.
    if (!tris.empty()) AddStaticGeometry(scene, verts, tris);
    // Colliders are added only once there is walkable input, so a scene with colliders alone ends
    // here.
    if (tris.empty()) {
        Log::Warning(file + ": section 'navigation' has no walkable geometry");
        return;
    }
    std::string baked;
    if (!nav.baked.empty()) {
        // The bake must be a plain file name directly in the scenes folder. Any ".." is refused,
        // even inside a name such as "a..b".
        if (nav.baked.find('/') != std::string::npos || nav.baked.find("..") != std::string::npos) {
            Log::Error(file + ": navigation bake name '" + nav.baked + "' refused");
            return;
        }
        baked = Engine::Get().Config().contentDir;
        if (baked.empty()) baked = "content";
        // With no content folder configured, "forest.nav" becomes "content/scenes/forest.nav",
        // relative to the working directory.
        baked += "/scenes/" + nav.baked;
    }
    std::unique_ptr<NavMesh> mesh = baked.empty() ? NavMesh::Build(verts, tris, nav.settings)
                                                  : NavMesh::LoadOrBake(baked, verts, tris, nav.settings);
    if (!mesh) {
        Log::Error(file + ": navigation mesh could not be built");
        return;
    }
    // Ownership of the mesh moves to the NavSystem.
    Engine::Get().Module<NavSystem>().SetMesh(std::move(mesh));
}

// The light a scene is drawn in: its ambient colours and its fog.
struct RenderSection {
    // Each member starts from the setting now in force, so a field that reading leaves alone is
    // written back unchanged by LoadRender.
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

// Reads into a local copy first and returns before the first setter if that fails, so a faulty
// section never applies half of its values.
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

// Later calls return at once, so they do not put these handlers back over ones set since.
void RegisterEngineSections() {
    static bool done = false;
    if (done) return;
    done = true;
    SceneManager::SetSectionHandler("navigation", LoadNavigation);
    SceneManager::SetSectionHandler("render", LoadRender);
    RegisterPhysicsSceneSection();
}

}  // namespace engine
