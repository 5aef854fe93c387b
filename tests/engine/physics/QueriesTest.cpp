#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Object.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsWorld.h"
#include "physics/PhysicsImpl.h"

using namespace engine;

namespace {

Object* Box(const Vector3& at, const Vector3& size) {
    Object* o = Object::Create("Box");
    o->GetTransform().SetPosition(at);
    o->AddComponent<BoxCollider>()->size = size;
    return o;
}

// The colliders the library's own broadphase walk offers to a cast, in the
// order it offers them.
std::vector<Collider*> LibraryCandidates(const Vector3& from, const Vector3& to, float radius) {
    struct Order : btBroadphaseRayCallback {
        std::vector<Collider*> seen;
        bool process(const btBroadphaseProxy* proxy) override {
            PhysicsEntry* e = EntryOf(static_cast<btCollisionObject*>(proxy->m_clientObject));
            if (e && e->collider) seen.push_back(e->collider);
            if (e && e->body)
                for (Collider* c : e->body->Colliders()) seen.push_back(c);
            return true;
        }
    } order;
    btVector3 a = ToBt(from), b = ToBt(to), d = b - a;
    for (int i = 0; i < 3; ++i) order.m_rayDirectionInverse[i] = d[i] == 0 ? btScalar(BT_LARGE_FLOAT) : 1 / d[i];
    for (int i = 0; i < 3; ++i) order.m_signs[i] = order.m_rayDirectionInverse[i] < 0;
    order.m_lambda_max = 1;
    btVector3 extent(radius, radius, radius);
    ActivePhysics()->broadphase.rayTest(a, b, order, -extent, extent);
    return order.seen;
}

// The colliders the library's own box walk finds, in its order.
std::vector<Collider*> LibraryOverlaps(const Vector3& lo, const Vector3& hi) {
    struct Order : btBroadphaseAabbCallback {
        std::vector<Collider*> seen;
        bool process(const btBroadphaseProxy* proxy) override {
            PhysicsEntry* e = EntryOf(static_cast<btCollisionObject*>(proxy->m_clientObject));
            if (e && e->collider) seen.push_back(e->collider);
            return true;
        }
    } order;
    ActivePhysics()->broadphase.aabbTest(ToBt(lo), ToBt(hi), order);
    return order.seen;
}

int Depth(const btDbvtNode* n) {
    if (!n) return 0;
    return n->isleaf() ? 1 : 1 + std::max(Depth(n->childs[0]), Depth(n->childs[1]));
}

}  // namespace

// The nearest hit of a cast is the nearest of all its hits, and of hits at
// the same distance (a sphere coming down on the seam of two tiles of one
// floor) the first the library's broadphase walk offers: what a walk of its
// own would give, for rays and sphere casts, short and long, straight and
// slanting, over seams, corners and rows of blocks.
TEST(PhysicsQueries, TheNearestHitIsTheLibrarysFirstOfTheNearest) {
    Engine e;
    for (int x = 0; x < 8; ++x)
        for (int z = 0; z < 8; ++z) Box({float(x) - 3.5f, -0.5f, float(z) - 3.5f}, {1, 1, 1});
    for (int i = 0; i < 12; ++i)
        Box({float(i % 4) * 1.5f - 2, 0.4f + float(i / 4) * 0.7f, float(i) * 0.55f - 3}, {0.5f, 0.5f, 0.5f});
    PhysicsWorld::Get().SyncTransforms();

    struct Case {
        Vector3 from, way;
        float length, radius;
    };
    const Case cases[] = {
        {{0, 0.93f, 0}, {0, -1, 0}, 0.532f, 0.399f},      // a seam crossing: four tiles at once
        {{0.5f, 0.93f, 0}, {0, -1, 0}, 0.532f, 0.399f},     // along one seam
        {{-1.3f, 0.93f, 2.7f}, {0, -1, 0}, 0.532f, 0.399f}, // one tile
        {{-3.8f, 0.6f, -3.8f}, {0, -1, 0}, 2, 0.2f},        // the floor's corner
        {{0, 0.93f, 0}, {0, -1, 0}, 0.532f, 0},
        {{-3.9f, 0.6f, -3.9f}, {1, 0.02f, 1}, 20, 0},       // slanting over every block's row
        {{4, 2.5f, 4}, {-1, -0.35f, -1}, 20, 0.2f},
        {{-4, 0.6f, -3}, {1, 0, 0.55f}, 30, 0.25f},
        {{0.5f, 3, -3.5f}, {0, -1, 0.1f}, 6, 0.4f},
    };
    int ties = 0;
    for (const Case& c : cases) {
        std::string what = "cast from " + std::to_string(c.from.x) + "," + std::to_string(c.from.z) + " radius " +
                           std::to_string(c.radius);
        Vector3 way = c.way.Normalized();
        RaycastHit hit;
        bool found = c.radius > 0 ? Physics::SphereCast(c.from, c.radius, way, hit, c.length)
                                  : Physics::Raycast(c.from, way, hit, c.length);
        auto all = c.radius > 0 ? Physics::SphereCastAll(c.from, c.radius, way, c.length)
                                : Physics::RaycastAll(c.from, way, c.length);
        ASSERT_EQ(found, !all.empty()) << what;
        if (!found) continue;
        std::map<Collider*, float> distance;
        for (const RaycastHit& h : all) distance[h.collider] = h.distance;
        Collider* first = nullptr;
        int nearest = 0;
        for (Collider* k : LibraryCandidates(c.from, c.from + way * c.length, c.radius)) {
            auto it = distance.find(k);
            if (it == distance.end()) continue;
            nearest += it->second == all.front().distance;
            if (!first && it->second == all.front().distance) first = k;
        }
        ties += nearest > 1;
        ASSERT_NE(first, nullptr) << what << ": a hit the library's walk does not offer";
        EXPECT_EQ(hit.collider, first) << what;
        EXPECT_EQ(hit.distance, all.front().distance) << what;
    }
    EXPECT_GE(ties, 2) << "the floor's seams should give hits at equal distances";
}

