/*
 * Builds the triangle meshes and looks up the material colours that drawing asks for by name. A
 * mesh file lists parts, each a primitive with a placement and a colour; ReadPart checks them and
 * Compose merges them into one mesh. Both libraries load through LoadEntries, which drops a bad
 * entry with a logged reason and keeps the rest. Lookups through FindOrMissing always give
 * something to draw, with magenta marking a name that is not there.
 */
#include "render/MeshLibrary.h"

#include <array>
#include <cmath>
#include <functional>

#include <nlohmann/json.hpp>

#include "engine/log/Log.h"
#include "engine/math/Quaternion.h"
#include "engine/resource/Json.h"
#include "engine/store/FileSystem.h"

namespace engine::render {

namespace {

constexpr float kPi = 3.14159265358979f;
// Around the Y axis, and from pole to pole on a sphere: enough that a coin or
// a bear's head reads round at phone sizes.
constexpr int kSegments = 12;
constexpr int kSphereRings = 6;
// Half the sphere's rings for half its range of latitude, so both step by 30 degrees.
constexpr int kCapRings = 3;

// The one list of shapes: it answers PrimitiveNamed, fills the library's primitives, and its
// length sizes the per-shape cache in Compose. Each Primitive needs a row here, and its enum value
// must stay below that length.
constexpr std::array<std::pair<std::string_view, Primitive>, 6> kPrimitiveNames{{
    {"box", Primitive::Box},
    {"sphere", Primitive::Sphere},
    {"capsule", Primitive::Capsule},
    {"cylinder", Primitive::Cylinder},
    {"cone", Primitive::Cone},
    {"plane", Primitive::Plane},
}};

Vector3 PositionOf(const MeshVertex& v) { return {v.position[0], v.position[1], v.position[2]}; }
Vector3 NormalOf(const MeshVertex& v) { return {v.normal[0], v.normal[1], v.normal[2]}; }

// Collects vertices and triangles for one mesh. Winding is settled in Triangle from the vertex
// normals, so the shape methods need not care in which direction they list corners, but their
// normals must face outward.
class Builder {
public:
    uint32_t Vertex(const Vector3& p, const Vector3& n) {
        // White, since a primitive has no colour of its own; Compose writes the part's colour
        // instead.
        mesh_.vertices.push_back({{p.x, p.y, p.z}, {n.x, n.y, n.z}, {1, 1, 1}});
        return static_cast<uint32_t>(mesh_.vertices.size() - 1);
    }

    // Orders the corners so the triangle is counter-clockwise seen from the
    // side its vertex normals face; triangles without area (a pole's or an
    // apex's) are left out.
    void Triangle(uint32_t a, uint32_t b, uint32_t c) {
        const auto& v = mesh_.vertices;
        Vector3 pa = PositionOf(v[a]);
        Vector3 cross = Vector3::Cross(PositionOf(v[b]) - pa, PositionOf(v[c]) - pa);
        // The cross product is twice the triangle's area long, so this drops areas below about
        // 5e-7.
        if (cross.SqrMagnitude() < 1e-12f) return;
        // For corners (0,0,0), (1,0,0), (0,0,1) with normals pointing up, the cross product is
        // (0,-1,0). Its dot product with up is negative, so the order is kept.
        Vector3 outward = NormalOf(v[a]) + NormalOf(v[b]) + NormalOf(v[c]);
        // Left-handed: counter-clockwise from outside puts the cross product inward.
        if (Vector3::Dot(cross, outward) > 0) std::swap(b, c);
        mesh_.indices.insert(mesh_.indices.end(), {a, b, c});
    }

    // The corners must run around the rim, as the quad is split along a to c. Where one edge has
    // shrunk to a point, as at a pole, one half is dropped and the other still closes the surface.
    void Quad(uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
        Triangle(a, b, c);
        Triangle(a, c, d);
    }

    // A flat face: the rectangle centre +- u +- v, facing n.
    void Face(const Vector3& centre, const Vector3& u, const Vector3& v, const Vector3& n) {
        // u and v are half the sides. Each face gets four vertices of its own, so its flat normal
        // is not shared with the faces it meets at an edge.
        uint32_t a = Vertex(centre - u - v, n), b = Vertex(centre + u - v, n);
        uint32_t c = Vertex(centre + u + v, n), d = Vertex(centre - u + v, n);
        Quad(a, b, c, d);
    }

