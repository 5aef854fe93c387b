#pragma once
// Small floors for navigation tests, wound clockwise seen from above (the
// walkable side up).
#include <functional>
#include <vector>

#include "engine/math/Vector3.h"

namespace navtest {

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
