#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/log/Log.h"
#include "engine/store/FileSystem.h"
#include "render/MeshLibrary.h"

using namespace engine;
using namespace engine::render;

namespace {

Vector3 P(const MeshVertex& v) { return {v.position[0], v.position[1], v.position[2]}; }
Vector3 N(const MeshVertex& v) { return {v.normal[0], v.normal[1], v.normal[2]}; }
Vector3 C(const MeshVertex& v) { return {v.color[0], v.color[1], v.color[2]}; }

std::string Written(const std::string& name, const std::string& text) {
    std::string path = DataFolder::Path() + "/" + name;
    EXPECT_TRUE(Files::WriteTextAtomic(path, text));
    return path;
}

// Every triangle counter-clockwise seen from the side its normals face (in
// the left-handed frame: its cross product points against them), and every
// normal of unit length.
void ExpectWoundOutward(const MeshData& mesh, const std::string& what) {
    ASSERT_FALSE(mesh.indices.empty()) << what;
    ASSERT_EQ(mesh.indices.size() % 3, 0u) << what;
    for (const MeshVertex& v : mesh.vertices) EXPECT_NEAR(N(v).Magnitude(), 1.0f, 1e-4f) << what;
    for (size_t i = 0; i < mesh.indices.size(); i += 3) {
        ASSERT_LT(mesh.indices[i + 2], mesh.vertices.size()) << what;
        const MeshVertex &a = mesh.vertices[mesh.indices[i]], &b = mesh.vertices[mesh.indices[i + 1]],
                         &c = mesh.vertices[mesh.indices[i + 2]];
        Vector3 cross = Vector3::Cross(P(b) - P(a), P(c) - P(a));
        EXPECT_LT(Vector3::Dot(cross, N(a) + N(b) + N(c)), 0) << what << " triangle " << i / 3;
    }
}

}  // namespace

TEST(MeshLibrary, PrimitivesFillTheirUnitBoundsWithOutwardUnitNormals) {
    struct Case {
        const char* name;
        Vector3 size;
        bool closed;
        float area;  // of the smooth shape; the triangles fall a little short of a round one
    };
    const float pi = 3.14159265f;
    const Case cases[] = {
        {"box", {1, 1, 1}, true, 6},
        {"sphere", {1, 1, 1}, true, pi},
        {"cylinder", {1, 1, 1}, true, pi + pi / 2},
        {"cone", {1, 1, 1}, true, pi * 0.5f * std::sqrt(1.25f) + pi / 4},
        {"capsule", {0.5f, 1, 0.5f}, true, pi / 4 + pi / 4},
        {"plane", {1, 0, 1}, false, 1},
    };
    MeshLibrary library;
    for (const Case& c : cases) {
        const MeshData* mesh = library.Find(c.name);
        ASSERT_NE(mesh, nullptr) << c.name;
        EXPECT_TRUE(Vector3::Approximately(mesh->bounds.center, Vector3::Zero(), 1e-5f)) << c.name;
        EXPECT_TRUE(Vector3::Approximately(mesh->bounds.Size(), c.size, 1e-5f)) << c.name;
        ExpectWoundOutward(*mesh, c.name);
        // No face left out or doubled.
        float area = 0;
        for (size_t i = 0; i < mesh->indices.size(); i += 3) {
            Vector3 a = P(mesh->vertices[mesh->indices[i]]);
            area += Vector3::Cross(P(mesh->vertices[mesh->indices[i + 1]]) - a, P(mesh->vertices[mesh->indices[i + 2]]) - a)
                        .Magnitude() / 2;
        }
        EXPECT_LE(area, c.area * 1.0001f) << c.name;
        // Round shapes are faceted: their area is a little short of the curve's.
        EXPECT_GE(area, c.area * (c.name == std::string("box") || c.name == std::string("plane") ? 0.9999f : 0.93f)) << c.name;
        // The same judged by the shape alone: the cross product of a convex
        // shape's triangle points at the centre.
        for (size_t i = 0; c.closed && i < mesh->indices.size(); i += 3) {
            Vector3 a = P(mesh->vertices[mesh->indices[i]]), b = P(mesh->vertices[mesh->indices[i + 1]]),
                    d = P(mesh->vertices[mesh->indices[i + 2]]);
            EXPECT_LT(Vector3::Dot(Vector3::Cross(b - a, d - a), a + b + d), 0) << c.name << " triangle " << i / 3;
        }
        for (const MeshVertex& v : mesh->vertices) {
            // Convex shapes about the origin: a normal never faces the centre.
            if (c.closed) {
                EXPECT_GT(Vector3::Dot(N(v), P(v)), 0) << c.name;
            } else {
                EXPECT_TRUE(Vector3::Approximately(N(v), Vector3::Up(), 1e-6f)) << c.name;
            }
            EXPECT_EQ(C(v), Vector3(1, 1, 1)) << c.name;
        }
    }
    // Flat where faces meet at an edge, smooth where the surface is round.
    for (const MeshVertex& v : library.Find("box")->vertices) {
        Vector3 n = N(v);
        EXPECT_NEAR(std::fabs(n.x) + std::fabs(n.y) + std::fabs(n.z), 1.0f, 1e-6f);
        EXPECT_NEAR(Vector3::Dot(P(v), n), 0.5f, 1e-6f);
    }
    for (const MeshVertex& v : library.Find("sphere")->vertices)
        EXPECT_TRUE(Vector3::Approximately(N(v), P(v).Normalized(), 1e-4f));
    for (const MeshVertex& v : library.Find("cylinder")->vertices) {
        // A cap's normal is straight up or down, a side's level.
        const float up = std::fabs(N(v).y);
        EXPECT_TRUE(up < 1e-6f || std::fabs(up - 1) < 1e-6f) << up;
    }
}