    // A surface of revolution about Y with smooth normals; each profile point
    // is a radius, a height and the normal's radial and vertical parts.
    struct ProfilePoint {
        float radius, y, normalRadial, normalY;
    };
    void Lathe(const std::vector<ProfilePoint>& profile) {
        const uint32_t first = static_cast<uint32_t>(mesh_.vertices.size());
        // One column more than there are segments: the last repeats the first, so a ring is 13
        // vertices.
        const uint32_t columns = kSegments + 1;
        for (const ProfilePoint& p : profile) {
            for (int s = 0; s <= kSegments; ++s) {
                // The remainder sends the last column back to angle 0, so both sides of the seam
                // have exactly the same position and no crack can open from rounding.
                float t = 2 * kPi * static_cast<float>(s % kSegments) / kSegments;
                float cx = std::cos(t), cz = std::sin(t);
                Vertex({p.radius * cx, p.y, p.radius * cz}, Vector3(p.normalRadial * cx, p.normalY, p.normalRadial * cz).Normalized());
            }
        }
        // Written as r + 1 < size because size() - 1 would wrap around for an empty profile.
        for (uint32_t r = 0; r + 1 < profile.size(); ++r)
            for (uint32_t s = 0; s < kSegments; ++s) {
                // Column s of ring r; adding columns gives the same column one ring on. With first
                // 0, ring 1 and column 2 the corners are 15, 16, 29 and 28.
                uint32_t a = first + r * columns + s;
                Quad(a, a + 1, a + 1 + columns, a + columns);
            }
    }

    // A flat disc at height y facing up (+1) or down (-1).
    void Disc(float radius, float y, float facing) {
        // The rim gets its own vertices, apart from those of the side it closes, because the
        // normals there differ.
        Vector3 n{0, facing, 0};
        uint32_t centre = Vertex({0, y, 0}, n);
        uint32_t first = static_cast<uint32_t>(mesh_.vertices.size());
        for (int s = 0; s < kSegments; ++s) {
            float t = 2 * kPi * static_cast<float>(s) / kSegments;
            Vertex({radius * std::cos(t), y, radius * std::sin(t)}, n);
        }
        // The remainder closes the fan: the last triangle joins rim vertex 11 to rim vertex 0.
        for (uint32_t s = 0; s < kSegments; ++s) Triangle(centre, first + s, first + (s + 1) % kSegments);
    }

    // Rings of a sphere of this radius from latitude `from` to `to` (radians),
    // its centre raised by lift.
    static void Rings(std::vector<ProfilePoint>& out, float radius, float lift, float from, float to, int rings) {
        // Both ends are included, so this adds rings + 1 points. A sphere's six rings give seven,
        // from pole to pole.
        for (int k = 0; k <= rings; ++k) {
            float phi = from + (to - from) * static_cast<float>(k) / rings;
            float c = std::cos(phi), s = std::sin(phi);
            // The poles sit exactly on the axis, or bounds would miss them by float noise.
            if (std::fabs(c) < 1e-6f) c = 0;
            // c and s are also the normal, as it points straight out from the sphere's centre
            // whatever the radius or lift.
            out.push_back({radius * c, lift + radius * s, c, s});
        }
    }

