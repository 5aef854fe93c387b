#include <algorithm>
#include <cfloat>
#include <cmath>

#include <BulletCollision/CollisionShapes/btTriangleShape.h>
#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>

#include "engine/log/Log.h"
#include "physics/PhysicsImpl.h"
#include "physics/PhysicsShapes.h"

namespace engine {

namespace {

constexpr float kMaxQueryDistance = 1e6f;

PhysicsImpl* Ready() {
    if (!Engine::Exists()) return nullptr;
    PhysicsImpl& p = EnsurePhysics();
    p.Sync();
    return &p;
}

bool ValidCast(const Vector3& origin, const Vector3& direction, float& maxDistance, Vector3& dir) {
    if (!origin.IsFinite() || !direction.IsFinite() || std::isnan(maxDistance)) return false;
    dir = direction.Normalized();
    if (dir == Vector3::Zero() || !(maxDistance > 0)) return false;
    if (maxDistance > kMaxQueryDistance) maxDistance = kMaxQueryDistance;
    return true;
}

PhysicsEntry* EntryOfProxy(btBroadphaseProxy* proxy) {
    return EntryOf(static_cast<btCollisionObject*>(proxy->m_clientObject));
}

// Front faces of a mesh are those of (v1 - v0) x (v2 - v0).
bool IsBackFace(PhysicsImpl& p, const Collider* c, int triangle, const Vector3& dir) {
    auto* m = static_cast<const MeshCollider*>(c);
    if (triangle < 0 || static_cast<size_t>(triangle) * 3 + 2 >= m->triangles.size()) return false;
    btTransform t = p.ColliderWorld(c);
    Vector3 s = c->GetTransform().LossyScale();
    auto at = [&](int k) {
        int idx = m->triangles[static_cast<size_t>(triangle) * 3 + static_cast<size_t>(k)];
        return t * ToBt(Vector3::Scale(m->vertices[static_cast<size_t>(idx)], s));
    };
    btVector3 a = at(0), b = at(1), cc = at(2);
    btVector3 n = (b - a).cross(cc - a);
    return n.dot(ToBt(dir)) >= 0;
}

RaycastHit MakeHit(Collider* c, const btVector3& point, const btVector3& normal, float distance) {
    RaycastHit h;
    h.collider = c;
    h.object = c->GetObject();
    h.body = c->AttachedBody();
    h.point = FromBt(point);
    h.normal = FromBt(normal.length2() > 0 ? normal.normalized() : normal);
    h.distance = distance;
    h.layer = h.object->Layer();
    return h;
}

struct RayCallback : btCollisionWorld::RayResultCallback {
    PhysicsImpl* p;
    uint32_t mask;
    QueryTriggers triggers;
    Vector3 origin, dir;
    btVector3 from, to;
    float length;
    std::vector<RaycastHit>* all = nullptr;
    RaycastHit best;
    bool found = false;

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        PhysicsEntry* e = EntryOfProxy(proxy);
        if (!e) return false;
        if (e->collider) return p->Accept(e->collider, mask, triggers);
        return true;
    }

    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
        PhysicsEntry* e = EntryOf(r.m_collisionObject);
        int index = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : 0;
        Collider* c = p->ColliderOf(e, index);
        if (!p->Accept(c, mask, triggers)) return m_closestHitFraction;
        if (c->Kind() == ColliderKind::Mesh) {
            if (IsBackFace(*p, c, index, dir)) return m_closestHitFraction;
        } else if (c->Contains(origin)) {
            return m_closestHitFraction;
        }
        btVector3 n = normalInWorldSpace ? r.m_hitNormalLocal
                                         : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        float f = r.m_hitFraction;
        RaycastHit h = MakeHit(c, from.lerp(to, f), n, f * length);
        if (all) {
            all->push_back(h);
            return m_closestHitFraction;
        }
        if (!found || f < m_closestHitFraction) {
            best = h;
            found = true;
            m_closestHitFraction = f;
            m_collisionObject = r.m_collisionObject;
        }
        return m_closestHitFraction;
    }
};