TEST(MeshLibrary, APartIsScaledThenRotatedThenMovedAndTinted) {
    MeshLibrary library;
    ASSERT_TRUE(library.Load(Written("meshes.json", R"({"meshes": {
        "plank": [{"shape": "box", "position": [1, 2, 3], "rotation": [0, 90, 0], "scale": [2, 1, 0.5],
                   "color": [0.5, 0.25, 1]}],
        "pair": [{"shape": "sphere", "position": [-1, 0, 0]}, {"shape": "sphere", "position": [1, 0, 0]}]}})")));
    const MeshData* plank = library.Find("plank");
    ASSERT_NE(plank, nullptr);
    // A yaw of +90 turns +X to -Z: the plank's long side now runs along Z.
    EXPECT_TRUE(Vector3::Approximately(plank->bounds.center, {1, 2, 3}, 1e-5f));
    EXPECT_TRUE(Vector3::Approximately(plank->bounds.Size(), {0.5f, 1, 2}, 1e-5f));
    ExpectWoundOutward(*plank, "plank");
    int facingMinusZ = 0;
    for (const MeshVertex& v : plank->vertices) {
        EXPECT_EQ(C(v), Vector3(0.5f, 0.25f, 1));
        if (Vector3::Approximately(N(v), {0, 0, -1}, 1e-5f)) {
            ++facingMinusZ;
            EXPECT_NEAR(P(v).z, 2.0f, 1e-5f);
        }
    }
    EXPECT_EQ(facingMinusZ, 4);

    const MeshData* pair = library.Find("pair");
    ASSERT_NE(pair, nullptr);
    EXPECT_EQ(pair->vertices.size(), 2 * library.Find("sphere")->vertices.size());
    EXPECT_TRUE(Vector3::Approximately(pair->bounds.Size(), {3, 1, 1}, 1e-5f));
    ExpectWoundOutward(*pair, "pair");
}

TEST(MeshLibrary, ASquashedPartKeepsNormalsAcrossItsSurface) {
    // The rim of a sphere flattened to a disc faces sideways, the flat faces
    // up and down, as its shape does, not as the unit sphere's did.
    MeshData disc = Compose({MeshPart{Primitive::Sphere, {}, {}, {4, 0.1f, 4}, {1, 1, 1}}});
    ExpectWoundOutward(disc, "disc");
    for (const MeshVertex& v : disc.vertices) {
        Vector3 p = P(v);
        if (std::fabs(p.y) > 0.049f) {
            EXPECT_GT(std::fabs(N(v).y), 0.9f);
        }
    }
}

