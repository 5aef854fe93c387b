#include <algorithm>
#include <cfloat>
#include <cmath>

#include <BulletCollision/CollisionShapes/btTriangleShape.h>
#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>

#include "engine/log/Log.h"
#include "physics/BroadphaseWalk.h"
#include "physics/PhysicsImpl.h"
#include "physics/PhysicsShapes.h"

namespace engine {

namespace {

constexpr float kMaxQueryDistance = 1e6f;

PhysicsImpl* Ready() {
    if (!Engine::Exists()) return nullptr;
    // The one engine's world, once made, is the active one: a query need
    // not look the module up by its type.
    PhysicsImpl* p = ActivePhysics();
    if (!p) p = &EnsurePhysics();
    p->Sync();
    return p;
}

// Each collider of a broadphase leaf: a collider's own object, or each
// collider of a body's compound.
template <class Fn>
void EachCollider(const btDbvtNode* leaf, Fn&& fn) {
    auto* proxy = static_cast<const btBroadphaseProxy*>(leaf->data);
    PhysicsEntry* e = EntryOf(static_cast<btCollisionObject*>(proxy->m_clientObject));
    if (!e) return;
    if (e->collider) {
        fn(e, e->collider);
    } else if (e->body) {
        for (Collider* c : e->body->Colliders()) fn(e, c);
    }
}

bool ValidCast(const Vector3& origin, const Vector3& direction, float& maxDistance, Vector3& dir) {
    if (!origin.IsFinite() || !direction.IsFinite() || std::isnan(maxDistance)) return false;
    dir = direction.Normalized();
    if (dir == Vector3::Zero() || !(maxDistance > 0)) return false;
    if (maxDistance > kMaxQueryDistance) maxDistance = kMaxQueryDistance;
    return true;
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

btVector3 WorldNormal(const btVector3& normal, bool inWorld, const btCollisionObject* co) {
    return inWorld ? normal : co->getWorldTransform().getBasis() * normal;
}

// The cast shape, at its start, for the overlap test.
struct CastShape {
    const btConvexShape* shape;
    btTransform start;
    Vector3 center;
    float radius;
    bool sphere;
};

// Whether a capsule cast at its start already touches the collider at its
// pose `world`.
bool StartOverlaps(const btCollisionShape* shape, const btTransform& world, const CastShape& q) {
    auto* convex = dynamic_cast<const btConvexShape*>(shape);
    return convex && ConvexDistance(q.shape, q.start, convex, world) <= 0;
}

// Room left around the box a cast sweeps before a broadphase node is passed
// over without the library's slab test: well past what rounding moves that
// test by at these coordinates, so no node it would let through is lost.
float SweptBoxSlack(const btVector3& from, float length, const btVector3& extent) {
    float far = std::max({std::fabs(from.x()), std::fabs(from.y()), std::fabs(from.z())});
    float reach = std::max({extent.x(), extent.y(), extent.z()});
    return 1e-3f + 1e-5f * (far + length + reach);
}

// Once a nearest hit is held, nodes this far beyond it are passed over too.
// A body's node follows its pose of the step, which the step may have moved a
// little since: the room keeps every collider that could still come nearer.
constexpr float kBeyondNearest = 0.5f;

// A ray (no cast shape) or a sweep through the world: the candidates are the
// leaves the library's ray walk would offer, in its order, less those that
// lie past a nearest hit already held. Each collider of a candidate is
// checked against the mask and the trigger rule before any narrow test, so
// a body's own compound costs nothing to a cast that excludes its layer.
// Boxes, spheres and capsules are met by exact tests in their own frame,
// which keep their precision at any size; meshes and capsule casts go
// through the library's test of that one object.
struct Cast {
    PhysicsImpl* p = nullptr;
    uint32_t mask = 0;
    QueryTriggers triggers = QueryTriggers::UseGlobal;
    const CastShape* sweep = nullptr;  // null: a ray
    Vector3 origin, dir;
    btVector3 from, to;
    float length = 0;
    std::vector<RaycastHit>* all = nullptr;
    RaycastHit best;
    bool found = false;
    // The cast shape's box about its centre, and the box the cast sweeps
    // (grown by the slack), cut short once a nearest hit is held.
    btVector3 shapeLo{0, 0, 0}, shapeHi{0, 0, 0};
    btVector3 reachLo, reachHi;
    float slack = 0;
    btVector3 inverse;
    unsigned int signs[3] = {0, 0, 0};

    void Reach(const btVector3& end) {
        btVector3 grow(slack, slack, slack);
        reachLo = from;
        reachLo.setMin(end);
        reachLo += shapeLo - grow;
        reachHi = from;
        reachHi.setMax(end);
        reachHi += shapeHi + grow;
    }

    float LimitFraction() const { return found ? std::min(1.0f, best.distance / length) : 1.0f; }

    void Offer(Collider* c, const btVector3& point, const btVector3& normal, float distance) {
        RaycastHit h = MakeHit(c, point, normal, distance);
        if (all) {
            all->push_back(h);
        } else if (!found || distance < best.distance) {
            best = h;
            found = true;
            float beyond = distance + kBeyondNearest;
            Reach(beyond < length ? from + ToBt(dir) * beyond : to);
        }
    }

    void Test(PhysicsEntry* e, Collider* c) {
        if (!p->Accept(c, mask, triggers)) return;
        btTransform world = p->ColliderWorld(c);
        const btCollisionShape* shape = c->LibraryShape();
        if (c->Kind() == ColliderKind::Mesh) {
            if (sweep) {
                SweepOne(e, c, world);
            } else {
                RayOne(e, c, world);
            }
            return;
        }
        if (sweep && !sweep->sphere) {
            if (!StartOverlaps(shape, world, *sweep)) SweepOne(e, c, world);
            return;
        }
        // The start, in the collider's frame: inside it, or a sphere already
        // touching it, is not a hit.
        btVector3 o = world.invXform(from);
        bool inside = false;
        btVector3 closest = ShapeClosestPoint(shape, o, inside);
        if (inside) return;
        if (sweep) {
            Vector3 cp = FromBt(world * closest);
            if ((cp - sweep->center).SqrMagnitude() <= sweep->radius * sweep->radius) return;
        }
        float limit = all || !found ? length : best.distance;
        float t;
        btVector3 point, normal;
        btVector3 d = world.getBasis().transpose() * ToBt(dir);
        if (!ShapeSweep(shape, o, d, sweep ? sweep->radius : 0.0f, limit, t, point, normal)) return;
        Offer(c, world * point, world.getBasis() * normal, t);
    }

    // The library's ray test on one mesh, front faces only.
    void RayOne(PhysicsEntry* e, Collider* c, const btTransform& world) {
        struct Result : btCollisionWorld::RayResultCallback {
            Cast* cast;
            Collider* c;
            btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
                int index = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : 0;
                if (IsBackFace(*cast->p, c, index, cast->dir)) return m_closestHitFraction;
                btVector3 n = WorldNormal(r.m_hitNormalLocal, normalInWorldSpace, r.m_collisionObject);
                float f = r.m_hitFraction;
                cast->Offer(c, cast->from.lerp(cast->to, f), n, f * cast->length);
                if (!cast->all) m_closestHitFraction = f;
                return m_closestHitFraction;
            }
        } result;
        result.cast = this;
        result.c = c;
        result.m_flags = btTriangleRaycastCallback::kF_FilterBackfaces;
        result.m_closestHitFraction = all ? 1.0f : LimitFraction();
        btTransform a(btQuaternion::getIdentity(), from), b(btQuaternion::getIdentity(), to);
        btCollisionWorld::rayTestSingle(a, b, e->co, c->LibraryShape(), world, result);
    }

    // The library's sweep against one collider: meshes, and capsule casts.
    void SweepOne(PhysicsEntry* e, Collider* c, const btTransform& world) {
        struct Result : btCollisionWorld::ConvexResultCallback {
            Cast* cast;
            Collider* c;
            btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
                int index = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : 0;
                if (c->Kind() == ColliderKind::Mesh) {
                    // A triangle the shape already touches comes back at the start.
                    if (r.m_hitFraction <= 1e-6f || IsBackFace(*cast->p, c, index, cast->dir)) return m_closestHitFraction;
                }
                btVector3 n = WorldNormal(r.m_hitNormalLocal, normalInWorldSpace, r.m_hitCollisionObject);
                float f = r.m_hitFraction;
                cast->Offer(c, r.m_hitPointLocal, n, f * cast->length);
                if (!cast->all) m_closestHitFraction = f;
                return m_closestHitFraction;
            }
        } result;
        result.cast = this;
        result.c = c;
        result.m_closestHitFraction = all ? 1.0f : LimitFraction();
        btTransform end = sweep->start;
        end.setOrigin(to);
        btCollisionWorld::objectQuerySingle(sweep->shape, sweep->start, end, e->co, c->LibraryShape(), world, result,
                                            0);
    }