bool RunRay(const Vector3& origin, const Vector3& direction, float maxDistance, uint32_t mask,
            QueryTriggers triggers, RaycastHit* hit, std::vector<RaycastHit>* all) {
    PhysicsImpl* p = Ready();
    Vector3 dir;
    if (!p || !ValidCast(origin, direction, maxDistance, dir)) return false;
    RayCallback cb;
    cb.p = p;
    cb.mask = mask;
    cb.triggers = triggers;
    cb.origin = origin;
    cb.dir = dir;
    cb.from = ToBt(origin);
    cb.to = ToBt(origin + dir * maxDistance);
    cb.length = maxDistance;
    cb.all = all;
    cb.m_flags = btTriangleRaycastCallback::kF_FilterBackfaces;
    p->world.rayTest(cb.from, cb.to, cb);
    if (hit && cb.found) *hit = cb.best;
    return cb.found;
}

// The cast shape, at its start, for the overlap test.
struct CastShape {
    const btConvexShape* shape;
    btTransform start;
    Vector3 center;
    float radius;
    bool sphere;
};

bool StartOverlaps(PhysicsImpl& p, const Collider* c, const CastShape& q) {
    if (q.sphere) {
        Vector3 cp = c->ClosestPoint(q.center);
        return (cp - q.center).SqrMagnitude() <= q.radius * q.radius;
    }
    auto* convex = dynamic_cast<const btConvexShape*>(c->LibraryShape());
    if (!convex) return false;
    return ConvexDistance(q.shape, q.start, convex, p.ColliderWorld(c)) <= 0;
}

struct SweepCallback : btCollisionWorld::ConvexResultCallback {
    PhysicsImpl* p;
    uint32_t mask;
    QueryTriggers triggers;
    const CastShape* cast;
    Vector3 dir;
    float length;
    std::vector<RaycastHit>* all = nullptr;
    RaycastHit best;
    bool found = false;

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        PhysicsEntry* e = EntryOfProxy(proxy);
        if (!e) return false;
        if (e->collider) return p->Accept(e->collider, mask, triggers);
        return true;
    }

    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
        PhysicsEntry* e = EntryOf(r.m_hitCollisionObject);
        int index = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : 0;
        Collider* c = p->ColliderOf(e, index);
        if (!p->Accept(c, mask, triggers)) return m_closestHitFraction;
        if (c->Kind() == ColliderKind::Mesh) {
            // A triangle the shape already touches comes back at the start.
            if (r.m_hitFraction <= 1e-6f || IsBackFace(*p, c, index, dir)) return m_closestHitFraction;
        } else if (StartOverlaps(*p, c, *cast)) {
            return m_closestHitFraction;
        }
        btVector3 n = normalInWorldSpace ? r.m_hitNormalLocal
                                         : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        float f = r.m_hitFraction;
        RaycastHit h = MakeHit(c, r.m_hitPointLocal, n, f * length);
        if (all) {
            all->push_back(h);
            return m_closestHitFraction;
        }
        if (!found || f < m_closestHitFraction) {
            best = h;
            found = true;
            m_closestHitFraction = f;
        }
        return m_closestHitFraction;
    }
};

bool RunSweep(const CastShape& cast, const Vector3& direction, float maxDistance, uint32_t mask,
              QueryTriggers triggers, RaycastHit* hit, std::vector<RaycastHit>* all) {
    PhysicsImpl* p = Ready();
    Vector3 dir;
    if (!p || !ValidCast(cast.center, direction, maxDistance, dir)) return false;
    SweepCallback cb;
    cb.p = p;
    cb.mask = mask;
    cb.triggers = triggers;
    cb.cast = &cast;
    cb.dir = dir;
    cb.length = maxDistance;
    cb.all = all;
    btTransform to = cast.start;
    to.setOrigin(cast.start.getOrigin() + ToBt(dir * maxDistance));
    p->world.convexSweepTest(cast.shape, cast.start, to, cb, 0);
    if (hit && cb.found) *hit = cb.best;
    return cb.found;
}

