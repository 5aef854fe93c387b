#pragma once
// Geometry on the library's shapes: closest points, distances between convex
// shapes, triangle visits.
#include <btBulletCollisionCommon.h>

#include <functional>

namespace engine {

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