    // The library's slab test of a leaf, exactly: the leaves it lets through
    // are the candidates. An inner node needs only the box test: a box
    // holds its children's, and the slab test, made of steps that keep
    // order, lets a node through whenever it lets through a leaf below it.
    bool Crosses(const btDbvtVolume& v) const {
        btVector3 bounds[2] = {v.Mins() - shapeHi, v.Maxs() - shapeLo};
        btScalar tmin = 1;
        return btRayAabb2(from, inverse, signs, bounds, tmin, 0, 1);
    }

    void Run() {
        btVector3 d = to - from;
        for (int i = 0; i < 3; ++i) inverse[i] = d[i] == 0 ? btScalar(BT_LARGE_FLOAT) : 1 / d[i];
        for (int i = 0; i < 3; ++i) signs[i] = inverse[i] < 0;
        slack = SweptBoxSlack(from, length, shapeHi);
        Reach(to);
        WalkTrees(
            p->broadphase, [&](const btDbvtVolume& v) { return Apart(v, reachLo, reachHi); },
            [&](const btDbvtNode* leaf) {
                if (Crosses(leaf->volume)) EachCollider(leaf, [&](PhysicsEntry* e, Collider* c) { Test(e, c); });
                return true;
            });
    }
};

bool RunCast(const Vector3& origin, const CastShape* shape, const Vector3& direction, float maxDistance,
             uint32_t mask, QueryTriggers triggers, RaycastHit* hit, std::vector<RaycastHit>* all) {
    PhysicsImpl* p = Ready();
    Vector3 dir;
    if (!p || !ValidCast(origin, direction, maxDistance, dir)) return false;
    ++p->queries;
    Cast cast;
    cast.p = p;
    cast.mask = mask;
    cast.triggers = triggers;
    cast.sweep = shape;
    cast.origin = origin;
    cast.dir = dir;
    cast.from = shape ? shape->start.getOrigin() : ToBt(origin);
    cast.to = cast.from + ToBt(dir * maxDistance);
    cast.length = maxDistance;
    cast.all = all;
    if (shape) shape->shape->getAabb(btTransform(shape->start.getRotation()), cast.shapeLo, cast.shapeHi);
    cast.Run();
    if (hit && cast.found) *hit = cast.best;
    return cast.found;
}

bool RunRay(const Vector3& origin, const Vector3& direction, float maxDistance, uint32_t mask,
            QueryTriggers triggers, RaycastHit* hit, std::vector<RaycastHit>* all) {
    return RunCast(origin, nullptr, direction, maxDistance, mask, triggers, hit, all);
}

bool RunSweep(const CastShape& shape, const Vector3& direction, float maxDistance, uint32_t mask,
              QueryTriggers triggers, RaycastHit* hit, std::vector<RaycastHit>* all) {
    return RunCast(shape.center, &shape, direction, maxDistance, mask, triggers, hit, all);
}

void SortAndDedupe(std::vector<RaycastHit>& hits) {
    // In place, so that a caller's list kept from cast to cast allocates
    // nothing: a stable insertion sort for the usual handful of hits.
    const auto nearer = [](const RaycastHit& a, const RaycastHit& b) { return a.distance < b.distance; };
    if (hits.size() > 32) {
        std::stable_sort(hits.begin(), hits.end(), nearer);
    } else {
        for (size_t i = 1; i < hits.size(); ++i)
            for (size_t j = i; j > 0 && nearer(hits[j], hits[j - 1]); --j) std::swap(hits[j], hits[j - 1]);
    }
    // One hit per collider: the nearest (meshes report every triangle).
    size_t kept = 0;
    for (size_t i = 0; i < hits.size(); ++i) {
        bool seen = false;
        for (size_t j = 0; j < kept && !seen; ++j) seen = hits[j].collider == hits[i].collider;
        if (!seen) hits[kept++] = hits[i];
    }
    hits.resize(kept);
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

int RunOverlap(const OverlapQuery& q, Collider** buffer, int capacity, uint32_t mask, QueryTriggers triggers) {
    if (!buffer || capacity <= 0) return 0;
    PhysicsImpl* p = Ready();
    if (!p) return 0;
    btVector3 lo, hi;
    q.shape->getAabb(q.pose, lo, hi);
    int count = 0;
    WalkTrees(
        p->broadphase, [&](const btDbvtVolume& v) { return Apart(v, lo, hi); },
        [&](const btDbvtNode* leaf) {
            EachCollider(leaf, [&](PhysicsEntry*, Collider* c) {
                if (count < capacity && p->Accept(c, mask, triggers) && Overlaps(*p, c, q)) buffer[count++] = c;
            });
            return count < capacity;
        });
    return count;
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
    RaycastAll(origin, direction, hits, maxDistance, layerMask, triggers);
    return hits;
}

void Physics::RaycastAll(const Vector3& origin, const Vector3& direction, std::vector<RaycastHit>& hits,
                         float maxDistance, uint32_t layerMask, QueryTriggers triggers) {
    hits.clear();
    RunRay(origin, direction, maxDistance, layerMask, triggers, nullptr, &hits);
    SortAndDedupe(hits);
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
    SphereCastAll(origin, radius, direction, hits, maxDistance, layerMask, triggers);
    return hits;
}

void Physics::SphereCastAll(const Vector3& origin, float radius, const Vector3& direction,
                            std::vector<RaycastHit>& hits, float maxDistance, uint32_t layerMask,
                            QueryTriggers triggers) {
    hits.clear();
    if (!(radius > 0) || radius > kMaxCoordinate) return;
    btSphereShape s(radius);
    CastShape cast{&s, btTransform(btQuaternion::getIdentity(), ToBt(origin)), origin, radius, true};
    RunSweep(cast, direction, maxDistance, layerMask, triggers, nullptr, &hits);
    SortAndDedupe(hits);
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
