#include <gtest/gtest.h>

#include <BulletCollision/CollisionShapes/btScaledBvhTriangleMeshShape.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <map>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/Object.h"
#include "engine/log/Log.h"
#include "engine/physics/Body.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/SceneManager.h"

using namespace engine;

namespace {

EngineConfig StepPerFrame() {
    EngineConfig c;
    c.frameTime = 0.02f;
    c.fixedStep = 0.02f;
    return c;
}

class ContactRecorder : public Component {
public:
    int triggerEnter = 0, triggerStay = 0, triggerExit = 0;
    int collisionEnter = 0, collisionStay = 0, collisionExit = 0;
    std::string lastOther;
    Vector3 lastNormal;
    void OnTriggerEnter(Collider& o) override { ++triggerEnter, lastOther = o.GetObject()->Name(); }
    void OnTriggerStay(Collider&) override { ++triggerStay; }
    void OnTriggerExit(Collider&) override { ++triggerExit; }
    void OnCollisionEnter(const Collision& c) override {
        ++collisionEnter;
        lastOther = c.object->Name();
        if (c.ContactCount() > 0) lastNormal = c.Contact(0).normal;
    }
    int lastStayContacts = 0;
    void OnCollisionStay(const Collision& c) override { ++collisionStay, lastStayContacts = c.ContactCount(); }
    void OnCollisionExit(const Collision&) override { ++collisionExit; }
};

Object* MakeBox(const std::string& name, const Vector3& pos, const Vector3& size, bool body = false,
                bool trigger = false) {
    Object* o = Object::Create(name);
    o->GetTransform().SetPosition(pos);
    if (body) o->AddComponent<Body>();
    auto* box = o->AddComponent<BoxCollider>();
    box->size = size;
    box->isTrigger = trigger;
    return o;
}

Object* Ground() { return MakeBox("Ground", {0, -0.5f, 0}, {40, 1, 40}); }

}  // namespace

TEST(PhysicsBody, WrittenVelocityReadsBackAndFallFollowsGravity) {
    Engine e(StepPerFrame());
    Object* o = Object::Create("Ball");
    o->GetTransform().SetPosition({0, 100, 0});
    auto* body = o->AddComponent<Body>();
    o->AddComponent<SphereCollider>();
    const Vector3 written{1.25f, -0.1f, 3.0000001f};
    body->SetVelocity(written);
    EXPECT_EQ(body->Velocity(), written);
    body->SetVelocity({});
    EXPECT_EQ(body->Velocity(), Vector3{});

    const int steps = 50;
    e.RunFrames(steps);
    ASSERT_EQ(PhysicsWorld::Get().StepCount(), static_cast<uint64_t>(steps));
    float t = steps * 0.02f;
    EXPECT_NEAR(body->Velocity().y, -9.81f * t, 1e-3f);
    EXPECT_NEAR(o->GetTransform().Position().y, body->Position().y, 1e-5f);
    EXPECT_LT(o->GetTransform().Position().y, 100 - 0.5f * 9.81f * t * t + 0.5f);

    body->useGravity = false;
    body->SetVelocity({0, 2, 0});
    e.Frame();
    EXPECT_EQ(body->Velocity(), Vector3(0, 2, 0));
}

// A static trigger volume and a kinematic body whose collider (trigger or not)
// sits on a child object: every participant hears each transition once.
class TriggerPairs : public ::testing::TestWithParam<bool> {};

TEST_P(TriggerPairs, EnterStayExitOnHideAndDestroy) {
    bool moverIsTrigger = GetParam();
    Engine e(StepPerFrame());
    Object* zone = MakeBox("Zone", {0, 0, 0}, {2, 2, 2}, false, true);
    auto* zoneRec = zone->AddComponent<ContactRecorder>();
    Object* mover = Object::Create("Mover");
    mover->GetTransform().SetPosition({10, 0, 0});
    mover->AddComponent<Body>()->isKinematic = true;
    auto* bodyRec = mover->AddComponent<ContactRecorder>();
    Object* part = Object::Create("Part", mover);
    auto* sphere = part->AddComponent<SphereCollider>();
    sphere->isTrigger = moverIsTrigger;
    auto* partRec = part->AddComponent<ContactRecorder>();
    partRec->SetEnabled(false);  // disabled components still hear contacts

    e.RunFrames(3);
    EXPECT_EQ(zoneRec->triggerEnter, 0);
    mover->GetTransform().SetPosition({0.5f, 0, 0});
    e.Frame();
    for (auto* r : {zoneRec, bodyRec, partRec}) {
        EXPECT_EQ(r->triggerEnter, 1);
        EXPECT_EQ(r->collisionEnter, 0);
    }
    EXPECT_EQ(zoneRec->lastOther, "Part");
    EXPECT_EQ(bodyRec->lastOther, "Zone");
    e.RunFrames(4);
    for (auto* r : {zoneRec, bodyRec, partRec}) EXPECT_EQ(r->triggerStay, 4);

    part->SetActive(false);
    for (auto* r : {zoneRec, bodyRec, partRec}) EXPECT_EQ(r->triggerExit, 1);
    e.RunFrames(2);
    EXPECT_EQ(zoneRec->triggerStay, 4);
    part->SetActive(true);
    e.Frame();
    EXPECT_EQ(zoneRec->triggerEnter, 2);
    EXPECT_EQ(bodyRec->triggerEnter, 2);

    Object::Destroy(part);
    e.Frame();
    EXPECT_EQ(zoneRec->triggerExit, 2);
    EXPECT_EQ(bodyRec->triggerExit, 2);
    e.RunFrames(2);
    EXPECT_EQ(zoneRec->triggerEnter, 2);
    EXPECT_EQ(zoneRec->triggerExit, 2);
}

INSTANTIATE_TEST_SUITE_P(MoverKind, TriggerPairs, ::testing::Values(true, false));

TEST(PhysicsFilter, LayerMatrixChangeAndIgnoreStopTouchingPairs) {
    for (int mode = 0; mode < 2; ++mode) {
        Engine e(StepPerFrame());
        Object* ground = Ground();
        Object* box = MakeBox("Box", {0, 0.5f, 0}, {1, 1, 1}, true);
        box->SetLayer(8);
        auto* rec = box->AddComponent<ContactRecorder>();
        e.RunFrames(30);
        EXPECT_EQ(rec->collisionEnter, 1);
        EXPECT_GT(rec->collisionStay, 20);
        EXPECT_EQ(rec->lastOther, "Ground");
        EXPECT_GT(rec->lastNormal.y, 0.9f);
        EXPECT_NEAR(box->GetTransform().Position().y, 0.5f, 0.02f);
        if (mode == 0)
            PhysicsWorld::Get().SetLayerCollision(8, 0, false);
        else
            PhysicsWorld::Get().IgnoreCollision(*box->GetComponent<Collider>(), *ground->GetComponent<Collider>());
        e.Frame();
        EXPECT_EQ(rec->collisionExit, 1) << "mode " << mode;
        e.RunFrames(20);
        EXPECT_LT(box->GetTransform().Position().y, 0.0f) << "mode " << mode;
        EXPECT_EQ(rec->collisionEnter, 1);
    }
}

// A cast that starts inside a shape never reports that shape, whatever its kind.
TEST(PhysicsQueries, CastsStartingInsideAShapeSkipIt) {
    for (int kind = 0; kind < 4; ++kind) {
        Engine e(StepPerFrame());
        Object* wall = Object::Create("Wall");
        switch (kind) {
            case 0: wall->AddComponent<BoxCollider>()->size = {2, 2, 2}; break;
            case 1: wall->AddComponent<SphereCollider>()->radius = 1; break;
            case 2: wall->AddComponent<CapsuleCollider>()->direction = 0; break;
            default: {
                auto* m = wall->AddComponent<MeshCollider>();
                m->vertices = {{-1, -1, -1}, {1, -1, -1}, {1, 1, -1}, {-1, 1, -1},
                               {-1, -1, 1},  {1, -1, 1},  {1, 1, 1},  {-1, 1, 1}};
                // Outward-facing cube.
                m->triangles = {0, 2, 1, 0, 3, 2, 4, 5, 6, 4, 6, 7, 0, 1, 5, 0, 5, 4,
                                3, 7, 6, 3, 6, 2, 0, 4, 7, 0, 7, 3, 1, 2, 6, 1, 6, 5};
            }
        }
        MakeBox("Target", {6, 0, 0}, {1, 4, 4});
        e.Frame();
        RaycastHit hit;
        ASSERT_TRUE(Physics::SphereCast({0.1f, 0, 0}, 0.25f, {1, 0, 0}, hit, 20)) << "kind " << kind;
        EXPECT_EQ(hit.object->Name(), "Target") << "kind " << kind;
        EXPECT_NEAR(hit.distance, 5.5f - 0.1f - 0.25f, 0.05f) << "kind " << kind;
        ASSERT_TRUE(Physics::Raycast({0.1f, 0, 0}, {1, 0, 0}, hit, 20)) << "kind " << kind;
        EXPECT_EQ(hit.object->Name(), "Target") << "kind " << kind;
        ASSERT_TRUE(Physics::CapsuleCast({0.1f, -0.2f, 0}, {0.1f, 0.2f, 0}, 0.2f, {1, 0, 0}, hit, 20));
        EXPECT_EQ(hit.object->Name(), "Target") << "kind " << kind;
        // From outside, the same wall is the first thing hit.
        ASSERT_TRUE(Physics::Raycast({-5, 0, 0}, {1, 0, 0}, hit, 20));
        EXPECT_EQ(hit.object->Name(), "Wall") << "kind " << kind;
        EXPECT_LT(hit.normal.x, -0.9f) << "kind " << kind;
    }
}

