#include "physics/PhysicsShapes.h"

#include <BulletCollision/CollisionShapes/btScaledBvhTriangleMeshShape.h>
#include <BulletCollision/CollisionShapes/btTriangleCallback.h>
#include <BulletCollision/NarrowPhaseCollision/btGjkEpaPenetrationDepthSolver.h>
#include <BulletCollision/NarrowPhaseCollision/btGjkPairDetector.h>
#include <BulletCollision/NarrowPhaseCollision/btPointCollector.h>
#include <BulletCollision/NarrowPhaseCollision/btVoronoiSimplexSolver.h>

#include <cfloat>

namespace engine {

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

}  // namespace engine
