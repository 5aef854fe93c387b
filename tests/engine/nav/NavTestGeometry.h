#pragma once
// Small floors for navigation tests, wound clockwise seen from above (the
// walkable side up).
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "engine/math/Vector3.h"

namespace navtest {

// Where a bake's checksum and its tile data lie: after the magic, version,
// source hash, checksum and payload size come 13 settings and the tile size.
inline constexpr size_t kBakeChecksumAt = 16;
inline constexpr size_t kBakePayloadAt = 28;
inline constexpr size_t kBakeTileAt = kBakePayloadAt + 14 * 4;

// Gives a bake the checksum of its payload, as a deliberate edit would: the
// loader must then find any damage in the tile data itself.
inline void Reseal(std::vector<uint8_t>& bake) {
    if (bake.size() < kBakePayloadAt) return;
    uint64_t h = 1469598103934665603ull;
    for (size_t i = kBakePayloadAt; i < bake.size(); ++i) {
        h ^= bake[i];
        h *= 1099511628211ull;
    }
    for (int i = 0; i < 8; ++i) bake[kBakeChecksumAt + i] = static_cast<uint8_t>(h >> (8 * i));
}

struct Geometry {
    std::vector<engine::Vector3> vertices;
    std::vector<int> triangles;

    void Quad(float x0, float z0, float x1, float z1, float y = 0.0f) {
        int b = static_cast<int>(vertices.size());
        vertices.push_back({x0, y, z0});
        vertices.push_back({x0, y, z1});
        vertices.push_back({x1, y, z1});
        vertices.push_back({x1, y, z0});
        triangles.insert(triangles.end(), {b, b + 1, b + 2, b, b + 2, b + 3});
    }
    // One-unit cells over [0, nx) x [0, nz), leaving out the cells `hole` names.
    void Grid(int nx, int nz, const std::function<bool(int, int)>& hole = {}) {
        for (int x = 0; x < nx; ++x)
            for (int z = 0; z < nz; ++z)
                if (!hole || !hole(x, z)) Quad(float(x), float(z), float(x + 1), float(z + 1));
    }
};

// A 20 x 20 floor.
inline Geometry OpenFloor() {
    Geometry g;
    g.Quad(0, 0, 20, 20);
    return g;
}

// A 20 x 20 floor with a pit across x in [8, 12) from z = 0 up to z = 16:
// the way from one side to the other goes round its end.
inline Geometry FloorWithPit() {
    Geometry g;
    g.Grid(20, 20, [](int x, int z) { return x >= 8 && x < 12 && z < 16; });
    return g;
}

// Two 10 x 10 floors, 5 units apart.
inline Geometry TwoIslands() {
    Geometry g;
    g.Quad(0, 0, 10, 10);
    g.Quad(15, 0, 25, 10);
    return g;
}

}  // namespace navtest