void SortAndDedupe(std::vector<RaycastHit>& hits) {
    std::stable_sort(hits.begin(), hits.end(),
                     [](const RaycastHit& a, const RaycastHit& b) { return a.distance < b.distance; });
    // One hit per collider: the nearest (meshes report every triangle).
    std::vector<RaycastHit> out;
    out.reserve(hits.size());
    for (const RaycastHit& h : hits) {
        bool seen = false;
        for (const RaycastHit& o : out)
            if (o.collider == h.collider) seen = true;
        if (!seen) out.push_back(h);
    }
    hits.swap(out);
}

btTransform CapsuleFrame(const Vector3& p1, const Vector3& p2) {
    Vector3 axis = p2 - p1;
    Quaternion rot = axis.SqrMagnitude() > 1e-12f ? Quaternion::FromToRotation(Vector3::Up(), axis) : Quaternion();
    return btTransform(ToBt(rot), ToBt((p1 + p2) * 0.5f));
}

// ---- overlaps --------------------------------------------------------------

struct OverlapQuery {
    bool sphere;
    Vector3 center;
    float radius;
    const btConvexShape* shape;
    btTransform pose;
};

bool Overlaps(PhysicsImpl& p, const Collider* c, const OverlapQuery& q) {
    if (c->Kind() == ColliderKind::Mesh) {
        btTransform t = p.ColliderWorld(c);
        btTransform local = t.inverse() * q.pose;
        btVector3 lo, hi;
        q.shape->getAabb(local, lo, hi);
        bool hit = false;
        btTriangleShape tri(btVector3(0, 0, 0), btVector3(0, 0, 0), btVector3(0, 0, 0));
        tri.setMargin(0);
        btVector3 localCenter = t.invXform(ToBt(q.center));
        ForEachTriangle(c->LibraryShape(), lo, hi, [&](const btVector3* v, int) {
            if (hit) return;
            if (q.sphere) {
                hit = (ClosestOnTriangle(localCenter, v[0], v[1], v[2]) - localCenter).length2() <= q.radius * q.radius;
            } else {
                tri.m_vertices1[0] = v[0];
                tri.m_vertices1[1] = v[1];
                tri.m_vertices1[2] = v[2];
                hit = ConvexDistance(q.shape, local, &tri, btTransform::getIdentity()) <= 0;
            }
        });
        return hit;
    }
    if (q.sphere) {
        Vector3 cp = c->ClosestPoint(q.center);
        return (cp - q.center).SqrMagnitude() <= q.radius * q.radius;
    }
    auto* convex = dynamic_cast<const btConvexShape*>(c->LibraryShape());
    return convex && ConvexDistance(q.shape, q.pose, convex, p.ColliderWorld(c)) <= 0;
}

struct OverlapCollector : btBroadphaseAabbCallback {
    PhysicsImpl* p;
    const OverlapQuery* q;
    uint32_t mask;
    QueryTriggers triggers;
    Collider** buffer;
    int capacity;
    int count = 0;
    bool process(const btBroadphaseProxy* proxy) override {
        if (count >= capacity) return false;
        PhysicsEntry* e = EntryOf(static_cast<btCollisionObject*>(proxy->m_clientObject));
        if (!e) return true;
        auto test = [&](Collider* c) {
            if (count < capacity && p->Accept(c, mask, triggers) && Overlaps(*p, c, *q)) buffer[count++] = c;
        };
        if (e->collider) {
            test(e->collider);
        } else if (e->body) {
            for (Collider* c : e->body->Colliders()) test(c);
        }
        return count < capacity;
    }
};

int RunOverlap(const OverlapQuery& q, Collider** buffer, int capacity, uint32_t mask, QueryTriggers triggers) {
    if (!buffer || capacity <= 0) return 0;
    PhysicsImpl* p = Ready();
    if (!p) return 0;
    btVector3 lo, hi;
    q.shape->getAabb(q.pose, lo, hi);
    OverlapCollector cb;
    cb.p = p;
    cb.q = &q;
    cb.mask = mask;
    cb.triggers = triggers;
    cb.buffer = buffer;
    cb.capacity = capacity;
    p->broadphase.aabbTest(lo, hi, cb);
    return cb.count;
}

}  // namespace

