// The busiest shipped level (level_1: enemies, crates, platforms and the
// 14.8k-triangle ground) played for one simulated second a iteration with no
// input, beside plain Bullet + Detour holding a copy of the same physics
// world (every collision object and body with the same shapes, poses, masses
// and sleep thresholds), stepped as often, asked as many casts a step, and a
// plain crowd of as many agents on the scene's own navigation mesh. The
// plain side runs no game code and moves nothing the game moves (its
// statics, kinematic bodies and triggers stay where the copy found them, and
// asleep): it is a frozen copy, the floor of what the same world costs the
// libraries alone, not an equal of the game's work.
#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <DetourCrowd.h>

#include <cmath>
#include <memory>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/nav/NavSystem.h"
#include "engine/physics/PhysicsWorld.h"
#include "physics/PhysicsImpl.h"
#include "support/BenchSupport.h"

namespace {

constexpr int kFramesPerSecond = 60;
constexpr int kSettleFrames = 600;
const char* const kLevel = "level_1";

struct Measured {
    double castsPerStep = 0;
    int agents = 0;
};
Measured g_measured;

void ShippedLevelEngine(benchmark::State& state) {
    bench::ShippedScene s(kLevel);
    if (!s.Loaded()) {
        state.SkipWithError("level did not load");
        return;
    }
    s.Frames(kSettleFrames);
    auto& w = engine::PhysicsWorld::Get();
    uint64_t queries = w.QueryCount(), steps = w.StepCount();
    for (auto _ : state) s.Frames(kFramesPerSecond);
    g_measured.castsPerStep =
        static_cast<double>(w.QueryCount() - queries) / static_cast<double>(std::max<uint64_t>(1, w.StepCount() - steps));
    g_measured.agents = s.Engine().Module<engine::NavSystem>().AgentCount();
    state.counters["steps_per_iteration"] =
        benchmark::Counter(static_cast<double>(w.StepCount() - steps), benchmark::Counter::kAvgIterations);
    state.counters["casts_per_step"] = g_measured.castsPerStep;
    state.counters["bodies"] = w.BodyCount();
    state.counters["sleeping"] = w.SleepingCount();
    state.counters["agents"] = g_measured.agents;
}

struct CrowdFree {
    void operator()(dtCrowd* c) const { dtFreeCrowd(c); }
};

// The engine's world copied into a plain one; the shapes are shared (the
// library never changes a shape while colliding it).
struct FrozenCopy {
    bench::PlainPhysics physics;
    btDiscreteDynamicsWorld& world = physics.world;
    std::vector<std::unique_ptr<btCollisionObject>> objects;
    std::vector<std::unique_ptr<btRigidBody>> bodies;
    std::unique_ptr<dtNavMesh, bench::NavMeshFree> nav;
    std::unique_ptr<dtCrowd, CrowdFree> crowd{dtAllocCrowd()};
    std::vector<int> agents;
    int step = 0, hits = 0, touching = 0;

    explicit FrozenCopy(engine::PhysicsImpl& p, const engine::NavMesh* mesh, int agentCount) {
        world.setGravity(p.world.getGravity());
        const btCollisionObjectArray& all = p.world.getCollisionObjectArray();
        for (int i = 0; i < all.size(); ++i) {
            const btCollisionObject* from = all[i];
            const btRigidBody* rb = btRigidBody::upcast(from);
            if (rb && !rb->isStaticOrKinematicObject()) {
                btVector3 inertia = rb->getLocalInertia();
                float mass = rb->getInvMass() > 0 ? 1.0f / rb->getInvMass() : 0.0f;
                btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, const_cast<btCollisionShape*>(rb->getCollisionShape()), inertia);
                info.m_startWorldTransform = rb->getWorldTransform();
                auto b = std::make_unique<btRigidBody>(info);
                b->setSleepingThresholds(engine::kSleepSpeed, engine::kSleepTurn);
                b->setDamping(rb->getLinearDamping(), rb->getAngularDamping());
                b->setLinearFactor(rb->getLinearFactor());
                b->setAngularFactor(rb->getAngularFactor());
                b->setFlags(rb->getFlags());
                b->setGravity(rb->getGravity());
                world.addRigidBody(b.get());
                bodies.push_back(std::move(b));
                continue;
            }
            // Static and kinematic objects and triggers: placed, never moved
            // (their motion comes from game code the copy does not run).
            auto o = std::make_unique<btCollisionObject>();
            o->setCollisionShape(const_cast<btCollisionShape*>(from->getCollisionShape()));
            o->setWorldTransform(from->getWorldTransform());
            o->setCollisionFlags(from->getCollisionFlags() | btCollisionObject::CF_STATIC_OBJECT);
            physics.AddStatic(*o);
            objects.push_back(std::move(o));
        }
        if (mesh) nav = bench::LibraryNavMesh(*mesh);
        if (nav && agentCount > 0) {
            crowd->init(std::max(128, agentCount), 0.6f, nav.get());
            dtCrowdAgentParams params = bench::AgentParams(3.5f);
            const float extents[3] = {20, 40, 20};
            for (int i = 0; i < agentCount; ++i) {
                float centre[3] = {0, 0, 0}, pos[3];
                dtPolyRef ref;
                crowd->getNavMeshQuery()->findNearestPoly(centre, extents, crowd->getFilter(0), &ref, pos);
                if (!ref) break;
                pos[0] += static_cast<float>(i % 5) - 2.0f;
                agents.push_back(crowd->addAgent(pos, &params));
            }
        }
    }
    ~FrozenCopy() {
        for (auto& b : bodies) world.removeRigidBody(b.get());
        for (auto& o : objects) world.removeCollisionObject(o.get());
    }