TEST(PhysicsQueries, RaycastNearestHitAllHitsAndLayerMask) {
    Engine e(StepPerFrame());
    MakeBox("Near", {3, 0, 0}, {1, 1, 1});
    Object* far = MakeBox("Far", {6, 0, 0}, {1, 1, 1});
    far->SetLayer(5);
    MakeBox("Sensor", {1.5f, 0, 0}, {0.5f, 0.5f, 0.5f}, false, true);
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {2, 0, 0}, hit, 100, kAllLayers, QueryTriggers::Ignore));
    EXPECT_EQ(hit.object->Name(), "Near");
    EXPECT_NEAR(hit.distance, 2.5f, 1e-3f);
    EXPECT_NEAR(hit.point.x, 2.5f, 1e-3f);
    EXPECT_EQ(hit.layer, 0);
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {1, 0, 0}, hit, 100, kAllLayers, QueryTriggers::Collide));
    EXPECT_EQ(hit.object->Name(), "Sensor");
    PhysicsWorld::Get().SetQueriesHitTriggers(false);
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {1, 0, 0}, hit));
    EXPECT_EQ(hit.object->Name(), "Near");
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {1, 0, 0}, hit, 100, 1u << 5));
    EXPECT_EQ(hit.object->Name(), "Far");
    EXPECT_EQ(hit.layer, 5);
    EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {1, 0, 0}, 5.0f, 1u << 5));
    auto all = Physics::RaycastAll({0, 0, 0}, {1, 0, 0}, 100);
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0].object->Name(), "Near");
    EXPECT_EQ(all[1].object->Name(), "Far");
    EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, 0}, hit));
}

// Hit distances stay exact however large the collider: a floor's top 0.4
// below the origin reads 0.4 at every width, for rays and sphere casts, on
// boxes, spheres and capsules, static or part of a body.
TEST(PhysicsQueries, CastsStayExactOnLargeColliders) {
    struct Case {
        const char* kind;
        float width;
        bool body;
    };
    const Case cases[] = {{"box", 10, false},    {"box", 400, false},     {"box", 1000, false},
                          {"box", 1500, true},   {"box", 2000, false},    {"box", 20000, false},
                          {"sphere", 2000, false}, {"capsule", 2000, true}};
    for (const Case& c : cases) {
        Engine e(StepPerFrame());
        Object* floor = Object::Create("Floor");
        float half = c.width * 0.5f;
        floor->GetTransform().SetPosition({3, -half, -2});
        if (c.body) {
            auto* b = floor->AddComponent<Body>();
            b->isKinematic = true;
        }
        if (std::string(c.kind) == "box") {
            floor->AddComponent<BoxCollider>()->size = {c.width, c.width, c.width};
        } else if (std::string(c.kind) == "sphere") {
            floor->AddComponent<SphereCollider>()->radius = half;
        } else {
            auto* cap = floor->AddComponent<CapsuleCollider>();
            cap->radius = half;
            cap->height = c.width * 2;
            cap->direction = 0;
        }
        PhysicsWorld::Get().SyncTransforms();
        std::string what = std::string(c.kind) + " " + std::to_string(c.width);
        RaycastHit hit;
        ASSERT_TRUE(Physics::Raycast({3, 0.4f, -2}, {0, -1, 0}, hit, 10)) << what;
        EXPECT_NEAR(hit.distance, 0.4f, 1e-3f) << what;
        EXPECT_NEAR(hit.point.y, 0, 1e-3f) << what;
        EXPECT_GT(hit.normal.y, 0.999f) << what;
        ASSERT_TRUE(Physics::SphereCast({3, 1.0f, -2}, 0.3f, {0, -1, 0}, hit, 10)) << what;
        EXPECT_NEAR(hit.distance, 0.7f, 1e-3f) << what;
        EXPECT_NEAR(hit.point.y, 0, 1e-3f) << what;
        EXPECT_GT(hit.normal.y, 0.999f) << what;
        // Past the edge of a box the cast meets the rounded corner region.
        if (std::string(c.kind) == "box") {
            ASSERT_TRUE(Physics::SphereCast({3 + half + 0.2f, 1.0f, -2}, 0.3f, {0, -1, 0}, hit, 10)) << what;
            float expected = 1.0f - std::sqrt(0.3f * 0.3f - 0.2f * 0.2f);
            EXPECT_NEAR(hit.distance, expected, 2e-3f) << what;
            EXPECT_FALSE(Physics::SphereCast({3 + half + 0.31f, 1.0f, -2}, 0.3f, {0, -1, 0}, hit, 10)) << what;
        }
    }
}

// Shapes behind the start of a cast, or beside its path, are not hit; the
// side of a capsule is met where it stands.
TEST(PhysicsQueries, CastsMissShapesBehindAndBeside) {
    Engine e(StepPerFrame());
    Object* ball = Object::Create("Ball");
    ball->GetTransform().SetPosition({0, 0, -3});
    ball->AddComponent<SphereCollider>()->radius = 1;
    Object* pole = Object::Create("Pole");
    pole->GetTransform().SetPosition({0, 0, 3});
    auto* cap = pole->AddComponent<CapsuleCollider>();
    cap->radius = 0.5f;
    cap->height = 4;
    PhysicsWorld::Get().SyncTransforms();
    RaycastHit hit;
    EXPECT_FALSE(Physics::Raycast({0, 0, -1.5f}, {0, 0, -1}, hit, 0.2f)) << "short of the ball";
    EXPECT_FALSE(Physics::Raycast({0, 0, 1.5f}, {1, 0, 0}, hit, 10)) << "beside the pole";
    EXPECT_FALSE(Physics::SphereCast({0, 0, 0.5f}, 0.2f, {0, 0, -1}, hit, 1.0f)) << "pole behind, ball out of reach";
    // The ball lies behind this ray.
    ASSERT_TRUE(Physics::Raycast({0, 0.5f, 0}, {0, 0, 1}, hit, 10));
    EXPECT_EQ(hit.object->Name(), "Pole");
    EXPECT_NEAR(hit.distance, 2.5f, 1e-4f);
    EXPECT_LT(hit.normal.z, -0.999f);
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, -1}, hit, 10));
    EXPECT_EQ(hit.object->Name(), "Ball");
    EXPECT_NEAR(hit.distance, 2.0f, 1e-4f);
}

// A body's compound is checked collider by collider: a cast that starts inside
// the caster's own capsule and masks its layer out reaches the floor, and a
// child on another layer is still found.
TEST(PhysicsQueries, CastsSkipMaskedCollidersOfABody) {
    Engine e(StepPerFrame());
    Ground();
    Object* bear = Object::Create("Bear");
    bear->SetLayer(8);
    bear->GetTransform().SetPosition({0, 1, 0});
    bear->AddComponent<Body>()->isKinematic = true;
    auto* capsule = bear->AddComponent<CapsuleCollider>();
    capsule->radius = 0.5f;
    capsule->height = 2;
    Object* shield = Object::Create("Shield", bear);
    shield->SetLayer(3);
    shield->GetTransform().SetLocalPosition({0, 0, 3});
    shield->AddComponent<BoxCollider>();
    PhysicsWorld::Get().SyncTransforms();
    uint32_t notBear = kAllLayers & ~(1u << 8);
    RaycastHit hit;
    ASSERT_TRUE(Physics::SphereCast({0, 1, 0}, 0.3f, {0, -1, 0}, hit, 5, notBear));
    EXPECT_EQ(hit.object->Name(), "Ground");
    EXPECT_NEAR(hit.distance, 0.7f, 1e-3f);
    ASSERT_TRUE(Physics::Raycast({0, 1, -5}, {0, 0, 1}, hit, 20, notBear));
    EXPECT_EQ(hit.object->Name(), "Shield");
    EXPECT_NEAR(hit.distance, 7.5f, 1e-3f);
    EXPECT_EQ(hit.body, bear->GetComponent<Body>());
    ASSERT_TRUE(Physics::Raycast({0, 1, -5}, {0, 0, 1}, hit, 20));
    EXPECT_EQ(hit.object->Name(), "Bear");
    EXPECT_FALSE(Physics::Raycast({0, 1, -5}, {0, 0, 1}, 20, 1u << 9));
}

TEST(PhysicsQueries, OverlapWritesAtMostTheCapacity) {
    Engine e(StepPerFrame());
    for (int i = 0; i < 5; ++i) {
        Object* o = Object::Create("S" + std::to_string(i));
        o->GetTransform().SetPosition({static_cast<float>(i) * 0.3f, 0, 0});
        o->AddComponent<SphereCollider>()->radius = 0.5f;
    }
    MakeBox("Away", {20, 0, 0}, {1, 1, 1});
    Collider* buffer[8] = {};
    Collider* sentinel = reinterpret_cast<Collider*>(0x1);
    buffer[3] = sentinel;
    EXPECT_EQ(Physics::OverlapSphere({0.6f, 0, 0}, 1.0f, buffer, 3), 3);
    EXPECT_EQ(buffer[3], sentinel);
    EXPECT_EQ(Physics::OverlapSphere({0.6f, 0, 0}, 1.0f, buffer, 8), 5);
    EXPECT_EQ(Physics::OverlapSphere({0.6f, 0, 0}, 1.0f, buffer, 0), 0);
    EXPECT_EQ(Physics::OverlapCapsule({-5, 0, 0}, {-0.6f, 0, 0}, 0.2f, buffer, 8), 1);
    EXPECT_EQ(buffer[0]->GetObject()->Name(), "S0");
    EXPECT_FALSE(Physics::CheckSphere({10, 0, 0}, 1));
}

