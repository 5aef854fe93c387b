// The engine's physics layer against plain library code doing the same work:
// 200 dynamic boxes on a ground, 50 static trigger volumes whose exact
// overlaps are computed every step, and 100 ray casts per step. Each
// iteration is exactly kSteps simulation steps on both sides, and both let
// bodies sleep with the same thresholds.
#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <memory>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Object.h"
#include "engine/physics/Body.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsWorld.h"

namespace {

constexpr int kBodies = 200;
constexpr int kTriggers = 50;
constexpr int kRays = 100;
constexpr float kStep = 0.02f;
constexpr int kWarmup = 60;
constexpr int kSteps = 50;

btVector3 BodyStart(int i) { return btVector3(float(i % 20) * 1.5f - 15, 0.5f + float(i / 20) * 1.2f, 0); }
btVector3 TriggerAt(int i) { return btVector3(float(i % 10) * 3 - 15, 1, float(i / 10) * 3 - 6); }
btVector3 RayFrom(int i) { return btVector3(float(i % 10) * 3 - 15, 20, float(i / 10) * 1.5f - 7); }

class TriggerCounter : public engine::Component {
public:
    int* counter = nullptr;
    void OnTriggerStay(engine::Collider&) override { ++*counter; }
};

void BM_PhysicsEngineLayer(benchmark::State& state) {
    engine::EngineConfig cfg;
    cfg.frameTime = kStep;
    cfg.fixedStep = kStep;
    engine::Engine e(cfg);
    engine::Object* ground = engine::Object::Create("Ground");
    ground->GetTransform().SetPosition({0, -0.5f, 0});
    ground->AddComponent<engine::BoxCollider>()->size = {100, 1, 100};
    for (int i = 0; i < kBodies; ++i) {
        engine::Object* o = engine::Object::Create("Box");
        btVector3 p = BodyStart(i);
        o->GetTransform().SetPosition({p.x(), p.y(), p.z()});
        o->AddComponent<engine::Body>();
        o->AddComponent<engine::BoxCollider>();
    }
    int stays = 0;
    for (int i = 0; i < kTriggers; ++i) {
        engine::Object* o = engine::Object::Create("Zone");
        btVector3 p = TriggerAt(i);
        o->GetTransform().SetPosition({p.x(), p.y(), p.z()});
        auto* box = o->AddComponent<engine::BoxCollider>();
        box->size = {2, 2, 2};
        box->isTrigger = true;
        o->AddComponent<TriggerCounter>()->counter = &stays;
    }
    engine::PhysicsWorld& world = engine::PhysicsWorld::Get();
    while (world.StepCount() < static_cast<uint64_t>(kWarmup)) e.Frame();
    stays = 0;
    int hits = 0;
    uint64_t steps = 0;
    for (auto _ : state) {
        // Frames until exactly kSteps more steps have run: the clock may
        // fit none or two into a frame.
        uint64_t target = world.StepCount() + kSteps;
        while (world.StepCount() < target) {
            for (int r = 0; r < kRays; ++r) {
                btVector3 f = RayFrom(r);
                engine::RaycastHit hit;
                if (engine::Physics::Raycast({f.x(), f.y(), f.z()}, {0, -1, 0}, hit, 40)) ++hits;
            }
            e.Frame();
        }
        steps += kSteps;
    }
    benchmark::DoNotOptimize(hits);
    state.counters["steps"] = benchmark::Counter(static_cast<double>(steps), benchmark::Counter::kAvgIterations);
    state.counters["triggerStays"] = benchmark::Counter(stays, benchmark::Counter::kAvgIterations);
    state.counters["sleeping"] = world.SleepingCount();
}
BENCHMARK(BM_PhysicsEngineLayer)->Unit(benchmark::kMicrosecond);

struct PlainWorld {
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
    btBoxShape groundShape{btVector3(50, 0.5f, 50)};
    btBoxShape boxShape{btVector3(0.5f, 0.5f, 0.5f)};
    btBoxShape triggerShape{btVector3(1, 1, 1)};
    std::vector<std::unique_ptr<btRigidBody>> bodies;
    std::vector<std::unique_ptr<btCollisionObject>> objects;