// A tree far deeper than a walk keeps at hand (blocks put in one by one
// along a line, never rebalanced by a step) is still walked to every leaf.
TEST(PhysicsQueries, CastsWalkADeepBroadphaseTreeToEveryLeaf) {
    Engine e;
    constexpr int kBlocks = 400;
    for (int i = 0; i < kBlocks; ++i) Box({float(i) * 2, 0, 0}, {1, 1, 1});
    PhysicsWorld::Get().SyncTransforms();
    PhysicsImpl* p = ActivePhysics();
    ASSERT_GT(std::max(Depth(p->broadphase.m_sets[0].m_root), Depth(p->broadphase.m_sets[1].m_root)), 300);

    EXPECT_EQ(Physics::RaycastAll({-5, 0, 0}, {1, 0, 0}, 1000).size(), size_t(kBlocks));
    RaycastHit hit;
    ASSERT_TRUE(Physics::SphereCast({kBlocks * 2.0f + 3, 0, 0}, 0.25f, {-1, 0, 0}, hit, 1000));
    EXPECT_NEAR(hit.point.x, (kBlocks - 1) * 2.0f + 0.5f, 1e-3f);
    ASSERT_TRUE(Physics::Raycast({100.2f, 5, 0}, {0, -1, 0}, hit, 10));
    EXPECT_NEAR(hit.point.x, 100.2f, 1e-4f);
    EXPECT_NEAR(hit.distance, 4.5f, 1e-4f);
}

// A mesh floor (two triangles facing up) meets every cast shape from above
// at its face, and lets them through from below, where its back faces are.
TEST(PhysicsQueries, CastsMeetAMeshFloorFromAboveOnly) {
    Engine e;
    Object* floor = Object::Create("Floor");
    floor->GetTransform().SetPosition({0, 1, 0});
    auto* mesh = floor->AddComponent<MeshCollider>();
    mesh->vertices = {{-5, 0, -5}, {5, 0, -5}, {5, 0, 5}, {-5, 0, 5}};
    mesh->triangles = {0, 2, 1, 0, 3, 2};
    Box({0, -3, 0}, {4, 1, 4})->SetName("Below");
    PhysicsWorld::Get().SyncTransforms();
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({1, 3, 1}, {0, -1, 0}, hit, 10));
    EXPECT_EQ(hit.object, floor);
    EXPECT_NEAR(hit.distance, 2, 1e-3f);
    ASSERT_TRUE(Physics::SphereCast({1, 3, 1}, 0.5f, {0, -1, 0}, hit, 10));
    EXPECT_EQ(hit.object, floor);
    EXPECT_NEAR(hit.distance, 1.5f, 2e-3f);
    ASSERT_TRUE(Physics::CapsuleCast({1, 3, 1}, {1, 4, 1}, 0.5f, {0, -1, 0}, hit, 10));
    EXPECT_EQ(hit.object, floor);
    EXPECT_NEAR(hit.distance, 1.5f, 2e-3f);
    // Under the floor: rising casts pass it, and a sphere touching its back
    // goes on down to the box.
    EXPECT_FALSE(Physics::SphereCast({1, 0, 1}, 0.5f, {0, 1, 0}, hit, 10));
    ASSERT_TRUE(Physics::SphereCast({1, 0.8f, 1}, 0.5f, {0, -1, 0}, hit, 10));
    EXPECT_EQ(hit.object->Name(), "Below");
    EXPECT_NEAR(hit.distance, 0.8f + 2.5f - 0.5f, 2e-3f);
    EXPECT_FALSE(Physics::Raycast({1, 0, 1}, {0, 1, 0}, hit, 10));
}