TEST(PhysicsQueries, ClosestPointInsideAndOutsideABox) {
    Engine e(StepPerFrame());
    Object* o = MakeBox("Box", {1, 0, 0}, {2, 2, 2});
    o->GetTransform().SetLocalScale({2, 1, 1});
    o->GetTransform().SetRotation(Quaternion::Euler(0, 90, 0));
    auto* box = o->GetComponent<BoxCollider>();
    e.Frame();
    // Rotated a quarter turn: the doubled X extent now lies along Z.
    Vector3 inside{1.5f, 0.2f, 1.5f};
    EXPECT_EQ(box->ClosestPoint(inside), inside);
    EXPECT_TRUE(box->Contains(inside));
    EXPECT_TRUE(Vector3::Approximately(box->ClosestPoint({1, 0, 5}), {1, 0, 2}, 1e-4f));
    EXPECT_TRUE(Vector3::Approximately(Physics::ClosestPoint({4, 3, 0}, *box), {2, 1, 0}, 1e-4f));
    Bounds b = box->WorldBounds();
    EXPECT_TRUE(Vector3::Approximately(b.Min(), {0, -1, -2}, 1e-3f));
    EXPECT_TRUE(Vector3::Approximately(b.Max(), {2, 1, 2}, 1e-3f));
}

TEST(PhysicsBody, ShiftedCentreOfMassTipsTheBody) {
    struct Case { Vector3 com; bool tips; };
    for (Case c : {Case{{0, 0, 0}, false}, Case{{0.9f, 0, 0}, true}, Case{{0.3f, 0, 0}, false}}) {
        Engine e(StepPerFrame());
        Ground();
        Object* o = MakeBox("Post", {0, 1.0f, 0}, {1, 2, 1}, true);
        auto* body = o->GetComponent<Body>();
        body->SetCenterOfMass(c.com);
        e.RunFrames(150);
        EXPECT_TRUE(Vector3::Approximately(body->LocalCenterOfMass(), c.com, 1e-5f));
        Vector3 up = o->GetTransform().Up();
        if (c.tips) {
            EXPECT_GT(up.x, 0.7f) << c.com.x;  // fell towards the heavy side
        } else {
            EXPECT_GT(up.y, 0.999f) << c.com.x;
        }
    }
}

TEST(PhysicsBody, AutomaticCentreOfMassAndInertia) {
    Engine e(StepPerFrame());
    Object* o = Object::Create("Thing");
    auto* body = o->AddComponent<Body>();
    body->mass = 2;
    body->useGravity = false;
    auto* box = o->AddComponent<BoxCollider>();
    box->center = {1, 0, 0};
    box->size = {1, 1, 1};
    e.Frame();
    EXPECT_TRUE(Vector3::Approximately(body->LocalCenterOfMass(), {1, 0, 0}, 1e-5f));
    EXPECT_TRUE(Vector3::Approximately(body->InertiaTensor(), Vector3::One() * (2.0f / 12.0f * 2.0f), 1e-3f));
    // A push at the centre of mass leaves it spinning-free; one off it spins.
    body->AddForceAtPosition({0, 0, 1}, body->WorldCenterOfMass(), ForceMode::Impulse);
    EXPECT_EQ(body->AngularVelocity(), Vector3{});
    body->AddForceAtPosition({0, 0, 1}, body->WorldCenterOfMass() + Vector3(1, 0, 0), ForceMode::Impulse);
    EXPECT_LT(body->AngularVelocity().y, 0.0f);
    EXPECT_NEAR(body->Velocity().z, 1.0f, 1e-5f);
}

// A torque given as an acceleration turns light and heavy bodies alike, and
// each one given is spent in the next step alone.
TEST(PhysicsBody, AnAccelerationTorqueIgnoresMassAndIsSpentInOneStep) {
    for (float mass : {1.0f, 10.0f}) {
        Engine e(StepPerFrame());
        Object* o = MakeBox("Spinner", {0, 5, 0}, {1, 1, 1}, true);
        auto* body = o->GetComponent<Body>();
        body->mass = mass;
        body->useGravity = false;
        body->angularDrag = 0;
        e.Frame();
        body->AddTorque({0, 30, 0}, ForceMode::Acceleration);
        body->AddTorque({0, 20, 0}, ForceMode::Acceleration);
        e.Frame();
        EXPECT_NEAR(body->AngularVelocity().y, 50 * 0.02f, 1e-4f) << mass;
        e.RunFrames(3);
        EXPECT_NEAR(body->AngularVelocity().y, 50 * 0.02f, 1e-4f) << mass << ": given once";
    }
}

// Drag given to a body in flight slows it from the next step on as drag it
// started with does.
TEST(PhysicsBody, DragGivenInFlightSlowsItAsDragItStartedWith) {
    auto speedAfter = [](bool fromTheStart) {
        Engine e(StepPerFrame());
        Object* o = MakeBox("Flyer", {0, 5, 0}, {1, 1, 1}, true);
        auto* body = o->GetComponent<Body>();
        body->useGravity = false;
        if (fromTheStart) body->drag = 5;
        e.Frame();
        body->SetVelocity({10, 0, 0});
        body->drag = 5;
        e.RunFrames(10);
        return body->Velocity().x;
    };
    const float started = speedAfter(true);
    EXPECT_NEAR(started, 10 / std::pow(1.1f, 10.0f), 0.01f);
    EXPECT_NEAR(speedAfter(false), started, 1e-4f);
}

TEST(PhysicsBody, KinematicChildFollowsItsMovingParent) {
    Engine e(StepPerFrame());
    Object* platform = Object::Create("Platform");
    Object* deck = Object::Create("Deck", platform);
    deck->GetTransform().SetLocalPosition({0, 1, 0});
    auto* body = deck->AddComponent<Body>();
    body->isKinematic = true;
    deck->AddComponent<BoxCollider>()->size = {2, 0.2f, 2};
    e.Frame();
    for (int i = 1; i <= 10; ++i) {
        platform->GetTransform().SetPosition({0.1f * static_cast<float>(i), 0, 0});
        e.Frame();
    }
    EXPECT_TRUE(Vector3::Approximately(body->Position(), {1.0f, 1, 0}, 1e-5f));
    EXPECT_NEAR(body->Velocity().x, 0.1f / 0.02f, 1e-2f);
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({1.9f, 5, 0}, {0, -1, 0}, hit));
    EXPECT_EQ(hit.object, deck);
}

namespace {
// Drives a kinematic deck: through the physics engine (move targets) or by
// writing its transform each frame, as a routine or a tween does.
struct DeckDriver : Component {
    bool byTransform = false;
    Vector3 velocity;
    float spin = 0;  // degrees per second about the vertical
    void Advance(Transform& t, float dt) {
        Vector3 p = t.Position() + velocity * dt;
        Quaternion q = t.Rotation() * Quaternion::Euler(0, spin * dt, 0);
        if (byTransform) {
            t.SetPositionAndRotation(p, q);
        } else {
            GetObject()->GetComponent<Body>()->MovePosition(p);
            GetObject()->GetComponent<Body>()->MoveRotation(q);
        }
    }
    void OnPhysicsStep() override {
        if (!byTransform) Advance(GetTransform(), 0.02f);
    }
    void OnUpdate() override {
        if (byTransform) Advance(GetTransform(), 0.02f);
    }
};
BW_REGISTER_COMPONENT(DeckDriver);
}  // namespace

// A dynamic body held as a child of a moving kinematic one moves once, with
// the hierarchy: it keeps its pose on the carrier and reads no velocity of
// its own. A body beside it that is not a child is still pushed along.
TEST(PhysicsBody, ADynamicChildOfAMovingKinematicBodyRidesItOnce) {
    struct Case {
        const char* name;
        bool byTransform;
        Vector3 velocity;
        float spin;
    };
    for (Case c : {Case{"spun through the engine", false, {}, 90}, Case{"turned by its transform", true, {}, 90},
                   Case{"rising and sliding", false, {2, 1.5f, 0}, 0}}) {
        SCOPED_TRACE(c.name);
        Engine e(StepPerFrame());
        Object* deck = MakeBox("Deck", {0, 0, 0}, {8, 0.5f, 8}, true);
        deck->GetComponent<Body>()->isKinematic = true;
        Object* rider = MakeBox("Rider", {2, 0.75f, 1}, {1, 1, 1}, true);
        rider->SetParent(deck, true);
        rider->GetComponent<Body>()->drag = 2;  // drag slows it on the deck, not with it
        rider->GetTransform().SetRotation(Quaternion::Euler(0, 20, 0));
        Object* loose = MakeBox("Loose", {-2, 0.75f, -1}, {1, 1, 1}, true);
        e.RunFrames(20);  // settled on the deck at rest
        const Vector3 spot = rider->GetTransform().LocalPosition(), looseAt = loose->GetTransform().Position();
        const Quaternion facing = rider->GetTransform().LocalRotation();
        auto* drive = deck->AddComponent<DeckDriver>();
        drive->byTransform = c.byTransform;
        drive->velocity = c.velocity;
        drive->spin = c.spin;
        float slip = 0, turn = 0, speed = 0;
        for (int i = 0; i < 100; ++i) {
            e.Frame();
            slip = std::max(slip, (rider->GetTransform().LocalPosition() - spot).Magnitude());
            turn = std::max(turn, Quaternion::Angle(rider->GetTransform().LocalRotation(), facing));
            speed = std::max(speed, rider->GetComponent<Body>()->Velocity().Magnitude());
        }
        EXPECT_GT((rider->GetTransform().Position() - Vector3(2, 0.75f, 1)).Magnitude(), 1.5f) << "carried";
        EXPECT_LT(slip, 0.01f);
        EXPECT_LT(turn, 0.5f);
        EXPECT_LT(speed, 0.1f) << "its velocity reads relative to the deck";
        EXPECT_GT((loose->GetTransform().Position() - looseAt).Magnitude(), 0.5f)
            << "a body that is not a child is pushed along by the deck";
    }
}