    PlainWorld() {
        world.setGravity(btVector3(0, -9.81f, 0));
        auto ground = std::make_unique<btCollisionObject>();
        ground->setCollisionShape(&groundShape);
        ground->setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(0, -0.5f, 0)));
        world.addCollisionObject(ground.get(), btBroadphaseProxy::StaticFilter,
                                 btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter);
        objects.push_back(std::move(ground));
        btVector3 inertia;
        boxShape.calculateLocalInertia(1, inertia);
        for (int i = 0; i < kBodies; ++i) {
            btRigidBody::btRigidBodyConstructionInfo info(1, nullptr, &boxShape, inertia);
            info.m_startWorldTransform = btTransform(btQuaternion::getIdentity(), BodyStart(i));
            auto b = std::make_unique<btRigidBody>(info);
            b->setSleepingThresholds(engine::kSleepSpeed, engine::kSleepTurn);
            world.addRigidBody(b.get());
            bodies.push_back(std::move(b));
        }
        for (int i = 0; i < kTriggers; ++i) {
            auto t = std::make_unique<btCollisionObject>();
            t->setCollisionShape(&triggerShape);
            t->setCollisionFlags(btCollisionObject::CF_NO_CONTACT_RESPONSE | btCollisionObject::CF_STATIC_OBJECT);
            t->setWorldTransform(btTransform(btQuaternion::getIdentity(), TriggerAt(i)));
            // Triggers must meet dynamic bodies only.
            world.addCollisionObject(t.get(), btBroadphaseProxy::SensorTrigger, btBroadphaseProxy::DefaultFilter);
            objects.push_back(std::move(t));
        }
    }
    ~PlainWorld() {
        for (auto& b : bodies) world.removeRigidBody(b.get());
        for (auto& o : objects) world.removeCollisionObject(o.get());
    }

    int Step() {
        world.stepSimulation(kStep, 0);
        // Exact trigger membership from the narrowphase manifolds.
        int stays = 0;
        int n = dispatcher.getNumManifolds();
        for (int i = 0; i < n; ++i) {
            btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
            bool trigger = !m->getBody0()->hasContactResponse() || !m->getBody1()->hasContactResponse();
            if (!trigger) continue;
            for (int j = 0; j < m->getNumContacts(); ++j)
                if (m->getContactPoint(j).getDistance() <= 0) {
                    ++stays;
                    break;
                }
        }
        return stays;
    }
};

void BM_PhysicsPlainLibrary(benchmark::State& state) {
    PlainWorld w;
    for (int i = 0; i < kWarmup; ++i) w.Step();
    int hits = 0, stays = 0;
    uint64_t steps = 0;
    for (auto _ : state) {
        for (int s = 0; s < kSteps; ++s) {
            for (int r = 0; r < kRays; ++r) {
                btVector3 f = RayFrom(r);
                btVector3 t = f + btVector3(0, -40, 0);
                btCollisionWorld::ClosestRayResultCallback cb(f, t);
                w.world.rayTest(f, t, cb);
                if (cb.hasHit()) ++hits;
            }
            stays += w.Step();
        }
        steps += kSteps;
    }
    benchmark::DoNotOptimize(hits);
    int sleeping = 0;
    for (auto& b : w.bodies) sleeping += b->getActivationState() == ISLAND_SLEEPING;
    state.counters["steps"] = benchmark::Counter(static_cast<double>(steps), benchmark::Counter::kAvgIterations);
    state.counters["triggerStays"] = benchmark::Counter(stays, benchmark::Counter::kAvgIterations);
    state.counters["sleeping"] = sleeping;
}
BENCHMARK(BM_PhysicsPlainLibrary)->Unit(benchmark::kMicrosecond);

}  // namespace
