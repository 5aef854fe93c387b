#include "MeshLibrary.h"

namespace engine::render {

namespace {
MeshData Box(float r, float g, float b) {
    MeshData m;
    const float n[6][3] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    for (int f = 0; f < 6; ++f) {
        float nx = n[f][0], ny = n[f][1], nz = n[f][2];
        float ux = ny != 0 ? 1 : 0, uy = 0, uz = ny != 0 ? 0 : (nx != 0 ? 1 : 0);
        if (nz != 0) ux = 1;
        float vx = ny * uz - nz * uy, vy = nz * ux - nx * uz, vz = nx * uy - ny * ux;
        uint32_t base = static_cast<uint32_t>(m.vertices.size());
        for (int k = 0; k < 4; ++k) {
            float su = (k == 1 || k == 2) ? 0.5f : -0.5f, sv = (k >= 2) ? 0.5f : -0.5f;
            m.vertices.push_back({{nx * 0.5f + ux * su + vx * sv, ny * 0.5f + uy * su + vy * sv, nz * 0.5f + uz * su + vz * sv},
                                  {nx, ny, nz},
                                  {r, g, b}});
        }
        for (uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u}) m.indices.push_back(base + i);
    }
    m.bounds = Bounds({0, 0, 0}, {1, 1, 1});
    return m;
}
}  // namespace

bool MeshLibrary::Load(const std::string&) {
    box_ = Box(1, 1, 1);
    missing_ = Box(1, 0, 1);
    return true;
}
const MeshData* MeshLibrary::Find(std::string_view) const { return &box_; }
const MeshData& MeshLibrary::FindOrMissing(std::string_view) { return box_; }
bool MaterialTable::Load(const std::string&) { return true; }
const Color* MaterialTable::Find(std::string_view) const { return nullptr; }
Color MaterialTable::FindOrMissing(std::string_view) { return Color(0.7f, 0.7f, 0.7f, 1); }

}  // namespace engine::render