TEST(PhysicsBody, TransformWrittenByCodeTeleportsTheBody) {
    Engine e(StepPerFrame());
    Object* o = Object::Create("Ball");
    auto* body = o->AddComponent<Body>();
    body->useGravity = false;
    o->AddComponent<SphereCollider>();
    body->SetVelocity({1, 0, 0});
    e.RunFrames(5);
    EXPECT_NEAR(o->GetTransform().Position().x, 0.1f, 1e-5f);
    o->GetTransform().SetPosition({10, 5, 0});
    e.Frame();
    EXPECT_NEAR(o->GetTransform().Position().x, 10.02f, 1e-4f);
    EXPECT_NEAR(o->GetTransform().Position().y, 5, 1e-5f);
    EXPECT_EQ(body->Velocity(), Vector3(1, 0, 0));
    // A bad pose is refused, and the body stays where it was.
    o->GetTransform().SetPosition({NAN, 0, 0});
    e.Frame();
    EXPECT_TRUE(Log::Contains("pose is not finite"));
    EXPECT_TRUE(body->Position().IsFinite());
}

TEST(PhysicsData, BadMeshIsReportedAndLeftOut) {
    Engine e(StepPerFrame());
    Object* o = Object::Create("Level");
    auto* m = o->AddComponent<MeshCollider>();
    m->vertices = {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}};
    m->triangles = {0, 1, 7};
    e.Frame();
    EXPECT_TRUE(Log::Contains("triangle index 2 is out of range"));
    EXPECT_FALSE(Physics::Raycast({0.2f, 1, 0.2f}, {0, -1, 0}));
    m->triangles = {0, 2, 1};
    e.Frame();
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0.2f, 1, 0.2f}, {0, -1, 0}, hit));
    EXPECT_NEAR(hit.distance, 1, 1e-4f);
    // Seen from below, the triangle is a back face.
    EXPECT_FALSE(Physics::Raycast({0.2f, -1, 0.2f}, {0, 1, 0}));

    // Each fault is named, and the mesh is out until it is mended.
    struct Case {
        const char* what;
        std::vector<Vector3> vertices;
        std::vector<int> triangles;
        const char* line;
    };
    const std::vector<Vector3> good = {{0, 0, 0}, {0, 0, 1}, {1, 0, 0}};
    const Case cases[] = {
        {"no triangles", good, {}, "triangles must be a non-empty multiple of 3"},
        {"a part of a triangle", good, {0, 1, 2, 0}, "triangles must be a non-empty multiple of 3"},
        {"a vertex not a number", {{0, 0, 0}, {0, NAN, 1}, {1, 0, 0}}, {0, 1, 2}, "vertex 1 is not a finite"},
        {"a vertex too far", {{0, 0, 0}, {0, 0, 1}, {1, 0, 100001}}, {0, 1, 2}, "vertex 2 is not a finite"},
        {"a vertex too far below", {{0, -100001, 0}, {0, 0, 1}, {1, 0, 0}}, {0, 1, 2}, "vertex 0 is not a finite"},
        {"a negative index", good, {0, -1, 2}, "triangle index 1 is out of range"},
        {"an index one past the end", good, {0, 1, 3}, "triangle index 2 is out of range"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Log::ClearLines();
        m->vertices = c.vertices;
        m->triangles = c.triangles;
        e.Frame();
        EXPECT_TRUE(Log::Contains(c.line));
        EXPECT_FALSE(Physics::Raycast({0.2f, 1, 0.2f}, {0, -1, 0}));
        m->vertices = good;
        m->triangles = {0, 1, 2};
        e.Frame();
        EXPECT_TRUE(Physics::Raycast({0.2f, 1, 0.2f}, {0, -1, 0}));
    }
    // The edge of the world is still in it.
    Log::ClearLines();
    m->vertices = {{0, 0, 0}, {0, 0, 100000}, {100000, 0, 0}};
    e.Frame();
    EXPECT_FALSE(Log::Contains("left out of the world"));
    EXPECT_TRUE(Physics::Raycast({0.2f, 1, 0.2f}, {0, -1, 0}));
}

// A mesh's lists edited where they are, or given new ones, reshape it before
// the next step, as a changed box size would; so they do for a large mesh
// (here the same triangle with many unused vertices after it).
TEST(PhysicsData, AMeshEditedInPlaceIsReshaped) {
    for (int spare : {0, 200}) {
        SCOPED_TRACE(spare);
        Engine e(StepPerFrame());
        Object* o = Object::Create("Floor");
        auto* m = o->AddComponent<MeshCollider>();
        std::vector<Vector3> flat = {{0, 0, 0}, {0, 0, 1}, {1, 0, 0}};
        flat.resize(3 + static_cast<size_t>(spare), Vector3(5, 0, 5));
        m->vertices = flat;
        m->triangles = {0, 1, 2};
        e.Frame();
        const auto groundAt = [] {
            RaycastHit hit;
            return Physics::Raycast({0.2f, 5, 0.2f}, {0, -1, 0}, hit) ? 5 - hit.distance : -100.0f;
        };
        ASSERT_NEAR(groundAt(), 0, 1e-4f);
        for (Vector3& v : m->vertices) v.y = 2;  // raised where it is
        e.Frame();
        EXPECT_NEAR(groundAt(), 2, 1e-4f);
        std::swap(m->triangles[1], m->triangles[2]);  // turned to face down
        e.Frame();
        EXPECT_EQ(groundAt(), -100.0f);
        m->triangles = std::vector<int>{0, 1, 2};
        m->vertices = std::vector<Vector3>{{0, 1, 0}, {0, 1, 1}, {1, 1, 0}};  // new lists
        e.Frame();
        EXPECT_NEAR(groundAt(), 1, 1e-4f);
        m->vertices.Edit()[1].y = 3;  // through the whole list
        m->vertices.Edit()[1].y = 1;  // and back before the step
        e.Frame();
        EXPECT_NEAR(groundAt(), 1, 1e-4f);
        m->vertices.Edit()[0].y = 3;
        e.Frame();
        EXPECT_GT(groundAt(), 1.5f);
    }
}

// Copies of one solid shape share its built mesh, each stretched its own
// way; one copy edited, or gone, leaves the others as they were.
TEST(PhysicsData, MeshesOfTheSameListsShareOneShapeEachAtItsScale) {
    Engine e(StepPerFrame());
    const std::vector<Vector3> quad = {{-1, 0, -1}, {-1, 0, 1}, {1, 0, 1}, {1, 0, -1}};
    MeshCollider* tiles[3];
    for (int i = 0; i < 3; ++i) {
        Object* o = Object::Create("Tile" + std::to_string(i));
        o->GetTransform().SetPosition({10.0f * static_cast<float>(i), 0, 0});
        o->GetTransform().SetLocalScale({1.0f + static_cast<float>(i), 1, 1});
        tiles[i] = o->AddComponent<MeshCollider>();
        tiles[i]->vertices = quad;
        tiles[i]->triangles = {0, 1, 2, 0, 2, 3};
    }
    e.Frame();
    const auto groundAt = [](float x) {
        RaycastHit hit;
        return Physics::Raycast({x, 5, 0}, {0, -1, 0}, hit) ? 5 - hit.distance : -100.0f;
    };
    const auto unscaled = [](const MeshCollider* m) {
        return static_cast<const btScaledBvhTriangleMeshShape*>(m->LibraryShape())->getChildShape();
    };
    EXPECT_EQ(unscaled(tiles[0]), unscaled(tiles[1]));
    EXPECT_EQ(unscaled(tiles[0]), unscaled(tiles[2]));
    // Each is as wide as its own scale makes it.
    EXPECT_EQ(groundAt(1.5f), -100.0f);
    EXPECT_NEAR(groundAt(11.5f), 0, 1e-4f);
    EXPECT_EQ(groundAt(12.5f), -100.0f);
    EXPECT_NEAR(groundAt(22.5f), 0, 1e-4f);

    for (Vector3& v : tiles[1]->vertices) v.y = 1;
    e.Frame();
    EXPECT_NEAR(groundAt(0.5f), 0, 1e-4f);
    EXPECT_NEAR(groundAt(10.5f), 1, 1e-4f);
    EXPECT_NEAR(groundAt(20.5f), 0, 1e-4f);
    EXPECT_NE(unscaled(tiles[0]), unscaled(tiles[1]));

    Object::Destroy(tiles[0]->GetObject());
    e.Frame();
    EXPECT_EQ(groundAt(0.5f), -100.0f);
    EXPECT_NEAR(groundAt(20.5f), 0, 1e-4f);
    // Given the first lists again, the raised one joins the copy left.
    tiles[1]->vertices = quad;
    e.Frame();
    EXPECT_NEAR(groundAt(10.5f), 0, 1e-4f);
    EXPECT_EQ(unscaled(tiles[1]), unscaled(tiles[2]));
    // Stretched as it plays, a copy alone grows.
    tiles[2]->GetTransform().SetLocalScale({4, 1, 1});
    e.Frame();
    EXPECT_NEAR(groundAt(23.5f), 0, 1e-4f);
    EXPECT_EQ(groundAt(12.5f), -100.0f);

    // With every copy gone, the same lists are built afresh.
    Object::Destroy(tiles[1]->GetObject());
    Object::Destroy(tiles[2]->GetObject());
    e.Frame();
    auto* again = Object::Create("Again")->AddComponent<MeshCollider>();
    again->vertices = quad;
    again->triangles = {0, 1, 2, 0, 2, 3};
    e.Frame();
    EXPECT_NEAR(groundAt(0.5f), 0, 1e-4f);
    EXPECT_EQ(groundAt(10.5f), -100.0f);
}

