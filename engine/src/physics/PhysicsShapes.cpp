#include "physics/PhysicsShapes.h"

#include <BulletCollision/CollisionShapes/btScaledBvhTriangleMeshShape.h>
#include <BulletCollision/CollisionShapes/btTriangleCallback.h>
#include <BulletCollision/NarrowPhaseCollision/btGjkEpaPenetrationDepthSolver.h>
#include <BulletCollision/NarrowPhaseCollision/btGjkPairDetector.h>
#include <BulletCollision/NarrowPhaseCollision/btPointCollector.h>
#include <BulletCollision/NarrowPhaseCollision/btVoronoiSimplexSolver.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <unordered_map>
#include <utility>

namespace engine {

// ---- shared meshes ---------------------------------------------------------

namespace {
// The meshes in use, by their contents' hash. Never destroyed: a collider
// may outlive the statics at exit.
std::unordered_multimap<uint64_t, SharedMesh*>& MeshesInUse() {
    static auto* meshes = new std::unordered_multimap<uint64_t, SharedMesh*>;
    return *meshes;
}

std::vector<float> Flatten(const std::vector<Vector3>& vertices) {
    static_assert(sizeof(Vector3) == 3 * sizeof(float));
    std::vector<float> flat(vertices.size() * 3);
    if (!flat.empty()) std::memcpy(flat.data(), vertices.data(), flat.size() * sizeof(float));
    return flat;
}
}  // namespace

SharedMesh::SharedMesh(std::vector<float> flat, std::vector<int> list, uint64_t hash)
    : key(hash),
      flatVertices(std::move(flat)),
      indices(std::move(list)),
      array(static_cast<int>(indices.size() / 3), const_cast<int*>(indices.data()), 3 * sizeof(int),
            static_cast<int>(flatVertices.size() / 3), const_cast<float*>(flatVertices.data()), 3 * sizeof(float)),
      shape(&array, true) {}

bool SharedMesh::Holds(const std::vector<Vector3>& vertices, const std::vector<int>& triangles) const {
    return vertices.size() * 3 == flatVertices.size() && triangles.size() == indices.size() &&
           (vertices.empty() || std::memcmp(vertices.data(), flatVertices.data(), flatVertices.size() * sizeof(float)) == 0) &&
           (triangles.empty() || std::memcmp(triangles.data(), indices.data(), indices.size() * sizeof(int)) == 0);
}

SharedMesh* AcquireMesh(const std::vector<Vector3>& vertices, const std::vector<int>& triangles, uint64_t key) {
    auto& meshes = MeshesInUse();
    auto [from, to] = meshes.equal_range(key);
    for (auto it = from; it != to; ++it)
        if (it->second->Holds(vertices, triangles)) {
            ++it->second->users;
            return it->second;
        }
    auto* mesh = new SharedMesh(Flatten(vertices), triangles, key);
    mesh->users = 1;
    meshes.emplace(key, mesh);
    return mesh;
}

void ReleaseMesh(SharedMesh* mesh) {
    if (!mesh || --mesh->users > 0) return;
    auto& meshes = MeshesInUse();
    auto [from, to] = meshes.equal_range(mesh->key);
    for (auto it = from; it != to; ++it)
        if (it->second == mesh) {
            meshes.erase(it);
            break;
        }
    delete mesh;
}

// ---- geometry --------------------------------------------------------------

namespace {
struct TriangleVisitor : btTriangleCallback {
    const std::function<void(const btVector3*, int)>* fn;
    void processTriangle(btVector3* tri, int, int index) override { (*fn)(tri, index); }
};
}  // namespace

void ForEachTriangle(const btCollisionShape* mesh, const btVector3& lo, const btVector3& hi,
                     const std::function<void(const btVector3*, int)>& visit) {
    TriangleVisitor v;
    v.fn = &visit;
    if (mesh->getShapeType() == SCALED_TRIANGLE_MESH_SHAPE_PROXYTYPE)
        static_cast<const btScaledBvhTriangleMeshShape*>(mesh)->processAllTriangles(&v, lo, hi);
    else if (mesh->getShapeType() == TRIANGLE_MESH_SHAPE_PROXYTYPE)
        static_cast<const btBvhTriangleMeshShape*>(mesh)->processAllTriangles(&v, lo, hi);
}

// Ericson, Real-Time Collision Detection, 5.1.5.
btVector3 ClosestOnTriangle(const btVector3& p, const btVector3& a, const btVector3& b, const btVector3& c) {
    btVector3 ab = b - a, ac = c - a, ap = p - a;
    float d1 = ab.dot(ap), d2 = ac.dot(ap);
    if (d1 <= 0 && d2 <= 0) return a;
    btVector3 bp = p - b;
    float d3 = ab.dot(bp), d4 = ac.dot(bp);
    if (d3 >= 0 && d4 <= d3) return b;
    float vc = d1 * d4 - d3 * d2;
    if (vc <= 0 && d1 >= 0 && d3 <= 0) return a + ab * (d1 / (d1 - d3));
    btVector3 cp = p - c;
    float d5 = ab.dot(cp), d6 = ac.dot(cp);
    if (d6 >= 0 && d5 <= d6) return c;
    float vb = d5 * d2 - d1 * d6;
    if (vb <= 0 && d2 >= 0 && d6 <= 0) return a + ac * (d2 / (d2 - d6));
    float va = d3 * d6 - d5 * d4;
    if (va <= 0 && (d4 - d3) >= 0 && (d5 - d6) >= 0) return b + (c - b) * ((d4 - d3) / ((d4 - d3) + (d5 - d6)));
    float denom = 1.0f / (va + vb + vc);
    return a + ab * (vb * denom) + ac * (vc * denom);
}

btVector3 ShapeClosestPoint(const btCollisionShape* shape, const btVector3& p, bool& inside) {
    inside = false;
    switch (shape->getShapeType()) {
        case BOX_SHAPE_PROXYTYPE: {
            btVector3 h = static_cast<const btBoxShape*>(shape)->getHalfExtentsWithMargin();
            btVector3 q(btClamped(p.x(), -h.x(), h.x()), btClamped(p.y(), -h.y(), h.y()), btClamped(p.z(), -h.z(), h.z()));
            inside = q == p;
            return q;
        }
        case SPHERE_SHAPE_PROXYTYPE: {
            float r = static_cast<const btSphereShape*>(shape)->getRadius();
            float len = p.length();
            if (len <= r) {
                inside = true;
                return p;
            }
            return p * (r / len);
        }
        case CAPSULE_SHAPE_PROXYTYPE: {
            auto* cap = static_cast<const btCapsuleShape*>(shape);
            int axis = cap->getUpAxis();
            float hh = cap->getHalfHeight(), r = cap->getRadius();
            btVector3 seg(0, 0, 0);
            seg[axis] = btClamped(p[axis], -hh, hh);
            btVector3 d = p - seg;
            float len = d.length();
            if (len <= r) {
                inside = true;
                return p;
            }
            return seg + d * (r / len);
        }
        default: {
            btVector3 best = p;
            float bestD = FLT_MAX;
            btVector3 big(1e30f, 1e30f, 1e30f);
            ForEachTriangle(shape, -big, big, [&](const btVector3* t, int) {
                btVector3 q = ClosestOnTriangle(p, t[0], t[1], t[2]);
                float d = (q - p).length2();
                if (d < bestD) {
                    bestD = d;
                    best = q;
                }
            });
            return best;
        }
    }
}

float ConvexDistance(const btConvexShape* a, const btTransform& ta, const btConvexShape* b, const btTransform& tb) {
    btVoronoiSimplexSolver simplex;
    btGjkEpaPenetrationDepthSolver depth;
    btGjkPairDetector gjk(a, b, &simplex, &depth);
    btGjkPairDetector::ClosestPointInput in;
    in.m_transformA = ta;
    in.m_transformB = tb;
    btPointCollector out;
    gjk.getClosestPoints(in, out, nullptr);
    return out.m_hasResult ? out.m_distance : FLT_MAX;
}


namespace {

// The ray hits the sphere of radius r around c at t in [0, maxT].
bool RaySphere(const btVector3& o, const btVector3& d, const btVector3& c, float r, float maxT, float& t) {
    btVector3 oc = o - c;
    float b = oc.dot(d);
    float cc = oc.length2() - r * r;
    if (cc > 0 && b > 0) return false;
    float h = b * b - cc;
    if (h < 0) return false;
    // The nearer root in the form that does not cancel on large spheres.
    float q = -b + std::sqrt(h);
    float hit = q > 0 ? cc / q : 0;
    if (hit < 0) hit = 0;
    if (hit > maxT) return false;
    t = hit;
    return true;
}

// The ray hits the capsule of radius r around the segment a-b. The side is
// solved across the axis, so a long capsule keeps its precision.
bool RayCapsule(const btVector3& o, const btVector3& d, const btVector3& a, const btVector3& b, float r, float maxT,
                float& t) {
    btVector3 ba = b - a, oa = o - a;
    float len = ba.length();
    bool found = false;
    float best = maxT;
    if (len > 1e-6f) {
        btVector3 u = ba / len;
        float along = oa.dot(u), dAlong = d.dot(u);
        btVector3 op = oa - u * along, dp = d - u * dAlong;
        float qa = dp.length2(), qb = op.dot(dp), qc = op.length2() - r * r;
        float h = qb * qb - qa * qc;
        if (qa > 1e-12f && h >= 0) {
            float hit = (-qb - std::sqrt(h)) / qa;
            float y = along + hit * dAlong;
            if (y > 0 && y < len && hit >= 0 && hit <= best) {
                best = hit;
                found = true;
            }
        }
    }
    float ts;
    if (RaySphere(o, d, a, r, best, ts)) best = ts, found = true;
    if (RaySphere(o, d, b, r, best, ts)) best = ts, found = true;
    if (found) t = best;
    return found;
}

// The ray enters the box of half extents h at t in [0, maxT]; `axis` is the
// face it came through.
bool RayBox(const btVector3& o, const btVector3& d, const btVector3& h, float maxT, float& t, int& axis) {
    float enter = 0, leave = maxT;
    axis = -1;
    for (int i = 0; i < 3; ++i) {
        if (std::fabs(d[i]) < 1e-12f) {
            if (o[i] < -h[i] || o[i] > h[i]) return false;
            continue;
        }
        float inv = 1.0f / d[i];
        float t0 = (-h[i] - o[i]) * inv, t1 = (h[i] - o[i]) * inv;
        if (t0 > t1) std::swap(t0, t1);
        if (t0 > enter) enter = t0, axis = i;
        if (t1 < leave) leave = t1;
        if (enter > leave) return false;
    }
    t = enter;
    return true;
}

// Which edges of a box a sphere's path cannot reach before the nearest
// contact found on its faces: an edge's capsule lies in the box of the edge
// grown by the radius, and the path, up to that contact, passes that box by
// more than the room, on a side across the edge. The room is far past what
// rounding moves the capsule's test by at these sizes, and only edges that
// the path crosses at a fair slant, or runs exactly along, are passed over
// (nearly along an edge the test of the capsule's side is ill-conditioned;
// exactly along it, that test is not made, and its end spheres' are sound):
// the contact found is the one the test of every edge would have found, to
// the last bit.
struct EdgeReach {
    btVector3 lo, hi, d;
    float radius, room;
    EdgeReach(const btVector3& o, const btVector3& dir, const btVector3& h, float r, float maxT)
        : lo(o), hi(o), d(dir), radius(r) {
        btVector3 end = o + dir * maxT;
        lo.setMin(end);
        hi.setMax(end);
        float scale = 2 * (MaxAbs(o) + MaxAbs(h)) + r + maxT;
        room = 1e-2f * (1 + scale);
    }
    static float MaxAbs(const btVector3& v) { return std::max({std::fabs(v.x()), std::fabs(v.y()), std::fabs(v.z())}); }
    // Whether the path keeps clear of the edge through `a` across axes j and k.
    bool Clear(const btVector3& a, int j, int k) const {
        if (d[j] * d[j] + d[k] * d[k] < 0.01f && (d[j] != 0 || d[k] != 0)) return false;
        float reach = radius + room;
        return lo[j] > a[j] + reach || hi[j] < a[j] - reach || lo[k] > a[k] + reach || hi[k] < a[k] - reach;
    }
};

}  // namespace

bool ShapeSweep(const btCollisionShape* shape, const btVector3& o, const btVector3& d, float radius, float maxT,
                float& t, btVector3& point, btVector3& normal) {
    switch (shape->getShapeType()) {
        case SPHERE_SHAPE_PROXYTYPE: {
            float r = static_cast<const btSphereShape*>(shape)->getRadius();
            if (!RaySphere(o, d, btVector3(0, 0, 0), r + radius, maxT, t)) return false;
            break;
        }
        case CAPSULE_SHAPE_PROXYTYPE: {
            auto* cap = static_cast<const btCapsuleShape*>(shape);
            btVector3 a(0, 0, 0);
            a[cap->getUpAxis()] = cap->getHalfHeight();
            if (!RayCapsule(o, d, -a, a, cap->getRadius() + radius, maxT, t)) return false;
            break;
        }
        case BOX_SHAPE_PROXYTYPE: {
            btVector3 h = static_cast<const btBoxShape*>(shape)->getHalfExtentsWithMargin();
            int axis;
            if (radius <= 0) {
                if (!RayBox(o, d, h, maxT, t, axis) || axis < 0) return false;
                point = o + d * t;
                normal = btVector3(0, 0, 0);
                normal[axis] = d[axis] > 0 ? -1.0f : 1.0f;
                return true;
            }
            // The box grown by the radius: three slabs for the faces, a
            // capsule along every edge for the rounded rest.
            bool found = false;
            float best = maxT, ts;
            for (int i = 0; i < 3; ++i) {
                btVector3 grown = h;
                grown[i] += radius;
                if (RayBox(o, d, grown, best, ts, axis)) best = ts, found = true;
            }
            EdgeReach reach(o, d, h, radius, best);
            for (int i = 0; i < 3; ++i) {
                int j = (i + 1) % 3, k = (i + 2) % 3;
                for (int s = 0; s < 4; ++s) {
                    btVector3 a(0, 0, 0);
                    a[i] = h[i];
                    a[j] = s & 1 ? h[j] : -h[j];
                    a[k] = s & 2 ? h[k] : -h[k];
                    if (reach.Clear(a, j, k)) continue;
                    btVector3 b = a;
                    b[i] = -h[i];
                    if (RayCapsule(o, d, b, a, radius, best, ts)) best = ts, found = true;
                }
            }
            if (!found) return false;
            t = best;
            break;
        }
        default:
            return false;
    }
    btVector3 center = o + d * t;
    if (radius <= 0) {
        // On the surface: the normal leaves the sphere or the capsule's axis.
        btVector3 axisPoint(0, 0, 0);
        if (shape->getShapeType() == CAPSULE_SHAPE_PROXYTYPE) {
            auto* cap = static_cast<const btCapsuleShape*>(shape);
            int up = cap->getUpAxis();
            axisPoint[up] = btClamped(center[up], -cap->getHalfHeight(), cap->getHalfHeight());
        }
        point = center;
        normal = center - axisPoint;
    } else {
        bool inside = false;
        point = ShapeClosestPoint(shape, center, inside);
        normal = center - point;
    }
    if (normal.length2() > 1e-12f) {
        normal.normalize();
    } else {
        normal = -d;
    }
    return true;
}

}  // namespace engine