    // Moves the mesh out, so this has to be the last call on a builder.
    MeshData Take() { return std::move(mesh_); }

private:
    MeshData mesh_;
};

void ComputeBounds(MeshData& mesh) {
    // Without vertices there is no first corner to start from, so the bounds are the default ones.
    if (mesh.vertices.empty()) {
        mesh.bounds = Bounds();
        return;
    }
    Vector3 lo = PositionOf(mesh.vertices[0]), hi = lo;
    for (const MeshVertex& v : mesh.vertices) {
        lo = Vector3::Min(lo, PositionOf(v));
        hi = Vector3::Max(hi, PositionOf(v));
    }
    mesh.bounds = Bounds::FromMinMax(lo, hi);
}

// -- reading the files ------------------------------------------------------

// The entries of the file's one top-level object (`key`), or null with the
// reason logged when the file cannot be read as such.
std::optional<nlohmann::json> ReadEntries(const std::string& path, const char* key, const std::string& what) {
    std::string text;
    if (!Files::ReadText(path, text)) {
        Log::Error(what + " '" + path + "' cannot be read");
        return std::nullopt;
    }
    std::optional<nlohmann::json> doc = Json::Parse(text, path);
    if (!doc) return std::nullopt;
    // contains is asked before [] because [] on a json object that can be changed would add the
    // missing key.
    if (!doc->is_object() || !doc->contains(key) || !(*doc)[key].is_object()) {
        Log::Error(what + " '" + path + "': expected {\"" + key + "\": {\"<name>\": ...}}");
        return std::nullopt;
    }
    return (*doc)[key];
}

// Reads the entries of a library file into `into` (replacing what it held)
// through read, which answers the value or the reason it has none; each
// entry left out is logged with its name.
template <class Value, class Read>
bool LoadEntries(const std::string& path, const char* key, const std::string& what, const char* noun,
                 std::map<std::string, Value, std::less<>>& into, Read read) {
    std::optional<nlohmann::json> entries = ReadEntries(path, key, what);
    if (!entries) return false;
    // Entries are gathered aside and moved in at the end, so a file that cannot be read leaves the
    // old contents in place, while a readable one replaces them entirely, even if some of its
    // entries are left out.
    std::map<std::string, Value, std::less<>> loaded;
    for (const auto& [name, entry] : entries->items()) {
        std::string why;
        std::optional<Value> value = read(name, entry, why);
        if (value) loaded.emplace(name, std::move(*value));
        else Log::Error(std::string(noun) + " '" + name + "' in '" + path + "' " + why + "; left out");
    }
    into = std::move(loaded);
    return true;
}

// Reads up to four numbers into out; the reason when they are not numbers.
bool ReadNumbers(const nlohmann::json& value, size_t minCount, size_t maxCount, float* out, std::string& why) {
    // out must have room for maxCount numbers. Places past the end of a shorter list keep what the
    // caller put there, which is how an optional last number gets its default.
    if (!value.is_array() || value.size() < minCount || value.size() > maxCount) {
        why = minCount == maxCount ? "needs " + std::to_string(minCount) + " numbers"
                                   : "needs " + std::to_string(minCount) + " to " + std::to_string(maxCount) + " numbers";
        return false;
    }
    for (size_t i = 0; i < value.size(); ++i) {
        if (!value[i].is_number()) {
            why = "needs numbers";
            return false;
        }
        out[i] = value[i].get<float>();
        // Checked after narrowing to float: 1e300 is finite in the file but does not fit in a
        // float.
        if (!std::isfinite(out[i])) {
            why = "needs finite numbers";
            return false;
        }
    }
    return true;
}

// NaN would pass both comparisons, so this relies on ReadNumbers having refused it first.
bool InUnitRange(const float* v, size_t n) {
    for (size_t i = 0; i < n; ++i)
        if (v[i] < 0 || v[i] > 1) return false;
    return true;
}

// The part, or the reason it is not one.
std::optional<MeshPart> ReadPart(const nlohmann::json& j, std::string& why) {
    if (!j.is_object()) {
        why = "is not an object";
        return std::nullopt;
    }
    MeshPart part;
    // Keys may come in any order, and those left out keep MeshPart's defaults; only the shape is
    // required. The first problem found ends the reading, and why is worded to follow the part's
    // number in the log.
    for (const auto& [key, value] : j.items()) {
        float v[3] = {0, 0, 0};
        std::string detail;
        if (key == "shape") {
            std::optional<Primitive> shape = value.is_string() ? PrimitiveNamed(value.get<std::string>()) : std::nullopt;
            if (!shape) {
                why = "has the unknown shape " + value.dump() + " (box, sphere, capsule, cylinder, cone or plane)";
                return std::nullopt;
            }
            part.shape = *shape;
            continue;
        }
        // The four keys that hold three numbers share one path below, which writes through this
        // pointer only after the checks have passed.
        Vector3* target = key == "position" ? &part.position
                          : key == "rotation" ? &part.rotation
                          : key == "scale"    ? &part.scale
                          : key == "color"    ? &part.color
                                              : nullptr;
        // An unknown key fails the part, so a misspelt one is reported instead of quietly leaving
        // a default.
        if (!target) {
            why = "has the unknown key '" + key + "'";
            return std::nullopt;
        }
        if (!ReadNumbers(value, 3, 3, v, detail)) {
            why = "'" + key + "' " + detail;
            return std::nullopt;
        }
        if (key == "scale" && (v[0] <= 0 || v[1] <= 0 || v[2] <= 0)) {
            // A zero scale has no normals and a negative one turns the part inside out.
            why = "'scale' needs numbers above 0";
            return std::nullopt;
        }
        if (key == "color" && !InUnitRange(v, 3)) {
            why = "'color' needs numbers from 0 to 1";
            return std::nullopt;
        }
        *target = {v[0], v[1], v[2]};
    }
    if (!j.contains("shape")) {
        why = "has no shape";
        return std::nullopt;
    }
    return part;
}

// Logged once per name by both lookups.
bool FirstReport(std::set<std::string, std::less<>>& reported, std::string_view name) {
    // A name that is missing may be asked for again in each frame, and this keeps the log to one
    // line. The set compares without a fixed key type, so the usual repeat is found without
    // building a string.
    if (reported.find(name) != reported.end()) return false;
    reported.emplace(name);
    return true;
}

template <class Map>
std::vector<std::string> KeysOf(const Map& map) {
    std::vector<std::string> out;
    // For a std::map, as both callers pass, the keys come out sorted.
    for (const auto& entry : map) out.push_back(entry.first);
    return out;
}

}  // namespace

std::optional<Primitive> PrimitiveNamed(std::string_view name) {
    for (const auto& [n, p] : kPrimitiveNames)
        if (n == name) return p;
    return std::nullopt;
}

// Each shape is centred on the origin and fits a cube of side 1, reaching 0.5 from the centre, so
// a part's scale reads directly as its size for a box. The capsule is the slim one, 0.5 wide and 1
// high.
MeshData BuildPrimitive(Primitive shape) {
    Builder b;
    const float h = 0.5f;
    switch (shape) {
        case Primitive::Box:
            b.Face({h, 0, 0}, {0, h, 0}, {0, 0, h}, {1, 0, 0});
            b.Face({-h, 0, 0}, {0, h, 0}, {0, 0, h}, {-1, 0, 0});
            b.Face({0, h, 0}, {h, 0, 0}, {0, 0, h}, {0, 1, 0});
            b.Face({0, -h, 0}, {h, 0, 0}, {0, 0, h}, {0, -1, 0});
            b.Face({0, 0, h}, {h, 0, 0}, {0, h, 0}, {0, 0, 1});
            b.Face({0, 0, -h}, {h, 0, 0}, {0, h, 0}, {0, 0, -1});
            break;
        case Primitive::Plane:
            // A single face turned up, without a back, which is why the plane is the one shape not
            // marked closed below.
            b.Face({0, 0, 0}, {h, 0, 0}, {0, 0, h}, {0, 1, 0});
            break;
        case Primitive::Sphere: {
            std::vector<Builder::ProfilePoint> profile;
            // From the top pole to the bottom one, in steps of 30 degrees.
            Builder::Rings(profile, h, 0, kPi / 2, -kPi / 2, kSphereRings);
            b.Lathe(profile);
            break;
        }
        case Primitive::Capsule: {
            // Radius 0.25: two caps of 0.25 and a straight middle of 0.5.
            const float radius = 0.25f, lift = 0.25f;
            std::vector<Builder::ProfilePoint> profile;
            // The upper cap ends at y = 0.25 and the lower one begins at y = -0.25, both at full
            // radius. Lathe joins successive rings, so the quads between these two form the
            // straight middle.
            Builder::Rings(profile, radius, lift, kPi / 2, 0, kCapRings);
            Builder::Rings(profile, radius, -lift, 0, -kPi / 2, kCapRings);
            b.Lathe(profile);
            break;
        }
        case Primitive::Cylinder:
            // The side's normals point straight out; the discs bring their own up and down
            // normals, which keeps the rim a sharp edge.
            b.Lathe({{h, h, 1, 0}, {h, -h, 1, 0}});
            b.Disc(h, h, 1);
            b.Disc(h, -h, -1);
            break;
        // The apex is a whole ring at radius 0, so each column has its own slanted normal there
        // and the side shades smoothly. The halves of its quads without area are dropped by
        // Triangle.
        case Primitive::Cone: {
            // The side drops 1 over a radius of 0.5, so its normal leans up
            // by half of its outward part.
            b.Lathe({{0, h, 1, 0.5f}, {h, -h, 1, 0.5f}});
            b.Disc(h, -h, -1);
            break;
        }
    }
    MeshData mesh = b.Take();
    ComputeBounds(mesh);
    mesh.closed = shape != Primitive::Plane;
    return mesh;
}

MeshData Compose(const std::vector<MeshPart>& parts) {
    MeshData out;
    // Each primitive is built at most once per call, however many parts use it.
    std::array<std::optional<MeshData>, kPrimitiveNames.size()> unit;
    for (const MeshPart& part : parts) {
        auto& cached = unit[static_cast<size_t>(part.shape)];
        if (!cached) cached = BuildPrimitive(part.shape);
        const Quaternion q = Quaternion::Euler(part.rotation);
        // Taken before the part's vertices go in, since its indices count from its own first
        // vertex. After one box, which has 24 vertices, the next part's index 0 becomes 24.
        const uint32_t base = static_cast<uint32_t>(out.vertices.size());
        Vector3 lo(INFINITY, INFINITY, INFINITY), hi(-INFINITY, -INFINITY, -INFINITY);
        for (const MeshVertex& v : cached->vertices) {
            // Scale comes first, then rotation, then position: unrotated, with scale 2 and
            // position 3 along x, a vertex at 0.5 lands at 4. Rotating before scaling would skew
            // the part.
            Vector3 p = q * Vector3::Scale(PositionOf(v), part.scale) + part.position;
            lo = Vector3::Min(lo, p);
            hi = Vector3::Max(hi, p);
            // Normals take the inverse scale, so a squashed sphere still
            // faces the way its surface does.
            Vector3 n = NormalOf(v);
            // This divides by the scale, so no part may have a zero in it. ReadPart sees to that
            // for parts from a file; other callers of Compose must do so themselves.
            n = (q * Vector3(n.x / part.scale.x, n.y / part.scale.y, n.z / part.scale.z)).Normalized();
            out.vertices.push_back({{p.x, p.y, p.z}, {n.x, n.y, n.z}, {part.color.x, part.color.y, part.color.z}});
        }
        for (uint32_t i : cached->indices) out.indices.push_back(base + i);
        // One open part makes the whole mesh count as open.
        out.closed = out.closed && cached->closed;
        // One box per part, in the order of the parts and already in the mesh's own space.
        out.parts.push_back(Bounds::FromMinMax(lo, hi));
    }
    ComputeBounds(out);
    return out;
}

// -- the mesh library ---------------------------------------------------------

MeshLibrary::MeshLibrary() {
    for (const auto& [name, shape] : kPrimitiveNames) primitives_.emplace(std::string(name), BuildPrimitive(shape));
    missing_ = Compose({MeshPart{Primitive::Box, {}, {}, {1, 1, 1}, {1, 0, 1}}});
}

bool MeshLibrary::Load(const std::string& path) {
    return LoadEntries(path, "meshes", "Mesh library", "Mesh", meshes_,
                       [](const std::string& name, const nlohmann::json& parts, std::string& why) -> std::optional<MeshData> {
        // Find looks through the file's meshes before the primitives, so an entry with such a name
        // would hide the built-in shape.
        if (PrimitiveNamed(name)) {
            why = "has a built-in primitive's name";
            return std::nullopt;
        }
        if (!parts.is_array() || parts.empty()) {
            why = "needs a list of parts";
            return std::nullopt;
        }
        std::vector<MeshPart> read;
        for (size_t i = 0; i < parts.size(); ++i) {
            std::optional<MeshPart> part = ReadPart(parts[i], why);
            if (!part) {
                // Parts count from 0. The pieces join into a log line such as: Mesh 'x' in 'path'
                // part 1 has no shape; left out.
                why = "part " + std::to_string(i) + " " + why;
                return std::nullopt;
            }
            read.push_back(*part);
        }
        return Compose(read);
    });
}

const MeshData* MeshLibrary::Find(std::string_view name) const {
    // The pointer leads into the map, so one to a loaded mesh holds only until the next successful
    // Load; the primitives stay for as long as the library does.
    if (auto it = meshes_.find(name); it != meshes_.end()) return &it->second;
    if (auto it = primitives_.find(name); it != primitives_.end()) return &it->second;
    return nullptr;
}

const MeshData& MeshLibrary::FindOrMissing(std::string_view name) {
    // No name at all is not an error: it gets the empty mesh and no warning.
    if (name.empty()) return empty_;
    if (const MeshData* mesh = Find(name)) return *mesh;
    if (FirstReport(reported_, name))
        Log::Warning("Mesh '" + std::string(name) + "' is not in the mesh library; drawn as a magenta box");
    return missing_;
}

std::vector<std::string> MeshLibrary::Names() const { return KeysOf(meshes_); }

// -- the material table -------------------------------------------------------

bool MaterialTable::Load(const std::string& path) {
    // onMesh_ is an index derived from colors_, emptied here and rebuilt below whether or not the
    // file could be read. After a failed load colors_ still has its old entries, so the rebuild
    // restores the same index.
    onMesh_.clear();
    bool read = LoadEntries(path, "materials", "Material table", "Material", colors_,
                       [](const std::string&, const nlohmann::json& entry, std::string& why) -> std::optional<Color> {
        // The alpha starts at 1, so three numbers give an opaque colour, and the range check can
        // look at four either way.
        float c[4] = {1, 1, 1, 1};
        if (!entry.is_object() || !entry.contains("color")) {
            why = "needs {\"color\": [r, g, b, a]}";
        } else if (entry.size() != 1) {
            why = "has keys other than 'color'";
        } else if (!ReadNumbers(entry["color"], 3, 4, c, why)) {
            why = "'color' " + why;
        } else if (!InUnitRange(c, 4)) {
            why = "'color' needs numbers from 0 to 1";
        }
        // An empty reason is the sign of success here, so ReadNumbers must not write to why when
        // it returns true.
        if (!why.empty()) return std::nullopt;
        return Color(c[0], c[1], c[2], c[3]);
    });
    // A name such as "wood/crate" gives the colour of material wood on the mesh crate. The first
    // slash divides it, and a name with nothing on one side is not indexed. The full name stays in
    // colors_ as well.
    for (const auto& [name, color] : colors_)
        if (size_t slash = name.find('/'); slash != std::string::npos && slash > 0 && slash + 1 < name.size())
            onMesh_[name.substr(0, slash)].emplace_back(name.substr(slash + 1), color);
    return read;
}

Color MaterialTable::FindOrMissing(std::string_view name, std::string_view mesh) {
    // A colour for this very mesh wins; otherwise the material's general colour is used, with the
    // same fallbacks as the lookup by name alone.
    if (auto it = onMesh_.find(name); it != onMesh_.end())
        for (const auto& [on, color] : it->second)
            if (on == mesh) return color;
    return FindOrMissing(name);
}

// Null when the name is not there. The pointer holds until the next successful Load.
const Color* MaterialTable::Find(std::string_view name) const {
    auto it = colors_.find(name);
    return it == colors_.end() ? nullptr : &it->second;
}

Color MaterialTable::FindOrMissing(std::string_view name) {
    // An unnamed material draws white without a warning; magenta is kept for a name that was given
    // but not found.
    if (name.empty()) return Color::White();
    if (const Color* c = Find(name)) return *c;
    if (FirstReport(reported_, name))
        Log::Warning("Material '" + std::string(name) + "' is not in the material table; drawn magenta");
    return Color(1, 0, 1, 1);
}

// The names with a mesh after the slash are listed too, since they are keys of colors_ like the
// rest.
std::vector<std::string> MaterialTable::Names() const { return KeysOf(colors_); }

}  // namespace engine::render