namespace {

// Throws boxes around, counting the triggers they pass through.
class Stirrer : public Component {
public:
    int enters = 0;
    void OnPhysicsStep() override {
        if (auto* b = GetObject()->GetComponent<Body>()) b->AddForce({0, 0, 3.0f}, ForceMode::Force);
    }
    void OnTriggerEnter(Collider&) override { ++enters; }
};

const char* kDeterminismScene = R"({
  "physics": {"gravity": [0, -12, 0], "layerCollisions": [[3, 4, false]], "queriesHitTriggers": false,
              "solverIterations": 12, "bogus": 1},
  "objects": [
    {"name": "Ground", "position": [0, -0.5, 0], "components": [{"type": "BoxCollider", "size": [30, 1, 30]}]},
    {"name": "Gate", "position": [0, 1, 3], "components": [{"type": "BoxCollider", "size": [10, 2, 1], "isTrigger": true}]},
    {"name": "Ramp", "position": [0, 0, 6], "rotation": [-20, 0, 0],
     "components": [{"type": "CapsuleCollider", "radius": 0.5, "height": 8, "direction": 0}]}
  ]
})";

uint64_t RunScripted(int& enters) {
    Engine e(StepPerFrame());
    RegisterPhysicsSceneSection();
    SceneManager::SetSceneData("Determinism", kDeterminismScene);
    EXPECT_TRUE(SceneManager::LoadFirstScene("Determinism"));
    EXPECT_EQ(PhysicsWorld::Get().Gravity(), Vector3(0, -12, 0));
    EXPECT_FALSE(PhysicsWorld::Get().LayersCollide(4, 3));
    EXPECT_FALSE(PhysicsWorld::Get().QueriesHitTriggers());
    EXPECT_TRUE(Log::Contains("physics.bogus is not a physics setting"));
    std::vector<Stirrer*> stirrers;
    for (int i = 0; i < 24; ++i) {
        Object* o = Object::Create("Crate" + std::to_string(i));
        o->GetTransform().SetPosition({static_cast<float>(i % 6) - 2.5f, 1.0f + static_cast<float>(i / 6) * 1.1f,
                                       -2.0f + 0.05f * static_cast<float>(i)});
        o->GetTransform().SetRotation(Quaternion::Euler(0, static_cast<float>(i) * 7.0f, 0));
        o->AddComponent<Body>()->mass = 1.0f + 0.1f * static_cast<float>(i);
        if (i % 3 == 0)
            o->AddComponent<SphereCollider>()->radius = 0.45f;
        else
            o->AddComponent<BoxCollider>()->size = {0.9f, 0.9f, 0.9f};
        stirrers.push_back(o->AddComponent<Stirrer>());
    }
    e.RunFrames(600);
    uint64_t h = PhysicsWorld::Get().StateHash();
    for (Stirrer* s : stirrers) {
        Vector3 p = s->GetTransform().Position();
        Quaternion q = s->GetTransform().Rotation();
        float v[7] = {p.x, p.y, p.z, q.x, q.y, q.z, q.w};
        unsigned char bytes[sizeof v];
        std::memcpy(bytes, v, sizeof v);
        for (unsigned char c : bytes) h = (h ^ c) * 1099511628211ull;
        enters += s->enters;
    }
    return h;
}

}  // namespace

TEST(PhysicsDeterminism, SameScriptGivesTheSameWorld) {
    int entersA = 0, entersB = 0;
    uint64_t a = RunScripted(entersA);
    uint64_t b = RunScripted(entersB);
    EXPECT_EQ(a, b);
    EXPECT_EQ(entersA, entersB);
    EXPECT_GT(entersA, 0);
}

#include "engine/physics/Joints.h"

TEST(PhysicsJoints, SpringHoldsAtStretchAndLockedJointHoldsItsAnchor) {
    Engine e(StepPerFrame());
    Object* hanging = Object::Create("Hanging");
    hanging->GetTransform().SetPosition({0, 9, 0});
    hanging->AddComponent<Body>()->drag = 2;
    hanging->AddComponent<SphereCollider>()->radius = 0.2f;
    auto* spring = hanging->AddComponent<SpringJoint>();
    spring->connectedAnchor = {0, 10, 0};
    spring->maxDistance = 1;
    spring->spring = 100;
    spring->damper = 5;

    Object* pinned = Object::Create("Pinned");
    pinned->GetTransform().SetPosition({5, 5, 0});
    auto* pinnedBody = pinned->AddComponent<Body>();
    pinned->AddComponent<BoxCollider>();
    pinned->AddComponent<ConfigurableJoint>();
    pinnedBody->SetVelocity({3, 0, 0});
    e.RunFrames(300);
    // Rest where the spring carries the weight: 1 + m g / k below the anchor.
    EXPECT_NEAR(spring->CurrentDistance(), 1 + 9.81f / 100, 0.02f);
    Vector3 p = pinned->GetTransform().Position();
    EXPECT_TRUE(Vector3::Approximately(p, {5, 5, 0}, 0.05f)) << p.x << " " << p.y << " " << p.z;
}

TEST(PhysicsJoints, PositionDriveCarriesTheBodyToItsTarget) {
    // Alone the rest place is in the world; connected, it is on the other body.
    for (bool connected : {false, true}) {
        SCOPED_TRACE(connected ? "connected to a kinematic body" : "alone");
        Engine e(StepPerFrame());
        Body* holder = nullptr;
        if (connected) {
            Object* h = Object::Create("Holder");
            h->GetTransform().SetPosition({0, 3, 0});
            holder = h->AddComponent<Body>();
            holder->isKinematic = true;
        }
        Object* driven = Object::Create("Driven");
        driven->GetTransform().SetPosition({2, 3, 0});
        driven->AddComponent<Body>();
        driven->AddComponent<BoxCollider>()->size = {0.5f, 0.5f, 0.5f};
        auto* joint = driven->AddComponent<ConfigurableJoint>();
        joint->connectedBody = holder;
        joint->xMotion = JointMotion::Free;
        joint->targetPosition = {1.5f, 0, 0};
        joint->positionSpring = 50;
        joint->positionDamper = 5;
        e.RunFrames(300);
        Vector3 p = driven->GetTransform().Position();
        EXPECT_TRUE(Vector3::Approximately(p, {3.5f, 3, 0}, 0.05f)) << p.x << " " << p.y << " " << p.z;
    }
}

// ---- sleeping --------------------------------------------------------------

namespace {
// A kinematic body driven along at a steady velocity.
struct Mover : Component {
    Vector3 velocity;
    void OnPhysicsStep() override {
        Body* b = GetObject()->GetComponent<Body>();
        b->MovePosition(GetTransform().Position() + velocity * 0.02f);
    }
};
BW_REGISTER_COMPONENT(Mover);

// A crate resting on the ground inside a trigger zone, asleep.
struct RestingCrate {
    Engine e{StepPerFrame()};
    Object* ground = Ground();
    Object* zone = MakeBox("Zone", {0, 1, 0}, {4, 2, 4}, false, true);
    Object* crate = MakeBox("Crate", {0, 0.5f, 0}, {1, 1, 1}, true);
    Body* body = crate->GetComponent<Body>();
    ContactRecorder* seen = crate->AddComponent<ContactRecorder>();

    RestingCrate() {
        e.RunFrames(200);
        EXPECT_TRUE(body->IsSleeping()) << "at rest for more than two seconds";
    }
    // Asleep, and still where it came to rest.
    bool Still() const { return body->IsSleeping(); }
};
}  // namespace

TEST(PhysicsSleep, RestingBodySleepsKeepsItsTriggerStaysAndIsQuietOnItsGround) {
    RestingCrate s;
    int stays = s.seen->triggerStay, touches = s.seen->collisionStay, enters = s.seen->collisionEnter;
    Vector3 at = s.crate->GetTransform().Position();
    s.e.RunFrames(50);
    EXPECT_TRUE(s.Still());
    EXPECT_EQ(s.seen->triggerStay, stays + 50) << "one trigger stay a step while asleep";
    EXPECT_EQ(s.seen->collisionStay, touches) << "nothing said about a ground both sides rest on";
    EXPECT_EQ(s.seen->triggerExit, 0);
    EXPECT_EQ(s.seen->collisionExit, 0);
    EXPECT_EQ(s.crate->GetTransform().Position(), at);
    EXPECT_EQ(s.body->Velocity(), Vector3::Zero());
    // Woken, it goes on touching the same ground: stays again, no new enter.
    s.body->WakeUp();
    s.e.RunFrames(3);
    EXPECT_EQ(s.seen->collisionStay, touches + 3);
    EXPECT_EQ(s.seen->collisionEnter, enters);
    EXPECT_EQ(s.seen->collisionExit, 0);
}

// Given a layer its ground and its zone do not meet while it sleeps, the
// crate leaves both at the next step, though nothing woke it.
TEST(PhysicsSleep, ASleepingBodyGivenALayerItsGroundAndZoneDoNotMeetLeavesBoth) {
    RestingCrate s;
    PhysicsWorld::Get().SetLayerCollision(0, 4, false);  // wakes everything
    s.e.RunFrames(200);
    ASSERT_TRUE(s.Still());
    const int stays = s.seen->triggerStay;
    s.crate->SetLayer(4);
    s.e.RunFrames(3);
    EXPECT_EQ(s.seen->collisionExit, 1);
    EXPECT_EQ(s.seen->triggerExit, 1);
    EXPECT_EQ(s.seen->triggerStay, stays);
}

