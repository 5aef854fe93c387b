// The engine's physics layer against plain library code doing the same work:
// 200 dynamic boxes on a ground, 50 static trigger volumes whose exact
// overlaps are computed every step, and 100 ray casts per step. Both let
// bodies sleep with the same thresholds. Each iteration is a fixed window of
// kSteps steps (5 s) from a fresh world after the same warm-up, so that both
// sides measure the same stretch of their bodies settling; the plain side's
// ground and triggers sleep, as the engine's statics do.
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
#include "support/BenchSupport.h"

namespace {

constexpr int kBodies = 200;
constexpr int kTriggers = 50;
constexpr int kRays = 100;
constexpr float kStep = 0.02f;
constexpr int kWarmup = 60;
constexpr int kSteps = 250;

btVector3 BodyStart(int i) { return btVector3(float(i % 20) * 1.5f - 15, 0.5f + float(i / 20) * 1.2f, 0); }
btVector3 TriggerAt(int i) { return btVector3(float(i % 10) * 3 - 15, 1, float(i / 10) * 3 - 6); }
btVector3 RayFrom(int i) { return btVector3(float(i % 10) * 3 - 15, 20, float(i / 10) * 1.5f - 7); }

class TriggerCounter : public engine::Component {
public:
    int* counter = nullptr;
    void OnTriggerStay(engine::Collider&) override { ++*counter; }
};

// The engine's world, built and settled; Steps(n) runs exactly n steps.
struct EngineBoxes {
    std::unique_ptr<engine::Engine> e;
    int stays = 0, hits = 0;

    EngineBoxes() {
        e = bench::EngineOnGround(kStep, 100);
        for (int i = 0; i < kBodies; ++i) {
            engine::Object* o = engine::Object::Create("Box");
            btVector3 p = BodyStart(i);
            o->GetTransform().SetPosition({p.x(), p.y(), p.z()});
            o->AddComponent<engine::Body>();
            o->AddComponent<engine::BoxCollider>();
        }
        for (int i = 0; i < kTriggers; ++i) {
            engine::Object* o = engine::Object::Create("Zone");
            btVector3 p = TriggerAt(i);
            o->GetTransform().SetPosition({p.x(), p.y(), p.z()});
            auto* box = o->AddComponent<engine::BoxCollider>();
            box->size = {2, 2, 2};
            box->isTrigger = true;
            o->AddComponent<TriggerCounter>()->counter = &stays;
        }
        Steps(kWarmup);
        stays = hits = 0;
    }
    void Steps(int n) {
        engine::PhysicsWorld& world = engine::PhysicsWorld::Get();
        // Frames until exactly n more steps have run: the clock may fit none
        // or two into a frame.
        uint64_t target = world.StepCount() + static_cast<uint64_t>(n);
        while (world.StepCount() < target) {
            for (int r = 0; r < kRays; ++r) {
                btVector3 f = RayFrom(r);
                engine::RaycastHit hit;
                if (engine::Physics::Raycast({f.x(), f.y(), f.z()}, {0, -1, 0}, hit, 40)) ++hits;
            }
            e->Frame();
        }
    }
    int Sleeping() const { return engine::PhysicsWorld::Get().SleepingCount(); }
};

struct PlainWorld {
    bench::PlainPhysics physics;
    btDiscreteDynamicsWorld& world = physics.world;
    btCollisionDispatcher& dispatcher = physics.dispatcher;
    btBoxShape groundShape{btVector3(50, 0.5f, 50)};
    btBoxShape boxShape{btVector3(0.5f, 0.5f, 0.5f)};
    btBoxShape triggerShape{btVector3(1, 1, 1)};
    std::vector<std::unique_ptr<btRigidBody>> bodies;
    std::vector<std::unique_ptr<btCollisionObject>> objects;
    int stays = 0, hits = 0;

    PlainWorld() {
        objects.push_back(physics.AddStaticShape(groundShape, btVector3(0, -0.5f, 0)));
        for (int i = 0; i < kBodies; ++i) bodies.push_back(bench::AddEngineLikeBody(world, boxShape, BodyStart(i)));
        for (int i = 0; i < kTriggers; ++i) {
            auto t = std::make_unique<btCollisionObject>();
            t->setCollisionShape(&triggerShape);
            t->setCollisionFlags(btCollisionObject::CF_NO_CONTACT_RESPONSE | btCollisionObject::CF_STATIC_OBJECT);
            t->setWorldTransform(btTransform(btQuaternion::getIdentity(), TriggerAt(i)));
            // Triggers must meet dynamic bodies only.
            physics.AddStatic(*t, btBroadphaseProxy::SensorTrigger, btBroadphaseProxy::DefaultFilter);
            objects.push_back(std::move(t));
        }
        Steps(kWarmup);
        stays = hits = 0;
    }
    ~PlainWorld() {
        for (auto& b : bodies) world.removeRigidBody(b.get());
        for (auto& o : objects) world.removeCollisionObject(o.get());
    }

    void Steps(int n) {
        for (int s = 0; s < n; ++s) {
            for (int r = 0; r < kRays; ++r) {
                btVector3 f = RayFrom(r);
                btVector3 t = f + btVector3(0, -40, 0);
                btCollisionWorld::ClosestRayResultCallback cb(f, t);
                world.rayTest(f, t, cb);
                if (cb.hasHit()) ++hits;
            }
            world.stepSimulation(kStep, 0);
            // Exact trigger membership from the narrowphase manifolds.
            int m = dispatcher.getNumManifolds();
            for (int i = 0; i < m; ++i) {
                btPersistentManifold* man = dispatcher.getManifoldByIndexInternal(i);
                bool trigger = !man->getBody0()->hasContactResponse() || !man->getBody1()->hasContactResponse();
                if (!trigger) continue;
                for (int j = 0; j < man->getNumContacts(); ++j)
                    if (man->getContactPoint(j).getDistance() <= 0) {
                        ++stays;
                        break;
                    }
            }
        }
    }
    int Sleeping() const {
        int n = 0;
        for (auto& b : bodies) n += b->getActivationState() == ISLAND_SLEEPING;
        return n;
    }
};

template <class World>
void PhysicsWindows(benchmark::State& state) {
    int stays = 0, sleeping = 0;
    bench::TimeFreshWindows<World>(state, [&](World& w) {
        w.Steps(kSteps);
        benchmark::DoNotOptimize(w.hits);
        stays += w.stays;
        sleeping = w.Sleeping();
    });
    state.counters["steps"] = kSteps;
    state.counters["triggerStays"] = benchmark::Counter(stays, benchmark::Counter::kAvgIterations);
    state.counters["sleeping_at_end"] = sleeping;
}

}  // namespace

// Medians of five runs; `--benchmark_enable_random_interleaving=true` mixes
// the two sides' runs.
BENCHMARK_TEMPLATE(PhysicsWindows, EngineBoxes)
    ->Name("Physics/EngineLayer")
    ->Iterations(3)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(PhysicsWindows, PlainWorld)
    ->Name("Physics/PlainLibrary")
    ->Iterations(3)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond);
