#pragma once
// Geometry on the library's shapes: closest points, distances between convex
// shapes, triangle visits.
#include <btBulletCollisionCommon.h>

#include <cstdint>
#include <functional>
#include <vector>

#include "engine/math/Vector3.h"

namespace engine {

// A triangle mesh's shape at unit scale, built once for every mesh collider
// whose lists hold the same numbers: a scene's copies of one solid shape,
// each stretched its own way, share its tree. It lives while a collider
// uses it.
struct SharedMesh {
    SharedMesh(std::vector<float> flatVertices, std::vector<int> indices, uint64_t key);
    SharedMesh(const SharedMesh&) = delete;
    SharedMesh& operator=(const SharedMesh&) = delete;
    // Whether these lists are the ones it was built from, number for number.
    bool Holds(const std::vector<Vector3>& vertices, const std::vector<int>& triangles) const;

    const uint64_t key;
    const std::vector<float> flatVertices;  // x, y, z of each vertex
    const std::vector<int> indices;
    btTriangleIndexVertexArray array;  // over the two lists above
    btBvhTriangleMeshShape shape;
    int users = 0;
};
// The shared mesh of these (valid) lists, `key` being their contents' hash.
SharedMesh* AcquireMesh(const std::vector<Vector3>& vertices, const std::vector<int>& triangles, uint64_t key);
// One user fewer; the last one frees it. Null is let be.
void ReleaseMesh(SharedMesh* mesh);

// Closest point of the shape to `p`, both in the shape's frame; `inside` is
// set when p lies within a solid shape (the answer is then p).
btVector3 ShapeClosestPoint(const btCollisionShape* shape, const btVector3& p, bool& inside);
btVector3 ClosestOnTriangle(const btVector3& p, const btVector3& a, const btVector3& b, const btVector3& c);
// Signed distance between two convex shapes (negative when they overlap).
float ConvexDistance(const btConvexShape* a, const btTransform& ta, const btConvexShape* b, const btTransform& tb);
// A ray (radius 0) or a sphere of `radius` moving from `o` along the unit
// direction `d` against a box, sphere or capsule, in the shape's frame: the
// first contact within maxT, exact at any size. The point lies on the shape;
// the normal points back at the caster. False for other shapes and misses.
bool ShapeSweep(const btCollisionShape* shape, const btVector3& o, const btVector3& d, float radius, float maxT,
                float& t, btVector3& point, btVector3& normal);
// Every triangle of a (scaled) triangle mesh shape touching the local box.
void ForEachTriangle(const btCollisionShape* mesh, const btVector3& lo, const btVector3& hi,
                     const std::function<void(const btVector3*, int)>& visit);

}  // namespace engine