// Every way of waking a sleeping body, each from a fresh resting crate.
TEST(PhysicsSleep, WritesPushesAndMovingNeighboursWakeIt) {
    struct Case {
        const char* what;
        std::function<void(RestingCrate&)> act;
        std::function<bool(RestingCrate&)> effect;  // what a player would see
    };
    auto moved = [](RestingCrate& s) { return s.crate->GetTransform().Position() != Vector3(0, 0.5f, 0); };
    const Case cases[] = {
        {"velocity written", [](RestingCrate& s) { s.body->SetVelocity({2, 0, 0}); }, moved},
        {"force added", [](RestingCrate& s) { s.body->AddForce({0, 400, 0}); }, moved},
        {"pose written", [](RestingCrate& s) { s.crate->GetTransform().SetPosition({0, 3, 0}); },
         [](RestingCrate& s) { return s.crate->GetTransform().Position().y < 2.9f; }},
        {"body dropped on it",
         [](RestingCrate&) { MakeBox("Dropped", {0.3f, 2.5f, 0}, {1, 1, 1}, true); }, moved},
        {"kinematic pusher moving in",
         [](RestingCrate& s) {
             Object* pusher = MakeBox("Pusher", {-2, 0.5f, 0}, {1, 1, 1}, true);
             pusher->GetComponent<Body>()->isKinematic = true;
             pusher->AddComponent<Mover>()->velocity = {3, 0, 0};
         },
         moved},
        {"ground moved away", [](RestingCrate& s) { s.ground->GetTransform().SetPosition({0, -5, 0}); },
         [](RestingCrate& s) { return s.crate->GetTransform().Position().y < 0; }},
        {"ground removed", [](RestingCrate& s) { s.ground->SetActive(false); },
         [](RestingCrate& s) { return s.crate->GetTransform().Position().y < 0; }},
        {"trigger moved onto it",
         [](RestingCrate& s) {
             Object* far = MakeBox("Far", {10, 1, 0}, {2, 2, 2}, false, true);
             s.e.RunFrames(2);
             far->GetTransform().SetPosition({0, 1, 0});
         },
         [](RestingCrate& s) { return s.seen->triggerEnter == 2 && s.seen->lastOther == "Far"; }},
        {"layer matrix changed",
         [](RestingCrate& s) {
             s.crate->SetLayer(4);
             PhysicsWorld::Get().SetLayerCollision(0, 4, false);
         },
         [](RestingCrate& s) { return s.crate->GetTransform().Position().y < 0; }},
    };
    for (const Case& c : cases) {
        RestingCrate s;
        c.act(s);
        s.e.RunFrames(30);
        EXPECT_TRUE(c.effect(s)) << c.what;
    }
}

// A body jointed to a kinematic one sleeps with it, and wakes and follows
// when the kinematic body moves off.
TEST(PhysicsSleep, JointedBodyFollowsItsKinematicAnchorOutOfSleep) {
    Engine e(StepPerFrame());
    Object* anchor = MakeBox("Anchor", {0, 5, 0}, {0.5f, 0.5f, 0.5f}, true);
    anchor->GetComponent<Body>()->isKinematic = true;
    Object* hanging = MakeBox("Hanging", {0, 4, 0}, {0.5f, 0.5f, 0.5f}, true);
    auto* body = hanging->GetComponent<Body>();
    body->useGravity = false;
    auto* joint = hanging->AddComponent<ConfigurableJoint>();
    joint->connectedBody = anchor->GetComponent<Body>();
    e.RunFrames(200);
    ASSERT_TRUE(body->IsSleeping());
    anchor->AddComponent<Mover>()->velocity = {2, 0, 0};
    e.RunFrames(50);
    EXPECT_FALSE(body->IsSleeping());
    EXPECT_NEAR(hanging->GetTransform().Position().x, anchor->GetTransform().Position().x, 0.1f);
    EXPECT_GT(hanging->GetTransform().Position().x, 1.5f);
}

// Boxes piled in one spot touch pairwise; past the cap the further pairs are
// left out with one line naming the scene, and the frames go on.
TEST(Physics, APileOfOverlappingBodiesIsCappedWithALineNamingTheScene) {
    Engine e(StepPerFrame());
    SceneManager::SetSceneData("pile", R"({"objects": []})");
    ASSERT_TRUE(SceneManager::LoadFirstScene("pile"));
    Log::ClearLines();
    std::vector<Object*> boxes;
    for (int i = 0; i < 300; ++i) {
        Object* o = Object::Create("Box" + std::to_string(i));
        o->GetTransform().SetPosition({0.001f * static_cast<float>(i), 1, 0});
        o->AddComponent<Body>()->mass = 1;
        o->AddComponent<BoxCollider>();
        boxes.push_back(o);
    }
    e.RunFrames(3);
    EXPECT_EQ(Log::Count("Physics: scene 'pile' has more than 20000 touching pairs of colliders"), 1u);
    for (Object* o : boxes) EXPECT_TRUE(o->GetTransform().Position().IsFinite());
}

// A trigger whose scale alone changes keeps its pairs: what stays inside
// hears stays, not an exit and an enter; leaving and reaching still count.
TEST(PhysicsTriggers, RescaledTriggerKeepsItsPairsAndStillMeetsWhatItLeavesOrReaches) {
    Engine e(StepPerFrame());
    Ground();
    Object* crate = MakeBox("Crate", {0, 0.5f, 0}, {1, 1, 1}, true);
    auto* seen = crate->AddComponent<ContactRecorder>();
    // Reaches from x = 0.2 to 2.2: over the crate's side by 0.3.
    Object* zone = MakeBox("Zone", {1.2f, 0.5f, 0}, {2, 1, 1}, false, true);
    e.RunFrames(5);
    ASSERT_EQ(seen->triggerEnter, 1);
    struct Step {
        float scaleX;
        int enters, exits;  // counted so far
    };
    // 0.8 still reaches x = 0.4; 0.5 only 0.7; back to 1 reaches again.
    for (Step s : {Step{0.9f, 1, 0}, Step{0.8f, 1, 0}, Step{0.5f, 1, 1}, Step{1.0f, 2, 1}}) {
        zone->GetTransform().SetLocalScale({s.scaleX, 1, 1});
        int stays = seen->triggerStay;
        e.RunFrames(3);
        EXPECT_EQ(seen->triggerEnter, s.enters) << s.scaleX;
        EXPECT_EQ(seen->triggerExit, s.exits) << s.scaleX;
        if (s.exits == 0) {
            EXPECT_EQ(seen->triggerStay, stays + 3) << s.scaleX;
        }
    }
    // A scale the shape refuses takes the trigger out, with its exit, once.
    Log::ClearLines();
    zone->GetTransform().SetLocalScale({1e6f, 1, 1});
    e.RunFrames(3);
    EXPECT_EQ(Log::Count("BoxCollider on 'Zone': size.x must be from 0 to 100000; left out of the world"), 1u);
    EXPECT_EQ(seen->triggerExit, 2);
    zone->GetTransform().SetLocalScale({1, 1, 1});
    e.RunFrames(3);
    EXPECT_EQ(seen->triggerEnter, 3);
}

// An enemy's attack trigger rides on a kinematic body of its own under the
// enemy's body: it never meets the enemy, and meets everything else.
TEST(PhysicsTriggers, ATriggerOnItsOwnBodyIsNotPairedWithTheBodyItHangsFrom) {
    Engine e(StepPerFrame());
    Ground();
    Object* enemy = MakeBox("Enemy", {0, 0.5f, 0}, {1, 1, 1}, true);
    auto* enemySeen = enemy->AddComponent<ContactRecorder>();
    Object* attack = MakeBox("Attack", {0, 0.5f, 0.4f}, {0.8f, 0.8f, 0.8f}, true, true);
    attack->GetComponent<Body>()->isKinematic = true;
    attack->SetParent(enemy, true);
    auto* attackSeen = attack->AddComponent<ContactRecorder>();
    Object* bear = MakeBox("Bear", {0, 0.5f, 3}, {0.5f, 1, 0.5f}, true);
    auto* bearSeen = bear->AddComponent<ContactRecorder>();
    e.RunFrames(10);
    EXPECT_EQ(enemySeen->triggerEnter, 0);
    EXPECT_EQ(attackSeen->triggerEnter, 0);
    // In the trigger's reach, clear of the enemy's box.
    bear->GetTransform().SetPosition({0, 0.5f, 0.9f});
    e.RunFrames(2);
    EXPECT_EQ(attackSeen->triggerEnter, 1);
    EXPECT_EQ(attackSeen->lastOther, "Bear");
    EXPECT_EQ(bearSeen->triggerEnter, 1);
    EXPECT_EQ(bearSeen->lastOther, "Attack");
    EXPECT_EQ(enemySeen->triggerEnter, 0);
}

