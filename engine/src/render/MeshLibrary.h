#pragma once
// The shapes and colours the draw pass looks up by name: the content's mesh
// library (named compositions of unit primitives, built once into vertex
// lists) and its material table (name to colour and opacity).
//
// Winding: seen from outside a shape, every triangle's corners run
// counter-clockwise. The engine's frame is left-handed (X right, Y up,
// Z forward), so the plain coordinate cross product (b - a) x (c - a) of a
// triangle a, b, c points into the shape, opposite its vertex normals. A part
// is never mirrored (scales are positive), so composition keeps the winding.
//
// The unit primitives, each centred at the origin:
//   box       1 x 1 x 1
//   sphere    diameter 1
//   cylinder  height 1 along +Y, diameter 1
//   cone      height 1 along +Y (apex at the top), base diameter 1
//   capsule   height 1 along +Y, caps included, diameter 0.5: a capsule as
//             wide as it is tall would be a sphere
//   plane     1 x 1 in XZ, facing +Y (one-sided)
// Spheres, capsules and the sides of cylinders and cones have smooth
// normals; box faces, caps and the plane are flat.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <map>
#include <set>
#include <vector>

#include "engine/math/Bounds.h"
#include "engine/math/Color.h"
#include "engine/math/Vector3.h"

namespace engine::render {

struct MeshVertex {
    float position[3];
    float normal[3];
    float color[3];
};

struct MeshData {
    std::vector<MeshVertex> vertices;
    // Triangles, wound as the header comment says.
    std::vector<uint32_t> indices;
    Bounds bounds;
    // Every part encloses its inside (only a plane does not): seen through,
    // such a mesh shows its near side alone.
    bool closed = true;
    // Each composed part's bounds in the mesh's frame, in the file's order
    // (none for a primitive).
    std::vector<Bounds> parts;
};

enum class Primitive { Box, Sphere, Capsule, Cylinder, Cone, Plane };

// The primitive of that name ("box", "sphere", ...), if it is one.
std::optional<Primitive> PrimitiveNamed(std::string_view name);
// The unit primitive, white.
MeshData BuildPrimitive(Primitive shape);

// One primitive of a composed mesh, placed in the mesh's frame: scaled, then
// rotated (Euler degrees, Z then X then Y), then moved; its colour tints the
// material's.
struct MeshPart {
    Primitive shape = Primitive::Box;
    Vector3 position;
    Vector3 rotation;
    Vector3 scale{1, 1, 1};
    Vector3 color{1, 1, 1};
};

MeshData Compose(const std::vector<MeshPart>& parts);

// A mesh library file: {"meshes": {"<name>": [<part>, ...], ...}}, each part
// {"shape", "position", "rotation", "scale", "color"} with all but the shape
// optional.
class MeshLibrary {
public:
    MeshLibrary();

    // Reads the library file (JSON). Bad entries are logged with the mesh
    // name and what is wrong, and left out; false only when the file itself
    // cannot be read. A new load replaces the meshes of the last one.
    bool Load(const std::string& path);
    // Null when the name is not in the library (built-in primitive names are).
    const MeshData* Find(std::string_view name) const;
    // The mesh to draw for a name: the mesh, or the magenta unit box, logging
    // "Mesh '<name>' is not in the mesh library; drawn as a magenta box" once
    // per name. An empty name is a holder with nothing in it yet (a hat slot
    // before the bear is dressed): an empty mesh, not logged.
    const MeshData& FindOrMissing(std::string_view name);

    // The names the file gave (primitives not included).
    std::vector<std::string> Names() const;

private:
    std::map<std::string, MeshData, std::less<>> primitives_;
    std::map<std::string, MeshData, std::less<>> meshes_;
    MeshData missing_;
    MeshData empty_;
    std::set<std::string, std::less<>> reported_;
};

// A material table file: {"materials": {"<name>": {"color": [r, g, b, a]}}};
// alpha may be left out (opaque), below 1 it is translucent.
class MaterialTable {
public:
    bool Load(const std::string& path);
    // Null when missing.
    const Color* Find(std::string_view name) const;
    // The colour, or magenta (1, 0, 1, 1), logging "Material '<name>' is not
    // in the material table; drawn magenta" once per name. An empty name is a
    // renderer without a material: white, so the mesh shows its own tints.
    Color FindOrMissing(std::string_view name);
    // A material's colour on one mesh: an entry named "<material>/<mesh>"
    // (a skin whose hands are darker than its body) wins over the
    // material's own on that mesh. The material's colour otherwise.
    Color FindOrMissing(std::string_view name, std::string_view mesh);

    std::vector<std::string> Names() const;

private:
    std::map<std::string, Color, std::less<>> colors_;
    // Per material, its entries for single meshes.
    std::map<std::string, std::vector<std::pair<std::string, Color>>, std::less<>> onMesh_;
    std::set<std::string, std::less<>> reported_;
};

}  // namespace engine::render