TEST(MeshLibrary, BadEntriesAreLoggedWithTheirNameAndLeftOut) {
    MeshLibrary library;
    ASSERT_TRUE(library.Load(Written("meshes.json", R"({"meshes": {
        "good": [{"shape": "cone"}],
        "cube": [{"shape": "cube"}],
        "flat": [{"shape": "box", "scale": [1, 0, 1]}],
        "inside_out": [{"shape": "box", "scale": [-1, 1, 1]}],
        "short": [{"shape": "box", "position": [1, 2]}],
        "bright": [{"shape": "box", "color": [2, 0, 0]}],
        "typo": [{"shape": "box", "colour": [1, 0, 0]}],
        "nothing": [],
        "shapeless": [{"position": [0, 0, 0]}],
        "box": [{"shape": "sphere"}]}})")));
    EXPECT_NE(library.Find("good"), nullptr);
    EXPECT_EQ(library.Names(), std::vector<std::string>{"good"});
    const char* expected[][2] = {
        {"cube", "unknown shape \"cube\""}, {"flat", "'scale' needs numbers above 0"},
        {"inside_out", "'scale' needs numbers above 0"}, {"short", "'position' needs 3 numbers"},
        {"bright", "'color' needs numbers from 0 to 1"}, {"typo", "unknown key 'colour'"},
        {"nothing", "needs a list of parts"}, {"shapeless", "has no shape"},
        {"box", "built-in primitive's name"},
    };
    for (const auto& [name, why] : expected) {
        EXPECT_EQ(library.Find(name) == nullptr, std::string(name) != "box") << name;
        bool found = false;
        for (const LogLine& line : Log::Lines())
            found |= line.text.find("Mesh '" + std::string(name) + "'") != std::string::npos &&
                     line.text.find(why) != std::string::npos;
        EXPECT_TRUE(found) << name << ": " << why;
    }
    // "box" stays the unit primitive, so a holder sized to a collider draws it.
    EXPECT_TRUE(Vector3::Approximately(library.Find("box")->bounds.Size(), {1, 1, 1}, 1e-6f));

    // A reload replaces what the last one read.
    ASSERT_TRUE(library.Load(Written("meshes.json", R"({"meshes": {"other": [{"shape": "plane"}]}})")));
    EXPECT_EQ(library.Find("good"), nullptr);
    EXPECT_NE(library.Find("other"), nullptr);
}

TEST(MeshLibrary, AnUnreadableFileIsFalseAndAMissingNameIsAMagentaBoxLoggedOnce) {
    MeshLibrary library;
    EXPECT_FALSE(library.Load(DataFolder::Path() + "/absent.json"));
    EXPECT_FALSE(library.Load(Written("broken.json", "{\"meshes\": [")));
    EXPECT_FALSE(library.Load(Written("list.json", "[1, 2]")));
    EXPECT_TRUE(Log::Contains("list.json': expected {\"meshes\": {\"<name>\": ...}}"));
    EXPECT_NE(library.Find("sphere"), nullptr);

    Log::ClearLines();
    const MeshData& a = library.FindOrMissing("teapot");
    const MeshData& b = library.FindOrMissing("teapot");
    EXPECT_EQ(&a, &b);
    EXPECT_TRUE(Vector3::Approximately(a.bounds.Size(), {1, 1, 1}, 1e-6f));
    for (const MeshVertex& v : a.vertices) EXPECT_EQ(C(v), Vector3(1, 0, 1));
    EXPECT_EQ(Log::Count("Mesh 'teapot' is not in the mesh library; drawn as a magenta box"), 1u);
    EXPECT_EQ(&library.FindOrMissing("box"), library.Find("box"));
    // An empty holder draws nothing.
    EXPECT_EQ(library.Find(""), nullptr);
    EXPECT_TRUE(library.FindOrMissing("").vertices.empty());
    EXPECT_TRUE(library.FindOrMissing("").indices.empty());
    EXPECT_EQ(Log::Count("not in the mesh library"), 1u);
}