// Sphere casts at a box from every side, slanting, straight and grazing,
// and straight down about a box turned on its vertical axis alone (along its
// upright edges exactly): each reports the first distance at which the
// sphere touches the box (on a face, an edge or a corner), found here by
// marching the sphere's centre along the path and closing in on the first
// touch.
TEST(PhysicsQueries, SphereCastsMeetABoxFirstWhereTheyTouchIt) {
    struct Turn {
        Quaternion rotation;
        bool down;
    };
    for (const Turn& turn : {Turn{Quaternion::Euler(20, 35, -10), false}, Turn{Quaternion::Euler(0, 30, 0), true}}) {
        Engine e;
        const Vector3 centre{1, 2, -1};
        Object* box = Box(centre, {2, 1, 3});
        box->GetTransform().SetRotation(turn.rotation);
        PhysicsWorld::Get().SyncTransforms();
        auto* collider = box->GetComponent<BoxCollider>();
        const float radius = 0.4f, reach = 12;
        auto touches = [&](const Vector3& c) { return (collider->ClosestPoint(c) - c).Magnitude() <= radius; };
        unsigned seed = 12345;
        auto next = [&] {
            seed = seed * 1103515245u + 12345u;
            return float((seed >> 8) & 0xffff) / 65535.0f * 2 - 1;
        };
        int hits = 0, edgeOrCorner = 0;
        for (int n = 0; n < 300; ++n) {
            Vector3 from, way;
            if (turn.down) {
                // Over the box and about its rim.
                from = centre + Vector3(next() * 2.4f, 3, next() * 2.4f);
                way = Vector3::Down();
            } else {
                from = Vector3(next(), next(), next()).Normalized() * 6 + centre;
                // Aimed somewhere about the box, some well past its rim.
                way = (centre + Vector3(next(), next(), next()) * 2.2f - from).Normalized();
            }
            if (touches(from)) continue;
            float expected = -1;
            for (float t = 0; t <= reach; t += 0.01f) {
                if (!touches(from + way * t)) continue;
                float lo = std::max(0.0f, t - 0.01f), hi = t;
                for (int k = 0; k < 30; ++k) {
                    float mid = (lo + hi) * 0.5f;
                    (touches(from + way * mid) ? hi : lo) = mid;
                }
                expected = hi;
                break;
            }
            RaycastHit hit;
            bool found = Physics::SphereCast(from, radius, way, hit, reach);
            std::string what = "cast " + std::to_string(n) + (turn.down ? " down" : "");
            // A path that only grazes the box within the march's step may go either way.
            if (expected < 0) {
                if (found) {
                    EXPECT_NEAR((collider->ClosestPoint(hit.point) - hit.point).Magnitude(), 0, 1e-3f) << what;
                }
                continue;
            }
            ASSERT_TRUE(found) << what;
            ++hits;
            EXPECT_NEAR(hit.distance, expected, 2e-3f) << what;
            EXPECT_NEAR((hit.point - (from + way * hit.distance)).Magnitude(), radius, 2e-3f) << what;
            // Off every face's middle: the rounded rim was met.
            Vector3 local = box->GetTransform().InverseTransformPoint(hit.point);
            int onRim = (std::fabs(std::fabs(local.x) - 1) < 1e-3f) + (std::fabs(std::fabs(local.y) - 0.5f) < 1e-3f) +
                        (std::fabs(std::fabs(local.z) - 1.5f) < 1e-3f);
            edgeOrCorner += onRim >= 2;
        }
        EXPECT_GT(hits, 100) << (turn.down ? "down" : "slanting");
        EXPECT_GT(edgeOrCorner, 20) << (turn.down ? "down" : "slanting");
    }
}

// An overlap lists what it touches in the order the library's box walk finds
// it, and stops at the buffer's end.
TEST(PhysicsQueries, OverlapsListInTheLibrarysOrder) {
    Engine e;
    for (int i = 0; i < 30; ++i) Box({float(i % 6) - 2.5f, 0, float(i / 6) - 2}, {0.9f, 0.9f, 0.9f});
    PhysicsWorld::Get().SyncTransforms();
    // The sphere's box reaches a few blocks past its touch, at its corners.
    const Vector3 centre{0.3f, 0.2f, -0.1f};
    const float radius = 1.6f;
    std::vector<Collider*> expected;
    for (Collider* c : LibraryOverlaps(centre - Vector3::One() * radius, centre + Vector3::One() * radius))
        if ((c->ClosestPoint(centre) - centre).Magnitude() <= radius) expected.push_back(c);
    ASSERT_GE(expected.size(), 6u);
    Collider* buffer[64] = {};
    int n = Physics::OverlapSphere(centre, radius, buffer, 64);
    EXPECT_EQ(std::vector<Collider*>(buffer, buffer + n), expected);
    Collider* three[4] = {};
    ASSERT_EQ(Physics::OverlapSphere(centre, radius, three, 3), 3);
    EXPECT_EQ(std::vector<Collider*>(three, three + 3), std::vector<Collider*>(expected.begin(), expected.begin() + 3));
    EXPECT_EQ(three[3], nullptr);
}

// Queries find the world of the engine running now: after one engine has
// gone, the next one's casts see its own colliders only.
TEST(PhysicsQueries, QueriesOfANewEngineSeeItsOwnWorld) {
    {
        Engine first;
        Box({0, 0, 5}, {1, 1, 1});
        PhysicsWorld::Get().SyncTransforms();
        EXPECT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, 10.0f));
    }
    Engine second;
    EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, 10.0f));
    Box({0, 0, 3}, {1, 1, 1});
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit, 10));
    EXPECT_NEAR(hit.distance, 2.5f, 1e-4f);
}