    void Step(int casts) {
        ++step;
        if (!agents.empty()) {
            // Every two seconds each agent heads for another corner of its start.
            if (step % 100 == 1) {
                const float extents[3] = {8, 8, 8};
                for (size_t i = 0; i < agents.size(); ++i) {
                    const dtCrowdAgent* ag = crowd->getAgent(agents[i]);
                    float goal[3] = {ag->npos[0] + 6.0f * std::sin(static_cast<float>(step + i)), ag->npos[1],
                                     ag->npos[2] + 6.0f * std::cos(static_cast<float>(step + i))};
                    float at[3];
                    dtPolyRef ref;
                    crowd->getNavMeshQuery()->findNearestPoly(goal, extents, crowd->getFilter(0), &ref, at);
                    if (ref) crowd->requestMoveTarget(agents[i], ref, at);
                }
            }
            crowd->update(0.02f, nullptr);
        }
        world.stepSimulation(0.02f, 0);
        touching += physics.TouchingManifolds(0.005f);
        // The casts, from above the bodies down.
        for (int c = 0; c < casts && !bodies.empty(); ++c) {
            btVector3 from = bodies[static_cast<size_t>(c) % bodies.size()]->getWorldTransform().getOrigin() +
                             btVector3(0, 2, 0);
            btVector3 to = from - btVector3(0, 10, 0);
            btCollisionWorld::ClosestRayResultCallback cb(from, to);
            world.rayTest(from, to, cb);
            hits += cb.hasHit();
        }
    }
};

void ShippedLevelFrozen(benchmark::State& state) {
    // The engine's run of the level is the copy's source; it runs first.
    bench::ShippedScene s(kLevel);
    if (!s.Loaded()) {
        state.SkipWithError("level did not load");
        return;
    }
    s.Frames(kSettleFrames);
    auto& nav = s.Engine().Module<engine::NavSystem>();
    FrozenCopy copy(engine::PhysicsWorld::Get().Impl(), nav.Mesh(), g_measured.agents);
    const int casts = static_cast<int>(std::lround(g_measured.castsPerStep));
    for (int i = 0; i < kSettleFrames * 5 / 6; ++i) copy.Step(casts);
    // 50 steps: as many as the engine's 60 frames held.
    for (auto _ : state)
        for (int i = 0; i < 50; ++i) copy.Step(casts);
    benchmark::DoNotOptimize(copy.hits);
    int sleeping = 0;
    for (auto& b : copy.bodies) sleeping += b->getActivationState() == ISLAND_SLEEPING;
    state.counters["steps_per_iteration"] = 50;
    state.counters["casts_per_step"] = casts;
    state.counters["bodies"] = static_cast<double>(copy.bodies.size());
    state.counters["sleeping"] = sleeping;
    state.counters["agents"] = static_cast<double>(copy.agents.size());
}

}  // namespace

BENCHMARK(ShippedLevelEngine)->Name("ShippedLevel/level_1/Engine")->Unit(benchmark::kMillisecond);
BENCHMARK(ShippedLevelFrozen)->Name("ShippedLevel/level_1/PlainFrozenCopy")->Unit(benchmark::kMillisecond);