TEST(MaterialTable, ReadsColoursLogsBadEntriesAndAnswersMissingOnesMagentaOnce) {
    MaterialTable table;
    EXPECT_FALSE(table.Load(DataFolder::Path() + "/absent.json"));
    ASSERT_TRUE(table.Load(Written("materials.json", R"({"materials": {
        "grass": {"color": [0.2, 0.6, 0.2]},
        "water": {"color": [0.2, 0.4, 0.9, 0.55]},
        "glow": {"color": [1.5, 1, 1]},
        "flat": {"color": [1, 1]},
        "named": {"colour": [1, 1, 1]},
        "extra": {"color": [1, 1, 1], "shine": 1},
        "bare": "red"}})")));
    ASSERT_NE(table.Find("grass"), nullptr);
    EXPECT_EQ(*table.Find("grass"), Color(0.2f, 0.6f, 0.2f, 1));
    EXPECT_EQ(*table.Find("water"), Color(0.2f, 0.4f, 0.9f, 0.55f));
    EXPECT_EQ(table.Names(), (std::vector<std::string>{"grass", "water"}));
    for (const char* bad : {"glow", "flat", "named", "extra", "bare"}) {
        EXPECT_EQ(table.Find(bad), nullptr) << bad;
        EXPECT_TRUE(Log::Contains("Material '" + std::string(bad) + "' in ")) << bad;
    }
    Log::ClearLines();
    EXPECT_EQ(table.FindOrMissing("water"), Color(0.2f, 0.4f, 0.9f, 0.55f));
    EXPECT_EQ(table.FindOrMissing("lava"), Color(1, 0, 1, 1));
    EXPECT_EQ(table.FindOrMissing("lava"), Color(1, 0, 1, 1));
    EXPECT_EQ(Log::Count("Material 'lava' is not in the material table; drawn magenta"), 1u);
    // A renderer without a material shows its mesh's own colours.
    EXPECT_EQ(table.Find(""), nullptr);
    EXPECT_EQ(table.FindOrMissing(""), Color::White());
    EXPECT_EQ(Log::Lines().size(), 1u);
}

namespace {

// Mesh and material names the shipped data gives: every "mesh" and
// "material" value (holders, renderers, the cosmetic catalogue) and the
// fields whose names the game's code puts on holders and renderers.
struct NamesUsed {
    std::map<std::string, std::string> meshes, materials;  // name -> a file that uses it

    void Walk(const nlohmann::json& j, const std::string& file) {
        if (j.is_object()) {
            for (const auto& [key, value] : j.items()) {
                if (key == "mesh" || key == "cosmeticMeshes") Add(meshes, value, file);
                if (key == "material" || key == "cosmeticMaterials" || key == "playerMaterial" ||
                    key == "transparentCage" || key == "rope_material")
                    Add(materials, value, file);
                Walk(value, file);
            }
        } else if (j.is_array()) {
            for (const auto& x : j) Walk(x, file);
        }
    }
    static void Add(std::map<std::string, std::string>& to, const nlohmann::json& value, const std::string& file) {
        if (value.is_string() && !value.get<std::string>().empty()) to.emplace(value.get<std::string>(), file);
        if (value.is_array())
            for (const auto& x : value) Add(to, x, file);
    }
};

}  // namespace

TEST(MeshLibrary, EveryMeshAndMaterialTheShippedDataNamesIsInTheFiles) {
    const std::string content = BEARWORLD_CONTENT_DIR;
    MeshLibrary library;
    MaterialTable table;
    ASSERT_TRUE(library.Load(content + "/data/Meshes.json"));
    ASSERT_TRUE(table.Load(content + "/data/Materials.json"));
    // The shipped files hold no entry that loading leaves out.
    for (const LogLine& line : Log::Lines()) EXPECT_NE(line.level, LogLevel::Error) << line.text;

    NamesUsed used;
    int files = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(content)) {
        if (entry.path().extension() != ".json") continue;
        std::ifstream in(entry.path());
        nlohmann::json j = nlohmann::json::parse(in, nullptr, false);
        ASSERT_FALSE(j.is_discarded()) << entry.path();
        used.Walk(j, entry.path().lexically_relative(content).string());
        ++files;
    }
    ASSERT_GT(files, 30);
    // The player's controller falls back to its own default skin name.
    used.materials.emplace("bear", "Scripts/PlayerController.h");
    EXPECT_GT(used.meshes.size(), 70u);
    EXPECT_GT(used.materials.size(), 30u);
    for (const auto& [name, file] : used.meshes)
        EXPECT_NE(library.Find(name), nullptr) << "mesh '" << name << "' (" << file << ") is not in Meshes.json";
    for (const auto& [name, file] : used.materials)
        EXPECT_NE(table.Find(name), nullptr) << "material '" << name << "' (" << file << ") is not in Materials.json";
}