// A kinematic tile resting half inside a static trigger: the pair has no
// simulated body, so after a few steps over the same poses the world keeps
// its contacts as they stand. Every change that could part them is still
// seen: each one here parts them (an exit), and undoing it meets them again.
TEST(PhysicsTriggers, ASettledPairWithNoSimulatedBodyStillSeesEveryChange) {
    struct Case {
        const char* name;
        std::function<void(Object* zone, Object* tile, bool undo)> change;
    };
    const Case cases[] = {
        {"the tile moves",
         [](Object*, Object* tile, bool undo) { tile->GetTransform().SetPosition({undo ? 1.2f : 2.0f, 0, 0}); }},
        {"the zone moves",
         [](Object* zone, Object*, bool undo) { zone->GetTransform().SetPosition({undo ? 0.0f : -1.0f, 0, 0}); }},
        {"the tile shrinks in place",
         [](Object*, Object* tile, bool undo) { tile->GetTransform().SetLocalScale({undo ? 1.0f : 0.2f, 1, 1}); }},
        {"the zone shrinks in place",
         [](Object* zone, Object*, bool undo) { zone->GetTransform().SetLocalScale({undo ? 1.0f : 0.5f, 1, 1}); }},
        {"the layers part",
         [](Object*, Object*, bool undo) { PhysicsWorld::Get().SetLayerCollision(8, 0, undo); }},
        {"the tile's layer changes",
         [](Object*, Object* tile, bool undo) { tile->SetLayer(undo ? 8 : 9); }},
    };
    for (const Case& c : cases) {
        Engine e(StepPerFrame());
        PhysicsWorld::Get().SetLayerCollision(9, 0, false);
        // The zone reaches x = 1; the tile runs from 0.7 to 1.7.
        Object* zone = MakeBox("Zone", {0, 0, 0}, {2, 2, 2}, false, true);
        auto* seen = zone->AddComponent<ContactRecorder>();
        Object* tile = MakeBox("Tile", {1.2f, 0, 0}, {1, 1, 1}, true);
        tile->GetComponent<Body>()->isKinematic = true;
        tile->SetLayer(8);
        e.RunFrames(10);
        ASSERT_EQ(seen->triggerEnter, 1) << c.name;
        const int stays = seen->triggerStay;
        e.RunFrames(5);
        EXPECT_EQ(seen->triggerStay, stays + 5) << c.name << ": a kept pair goes on staying";
        c.change(zone, tile, false);
        e.RunFrames(2);
        EXPECT_EQ(seen->triggerExit, 1) << c.name;
        c.change(zone, tile, true);
        e.RunFrames(2);
        EXPECT_EQ(seen->triggerEnter, 2) << c.name;
        EXPECT_EQ(seen->triggerExit, 1) << c.name;
    }
}

namespace {
// Where a downward ray along x = 0..10 first meets a collider named `name`
// (-1: nowhere on that line).
float StruckAt(const char* name) {
    for (int i = 0; i <= 100; ++i) {
        const float x = i * 0.1f;
        RaycastHit hit;
        if (Physics::Raycast({x, 5, 0}, {0, -1, 0}, hit, 10) && hit.object->Name() == name) return x;
    }
    return -1;
}
}  // namespace

// A collider with no body is placed wherever anything that places it puts
// it, however often: a write to the object, to its parent or grandparent,
// a new parent, after it sat still a while, after it left and came back.
TEST(PhysicsStatics, AColliderGoesWhereverItsTransformsPutIt) {
    Engine e(StepPerFrame());
    Object* root = Object::Create("Root");
    Object* mid = Object::Create("Mid", root);
    Object* box = MakeBox("Box", {}, {0.2f, 0.2f, 0.2f});
    box->SetParent(mid, false);
    Object* other = Object::Create("Other");
    other->GetTransform().SetPosition({8, 0, 0});
    e.RunFrames(2);
    EXPECT_NEAR(StruckAt("Box"), 0.0f, 0.11f);
    const struct {
        const char* what;
        std::function<void()> write;
        float x;
    } steps[] = {
        {"the root moves", [&] { root->GetTransform().SetPosition({2, 0, 0}); }, 2},
        {"the root moves again", [&] { root->GetTransform().SetPosition({3, 0, 0}); }, 3},
        {"the middle moves", [&] { mid->GetTransform().SetLocalPosition({1, 0, 0}); }, 4},
        {"the root turns", [&] { root->GetTransform().SetRotation(Quaternion::Euler({0, 180, 0})); }, 2},
        {"the root turns back", [&] { root->GetTransform().SetRotation(Quaternion::Identity()); }, 4},
        {"the box moves", [&] { box->GetTransform().SetLocalPosition({1, 0, 0}); }, 5},
        {"the box changes parent", [&] { box->SetParent(other, false); }, 9},
        {"its old root moves", [&] { root->GetTransform().SetPosition({0, 0, 0}); }, 9},
        {"its new parent moves", [&] { other->GetTransform().SetPosition({6, 0, 0}); }, 7},
        {"it leaves", [&] { box->GetComponent<BoxCollider>()->SetEnabled(false); }, -1},
        {"its parent moves while it is away", [&] { other->GetTransform().SetPosition({5, 0, 0}); }, -1},
        {"it comes back", [&] { box->GetComponent<BoxCollider>()->SetEnabled(true); }, 6},
        {"its parent moves", [&] { other->GetTransform().SetPosition({2, 0, 0}); }, 3},
    };
    for (const auto& s : steps) {
        s.write();
        e.RunFrames(3);
        if (s.x < 0)
            EXPECT_LT(StruckAt("Box"), 0.0f) << s.what;
        else
            EXPECT_NEAR(StruckAt("Box"), s.x, 0.11f) << s.what;
    }
    // Moved and then gone before the world looked again.
    other->GetTransform().SetPosition({4, 0, 0});
    Object::Destroy(box);
    e.RunFrames(2);
    EXPECT_LT(StruckAt("Box"), 0.0f);
}

// A trigger's designer fields written after its shape was made take hold at
// the next step: each change here makes a trigger at the origin reach a
// crate standing off to +x, and undoing it lets the crate go.
TEST(PhysicsTriggers, ShapeFieldsWrittenLaterReshapeTheTrigger) {
    struct Case {
        const char* what;
        std::function<Collider*(Object*)> make;
        std::function<void(Collider*, bool reach)> write;
    };
    const Case cases[] = {
        {"box size", [](Object* o) { return o->AddComponent<BoxCollider>(); },
         [](Collider* c, bool reach) { static_cast<BoxCollider*>(c)->size.x = reach ? 5 : 1; }},
        {"box centre", [](Object* o) { return o->AddComponent<BoxCollider>(); },
         [](Collider* c, bool reach) { static_cast<BoxCollider*>(c)->center.x = reach ? 2 : 0; }},
        {"sphere radius", [](Object* o) { return o->AddComponent<SphereCollider>(); },
         [](Collider* c, bool reach) { static_cast<SphereCollider*>(c)->radius = reach ? 2.5f : 0.5f; }},
        {"capsule direction",
         [](Object* o) {
             auto* cap = o->AddComponent<CapsuleCollider>();
             cap->height = 5;
             return cap;
         },
         [](Collider* c, bool reach) { static_cast<CapsuleCollider*>(c)->direction = reach ? 0 : 1; }},
    };
    for (const Case& c : cases) {
        Engine e(StepPerFrame());
        Object* zone = Object::Create("Zone");
        Collider* trigger = c.make(zone);
        trigger->isTrigger = true;
        Object* crate = MakeBox("Crate", {2.4f, 0, 0}, {0.5f, 0.5f, 0.5f}, true);
        crate->GetComponent<Body>()->useGravity = false;
        auto* seen = crate->AddComponent<ContactRecorder>();
        e.RunFrames(3);
        EXPECT_EQ(seen->triggerEnter, 0) << c.what;
        c.write(trigger, true);
        e.RunFrames(2);
        EXPECT_EQ(seen->triggerEnter, 1) << c.what;
        // Written and put back before a step: nothing to see.
        c.write(trigger, false);
        c.write(trigger, true);
        e.RunFrames(2);
        EXPECT_EQ(seen->triggerEnter, 1) << c.what;
        EXPECT_EQ(seen->triggerExit, 0) << c.what;
        c.write(trigger, false);
        e.RunFrames(2);
        EXPECT_EQ(seen->triggerExit, 1) << c.what;
    }
}

// A trigger sphere turned about its own centre stays where it is; turned
// about anything else it moves, and meets what it reaches.
TEST(PhysicsTriggers, ATurnMovesATriggerSphereOnlyOffItsCentre) {
    struct Case {
        const char* what;
        Vector3 centre;  // the sphere's, on its object
        bool underPivot;  // the object hangs 2 m out from a pivot that turns
        bool reaches;
    };
    const Case cases[] = {
        {"centred, turned", {0, 0, 0}, false, false},
        {"off centre, turned", {0, 0, 2}, false, true},
        {"centred, under a turning pivot", {0, 0, 0}, true, true},
    };
    for (const Case& c : cases) {
        Engine e(StepPerFrame());
        Object* pivot = Object::Create("Pivot");
        Object* coin = Object::Create("Coin");
        auto* sphere = coin->AddComponent<SphereCollider>();
        sphere->isTrigger = true;
        sphere->center = c.centre;
        if (c.underPivot) {
            coin->SetParent(pivot, false);
            coin->GetTransform().SetLocalPosition({0, 0, 2});
        }
        // Where the sphere ends up after a half turn, if it moves.
        Object* crate = MakeBox("Crate", {0, 0, -2}, {0.5f, 0.5f, 0.5f}, true);
        crate->GetComponent<Body>()->useGravity = false;
        auto* seen = crate->AddComponent<ContactRecorder>();
        e.RunFrames(3);
        ASSERT_EQ(seen->triggerEnter, 0) << c.what;
        Transform& turned = c.underPivot ? pivot->GetTransform() : coin->GetTransform();
        for (int i = 0; i < 10; ++i) {
            turned.Rotate({0, 18, 0});
            e.RunFrames(1);
        }
        EXPECT_EQ(seen->triggerEnter, c.reaches ? 1 : 0) << c.what;
        // Still watched after all those turns: a move is met.
        coin->GetTransform().SetPosition({0, 0, -2});
        e.RunFrames(2);
        EXPECT_EQ(seen->triggerEnter, 1) << c.what;
    }
}

