#pragma once
// Provisional: replaced by the content-driven library.
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/math/Bounds.h"
#include "engine/math/Color.h"

namespace engine::render {

struct MeshVertex {
    float position[3];
    float normal[3];
    float color[3];
};
struct MeshData {
    std::vector<MeshVertex> vertices;
    std::vector<uint32_t> indices;
    Bounds bounds;
};

class MeshLibrary {
public:
    bool Load(const std::string& path);
    const MeshData* Find(std::string_view name) const;
    const MeshData& FindOrMissing(std::string_view name);

private:
    MeshData box_;
    MeshData missing_;
};

class MaterialTable {
public:
    bool Load(const std::string& path);
    const Color* Find(std::string_view name) const;
    Color FindOrMissing(std::string_view name);
};

}  // namespace engine::render
