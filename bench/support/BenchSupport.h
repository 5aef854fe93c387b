#pragma once
// Shared pieces of the benchmarks: a count of every heap allocation of the
// process (the C library's, operator new's, and the physics, navigation and
// database libraries' own allocators), a temporary data folder, and a shipped
// scene booted the way the runner boots it.
#include <btBulletDynamicsCommon.h>

#include <DetourCrowd.h>
#include <DetourNavMesh.h>

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

namespace engine {
class Engine;
class NavMesh;
}

namespace bench {

// Heap allocations so far in this process.
long HeapAllocations();

class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const std::string& Path() const { return path_; }

private:
    std::string path_;
};

// The content folder's scene, loaded with fresh settings in a folder of its
// own, frames stepped at 60 a second.
class ShippedScene {
public:
    explicit ShippedScene(const std::string& name, unsigned long long seed = 1);
    ~ShippedScene();
    bool Loaded() const { return loaded_; }
    engine::Engine& Engine() { return *engine_; }
    void Frames(int n);

private:
    TempFolder folder_;
    std::unique_ptr<engine::Engine> engine_;
    bool loaded_ = false;
};

// 100 s of frames at 60 a second: long enough to take in work that comes
// round every few seconds (waits, spawns, effects).
constexpr int kSteadyWindowFrames = 6000;

// Steps the scene `frames` frames per benchmark iteration and reports the
// heap allocations of those frames as the counter "allocs_per_60_frames".
void CountSteadyAllocations(benchmark::State& state, ShippedScene& scene, int frames = kSteadyWindowFrames);

// Every scene file in the content folder, by name.
std::vector<std::string> ShippedSceneNames();

// A plain Bullet world as a program without the engine would make one.
struct PlainPhysics {
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
    PlainPhysics();
    // Manifolds with a point within `slop`: what an engine reports as
    // touching pairs after a step.
    int TouchingManifolds(float slop) const;
    // A static object (ground, wall, trigger) put to sleep as the engine
    // keeps its statics: the library leaves an added collision object
    // active, and then collides resting bodies against it every step.
    void AddStatic(btCollisionObject& o, int group = btBroadphaseProxy::StaticFilter,
                   int mask = btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter);
    // A static object of `shape` at `at`, with the engine's friction, added so.
    std::unique_ptr<btCollisionObject> AddStaticShape(btCollisionShape& shape, const btVector3& at);
};

// Each iteration builds a fresh `World` (its constructor settles it), then
// times `run(world)` only: the same stretch of simulated time every
// iteration, whenever bodies fall asleep. Building and tearing down are not
// timed.
template <class World, class Run>
void TimeFreshWindows(benchmark::State& state, Run run) {
    for (auto _ : state) {
        state.PauseTiming();
        {
            auto world = std::make_unique<World>();
            state.ResumeTiming();
            run(*world);
            state.PauseTiming();
        }
        state.ResumeTiming();
    }
}

// What the engine gives a plain body by default, for equal work: its
// friction and, as the library's damping, its default angular drag.
constexpr float kEngineFriction = 0.6f;
float EngineDamping(float drag, float step);
// What the library works on, as benchmark counters: awake objects, manifolds,
// and their contact points.
void CountWork(benchmark::State& state, btDiscreteDynamicsWorld& world);

void LikeEngineBody(btRigidBody& body, float drag = 0, float angularDrag = 0.05f, float step = 0.02f);
// An engine that runs one physics step of `step` a frame, on a static
// ground box `width` wide each way whose top is at height 0.
std::unique_ptr<engine::Engine> EngineOnGround(float step, float width);
// A dynamic body of `mass` at `at` as the engine makes one (its friction,
// default damping and sleep thresholds), added to the world.
std::unique_ptr<btRigidBody> AddEngineLikeBody(btDiscreteDynamicsWorld& world, btCollisionShape& shape,
                                               const btVector3& at, float mass = 1);

// The library's own copy of an engine mesh, for a plain crowd beside the
// engine's; null when the bake cannot be read.
struct NavMeshFree {
    void operator()(dtNavMesh* m) const { dtFreeNavMesh(m); }
};
std::unique_ptr<dtNavMesh, NavMeshFree> LibraryNavMesh(const engine::NavMesh& mesh);
// The agent settings the engine's crowd gives an agent of default size.
dtCrowdAgentParams AgentParams(float speed);

}  // namespace bench