// A model is one thing: its parts meet, each through the others, so that none
// hangs apart from the rest (the buggy's seat over its body, the cape off its
// collar). Bounds that touch within a centimetre meet.
TEST(MeshLibrary, EveryShippedModelsPartsMeet) {
    MeshLibrary library;
    ASSERT_TRUE(library.Load(std::string(BEARWORLD_CONTENT_DIR) + "/data/Meshes.json"));
    // The clock's pin stands in front of its hands, models of their own.
    const std::set<std::string> apart = {"clock_face"};
    constexpr float kTouch = 0.01f;
    auto meet = [&](const Bounds& a, const Bounds& b) {
        const Vector3 gap = Vector3::Max(a.Min() - b.Max(), b.Min() - a.Max());
        return gap.x <= kTouch && gap.y <= kTouch && gap.z <= kTouch;
    };
    for (const std::string& name : library.Names()) {
        if (apart.count(name)) continue;
        const std::vector<Bounds>& parts = library.Find(name)->parts;
        std::vector<bool> reached(parts.size(), false);
        std::vector<size_t> todo = {0};
        reached[0] = true;
        while (!todo.empty()) {
            const size_t at = todo.back();
            todo.pop_back();
            for (size_t i = 0; i < parts.size(); ++i)
                if (!reached[i] && meet(parts[at], parts[i])) {
                    reached[i] = true;
                    todo.push_back(i);
                }
        }
        for (size_t i = 0; i < parts.size(); ++i) EXPECT_TRUE(reached[i]) << name << ": part " << i << " hangs apart";
    }
}

namespace {

bool HasComponent(const nlohmann::json& object, std::string_view type) {
    for (const auto& c : object.value("components", nlohmann::json::array()))
        if (c.value("type", "") == type) return true;
    return false;
}

bool ShowsAModel(const nlohmann::json& object) {
    if (HasComponent(object, "MeshHolder") && HasComponent(object, "Renderer")) return true;
    for (const auto& child : object.value("children", nlohmann::json::array()))
        if (ShowsAModel(child)) return true;
    return false;
}

// Solid boxes that nothing carries (no body on them or above them) are the
// world's ground, walls and blocks: each shows a model, itself or through
// its children; a plain box model is stretched exactly over its collider.
void CheckStaticGeometry(const nlohmann::json& object, bool carried, const std::string& where) {
    const std::string path = where + "/" + object.value("name", object.value("template", std::string("?")));
    carried = carried || HasComponent(object, "Body");
    const auto& comps = object.value("components", nlohmann::json::array());
    for (const auto& c : comps) {
        if (c.value("type", "") != "BoxCollider" || c.value("isTrigger", false)) continue;
        if (!carried) {
            EXPECT_TRUE(ShowsAModel(object)) << path << " is solid level geometry without a model";
        }
        for (const auto& h : comps) {
            if (h.value("type", "") != "MeshHolder" || h.value("mesh", "") != "box") continue;
            EXPECT_EQ(h.value("size", nlohmann::json::array({1, 1, 1})), c.value("size", nlohmann::json::array({1, 1, 1})))
                << path;
            EXPECT_EQ(h.value("center", nlohmann::json::array({0, 0, 0})), c.value("center", nlohmann::json::array({0, 0, 0})))
                << path;
        }
        break;
    }
    for (const auto& child : object.value("children", nlohmann::json::array())) CheckStaticGeometry(child, carried, path);
}

}  // namespace

TEST(ShippedGeometry, EverySolidBlockOfTheWorldShowsAModelOverItsCollider) {
    const std::string content = BEARWORLD_CONTENT_DIR;
    int blocks = 0;
    for (const char* folder : {"/scenes", "/templates"}) {
        for (const auto& entry : std::filesystem::directory_iterator(content + folder)) {
            if (entry.path().extension() != ".json") continue;
            std::ifstream in(entry.path());
            nlohmann::json j = nlohmann::json::parse(in, nullptr, false);
            ASSERT_FALSE(j.is_discarded()) << entry.path();
            const std::string file = entry.path().filename().string();
            if (j.contains("objects")) {
                for (const auto& o : j["objects"]) CheckStaticGeometry(o, false, file);
                blocks += static_cast<int>(j["objects"].size());
            } else {
                CheckStaticGeometry(j, false, file);
            }
        }
    }
    EXPECT_GT(blocks, 100);
}