bool Physics::Raycast(const Vector3& origin, const Vector3& direction, RaycastHit& hit, float maxDistance,
                      uint32_t layerMask, QueryTriggers triggers) {
    return RunRay(origin, direction, maxDistance, layerMask, triggers, &hit, nullptr);
}

bool Physics::Raycast(const Vector3& origin, const Vector3& direction, float maxDistance, uint32_t layerMask,
                      QueryTriggers triggers) {
    return RunRay(origin, direction, maxDistance, layerMask, triggers, nullptr, nullptr);
}

std::vector<RaycastHit> Physics::RaycastAll(const Vector3& origin, const Vector3& direction, float maxDistance,
                                            uint32_t layerMask, QueryTriggers triggers) {
    std::vector<RaycastHit> hits;
    RunRay(origin, direction, maxDistance, layerMask, triggers, nullptr, &hits);
    SortAndDedupe(hits);
    return hits;
}

bool Physics::SphereCast(const Vector3& origin, float radius, const Vector3& direction, RaycastHit& hit,
                         float maxDistance, uint32_t layerMask, QueryTriggers triggers) {
    if (!(radius > 0) || radius > kMaxCoordinate) return false;
    btSphereShape s(radius);
    CastShape cast{&s, btTransform(btQuaternion::getIdentity(), ToBt(origin)), origin, radius, true};
    return RunSweep(cast, direction, maxDistance, layerMask, triggers, &hit, nullptr);
}

std::vector<RaycastHit> Physics::SphereCastAll(const Vector3& origin, float radius, const Vector3& direction,
                                               float maxDistance, uint32_t layerMask, QueryTriggers triggers) {
    std::vector<RaycastHit> hits;
    if (!(radius > 0) || radius > kMaxCoordinate) return hits;
    btSphereShape s(radius);
    CastShape cast{&s, btTransform(btQuaternion::getIdentity(), ToBt(origin)), origin, radius, true};
    RunSweep(cast, direction, maxDistance, layerMask, triggers, nullptr, &hits);
    SortAndDedupe(hits);
    return hits;
}

bool Physics::CapsuleCast(const Vector3& point1, const Vector3& point2, float radius, const Vector3& direction,
                          RaycastHit& hit, float maxDistance, uint32_t layerMask, QueryTriggers triggers) {
    if (!(radius > 0) || radius > kMaxCoordinate || !point1.IsFinite() || !point2.IsFinite()) return false;
    btCapsuleShape s(radius, (point2 - point1).Magnitude());
    CastShape cast{&s, CapsuleFrame(point1, point2), (point1 + point2) * 0.5f, radius, false};
    return RunSweep(cast, direction, maxDistance, layerMask, triggers, &hit, nullptr);
}

int Physics::OverlapSphere(const Vector3& center, float radius, Collider** buffer, int capacity, uint32_t layerMask,
                           QueryTriggers triggers) {
    if (!center.IsFinite() || !(radius >= 0) || radius > kMaxCoordinate) return 0;
    btSphereShape s(radius > 0 ? radius : 1e-6f);
    OverlapQuery q{true, center, radius, &s, btTransform(btQuaternion::getIdentity(), ToBt(center))};
    return RunOverlap(q, buffer, capacity, layerMask, triggers);
}

int Physics::OverlapCapsule(const Vector3& point1, const Vector3& point2, float radius, Collider** buffer,
                            int capacity, uint32_t layerMask, QueryTriggers triggers) {
    if (!point1.IsFinite() || !point2.IsFinite() || !(radius > 0) || radius > kMaxCoordinate) return 0;
    btCapsuleShape s(radius, (point2 - point1).Magnitude());
    OverlapQuery q{false, (point1 + point2) * 0.5f, radius, &s, CapsuleFrame(point1, point2)};
    return RunOverlap(q, buffer, capacity, layerMask, triggers);
}

bool Physics::CheckSphere(const Vector3& center, float radius, uint32_t layerMask, QueryTriggers triggers) {
    Collider* one = nullptr;
    return OverlapSphere(center, radius, &one, 1, layerMask, triggers) > 0;
}

Vector3 Physics::ClosestPoint(const Vector3& point, const Collider& collider) { return collider.ClosestPoint(point); }

}  // namespace engine