namespace {
// An enemy (a kinematic body with a box) with its attack trigger on a
// kinematic body of its own, hung at its side (+z); the enemy walks in +x.
struct SwingingEnemy {
    Object* enemy;
    Object* attack;
    explicit SwingingEnemy(const Vector3& at) {
        enemy = MakeBox("Enemy", at, {1, 1, 1}, true);
        enemy->GetComponent<Body>()->isKinematic = true;
        attack = MakeBox("Attack", at + Vector3(0, 0, 1), {0.8f, 0.8f, 0.8f}, true, true);
        attack->GetComponent<Body>()->isKinematic = true;
        attack->SetParent(enemy, true);
    }
    void Walk(float speed) { enemy->AddComponent<Mover>()->velocity = {speed, 0, 0}; }
};
}  // namespace

// The swing reaches a crate asleep on the ground: the crate hears the enter
// and a stay each step while the swing is on it, and the exit once it is
// past, without being shaken awake by a trigger that pushes nothing.
TEST(PhysicsSleep, AMovingAttackTriggerMeetsASleepingBodyAndLeavesItAsleep) {
    RestingCrate s;
    // Its box passes the crate by; the swing goes through it.
    SwingingEnemy enemy({-4, 0.5f, -1.5f});
    auto* swingSeen = enemy.attack->AddComponent<ContactRecorder>();
    const Vector3 at = s.crate->GetTransform().Position();
    s.e.RunFrames(2);
    enemy.Walk(2);
    int stays = 0;
    bool awoken = false;
    for (int i = 0; i < 300 && swingSeen->triggerExit == 0; ++i) {
        s.e.RunFrames(1);
        awoken |= !s.body->IsSleeping();
        if (s.seen->triggerEnter == 2) ++stays;
    }
    EXPECT_EQ(s.seen->triggerEnter, 2) << "the zone's, then the swing's";
    EXPECT_EQ(swingSeen->triggerEnter, 2) << "the zone's, then the crate's";
    EXPECT_EQ(swingSeen->lastOther, "Crate");
    EXPECT_EQ(s.seen->triggerExit, 1) << "the zone is still around it";
    EXPECT_EQ(swingSeen->triggerExit, 1);
    EXPECT_GT(stays, 5);
    EXPECT_FALSE(awoken);
    EXPECT_EQ(s.crate->GetTransform().Position(), at);
}

// A body whose only collider is a trigger of its own has no shape to put in
// the broadphase; it still moves, reads its velocity, hears its trigger's
// events, and takes a solid collider given later (and lets it go again).
TEST(PhysicsBody, ABodyWithNoShapeOfItsOwnMovesHearsAndTakesAShapeLater) {
    Engine e(StepPerFrame());
    Ground();
    Object* carrier = Object::Create("Carrier");
    carrier->GetTransform().SetPosition({-3, 2, 0});
    auto* body = carrier->AddComponent<Body>();
    body->isKinematic = true;
    auto* trigger = carrier->AddComponent<SphereCollider>();
    trigger->isTrigger = true;
    auto* seen = carrier->AddComponent<ContactRecorder>();
    Object* post = MakeBox("Post", {0, 2, 0}, {0.5f, 0.5f, 0.5f}, true);
    post->GetComponent<Body>()->useGravity = false;
    carrier->AddComponent<Mover>()->velocity = {3, 0, 0};
    e.RunFrames(25);
    EXPECT_NEAR(body->Velocity().x, 3, 1e-3f);
    EXPECT_NEAR(carrier->GetTransform().Position().x, -1.5f, 0.1f);
    e.RunFrames(25);
    EXPECT_EQ(seen->triggerEnter, 1);
    EXPECT_EQ(seen->lastOther, "Post");
    carrier->GetComponent<Mover>()->velocity = {};
    e.RunFrames(5);
    // A solid box of its own: a crate dropped on it comes to rest on top.
    auto* deck = carrier->AddComponent<BoxCollider>();
    deck->size = {2, 0.2f, 2};
    Object* crate = MakeBox("Crate", carrier->GetTransform().Position() + Vector3(0, 1, 0), {0.5f, 0.5f, 0.5f}, true);
    e.RunFrames(60);
    EXPECT_NEAR(crate->GetTransform().Position().y, 2 + 0.1f + 0.25f, 0.05f);
    deck->SetEnabled(false);
    e.RunFrames(60);
    EXPECT_LT(crate->GetTransform().Position().y, 1) << "no shape to stand on";
    // Falling with no shape at all, swept or not.
    for (bool swept : {false, true}) {
        Object* ghost = Object::Create("Ghost");
        ghost->GetTransform().SetPosition({5, 3, 0});
        ghost->AddComponent<Body>()->continuousCollision = swept;
        e.RunFrames(10);
        EXPECT_LT(ghost->GetTransform().Position().y, 2.9f) << swept;
    }
}

namespace {
// Sends its object back up whenever it enters a trigger.
struct Rebound : Component {
    int sent = 0;
    void OnTriggerEnter(Collider&) override {
        ++sent;
        GetTransform().SetPosition({0, 5, 0});
    }
};
BW_REGISTER_COMPONENT(Rebound);
}  // namespace

// A falling body written back by the step, then placed by code in a
// handler of that same step, starts from where the code put it.
TEST(PhysicsBody, APoseWrittenInAHandlerAfterTheStepTeleportsTheBody) {
    Engine e(StepPerFrame());
    MakeBox("Pit", {0, 0, 0}, {4, 1, 4}, false, true);
    Object* ball = MakeBox("Ball", {0, 3, 0}, {0.5f, 0.5f, 0.5f}, true);
    auto* rebound = ball->AddComponent<Rebound>();
    for (int i = 0; i < 150 && rebound->sent == 0; ++i) e.RunFrames(1);
    ASSERT_EQ(rebound->sent, 1);
    e.RunFrames(2);
    // Falling on from there, at the speed it had.
    EXPECT_GT(ball->GetTransform().Position().y, 4.5f);
    EXPECT_EQ(ball->GetComponent<Body>()->Position().y, ball->GetTransform().Position().y);
}

// A plank of three boxes (one body) lands beside a crate asleep on the same
// ground: the plank's three manifolds with the ground make one pair (one
// enter, stays with every point up to the cap), while the crate's pair, kept
// as it was, stays quiet.
TEST(PhysicsSleep, ACompoundLandingBesideASleepingBodyIsOnePairAndTheSleeperStaysQuiet) {
    RestingCrate s;
    Object* plank = Object::Create("Plank");
    plank->GetTransform().SetPosition({5, 0.6f, 0});
    plank->AddComponent<Body>();
    for (float x : {-1.0f, 0.0f, 1.0f}) {
        Object* part = MakeBox("Part", {5 + x, 0.6f, 0}, {1, 0.2f, 1});
        part->SetParent(plank, true);
    }
    auto* plankSeen = plank->AddComponent<ContactRecorder>();
    const int crateStays = s.seen->collisionStay;
    s.e.RunFrames(40);
    EXPECT_EQ(plankSeen->collisionEnter, 1);
    EXPECT_EQ(plankSeen->lastOther, "Ground");
    EXPECT_GT(plankSeen->collisionStay, 20);
    EXPECT_EQ(plankSeen->lastStayContacts, Collision::kMaxContacts) << "three boxes flat on the ground";
    EXPECT_EQ(s.seen->collisionStay, crateStays);
    EXPECT_TRUE(s.Still());
}

namespace {
// On landing, takes another box's collider out of the world: that box's
// exit goes out at once, inside this handler, with a collision of its own.
struct KnockOut : Component {
    Collider* victim = nullptr;
    int landings = 0;
    bool kept = false;
    void OnCollisionEnter(const Collision& c) override {
        if (landings++ > 0 || !victim) return;
        const int points = c.ContactCount();
        const Collision before = c;
        victim->SetEnabled(false);
        kept = c.ContactCount() == points && std::memcmp(&before, &c, sizeof c) == 0;
    }
};
BW_REGISTER_COMPONENT(KnockOut);
}  // namespace

TEST(PhysicsEvents, AnExitSentInsideAHandlerLeavesThatHandlersCollisionAsItWas) {
    Engine e(StepPerFrame());
    Ground();
    // Resting on the ground from the first step, with its four corners.
    Object* crate = MakeBox("Crate", {3, 0.49f, 0}, {1, 1, 1}, true);
    auto* heard = crate->AddComponent<ContactRecorder>();
    Object* faller = MakeBox("Faller", {-3, 1.5f, 0}, {1, 1, 1}, true);
    auto* knock = faller->AddComponent<KnockOut>();
    knock->victim = crate->GetComponent<BoxCollider>();
    for (int i = 0; i < 100 && knock->landings == 0; ++i) e.RunFrames(1);
    ASSERT_EQ(knock->landings, 1);
    ASSERT_EQ(heard->collisionEnter, 1);
    EXPECT_EQ(heard->collisionExit, 1);
    EXPECT_TRUE(knock->kept);
    // The pair taken out on the way is gone for good: no second exit in
    // the steps after, and the crate put back meets its ground anew.
    e.RunFrames(5);
    EXPECT_EQ(heard->collisionExit, 1);
    knock->victim->SetEnabled(true);
    e.RunFrames(5);
    EXPECT_EQ(heard->collisionEnter, 2);
    EXPECT_EQ(heard->collisionExit, 1);
}
