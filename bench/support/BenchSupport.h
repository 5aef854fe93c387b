#pragma once
// Shared pieces of the benchmarks: a count of heap allocations made through
// this program's operator new, a temporary data folder, and a shipped scene
// booted the way the runner boots it.
#include <btBulletDynamicsCommon.h>

#include <DetourCrowd.h>
#include <DetourNavMesh.h>

#include <memory>
#include <string>
#include <vector>

namespace benchmark {
class State;
}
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

// Steps the scene 60 frames per benchmark iteration and reports the heap
// allocations of those frames as the counter "allocs_per_60_frames".
void CountSteadyAllocations(benchmark::State& state, ShippedScene& scene);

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
};

// The library's own copy of an engine mesh, for a plain crowd beside the
// engine's; null when the bake cannot be read.
struct NavMeshFree {
    void operator()(dtNavMesh* m) const { dtFreeNavMesh(m); }
};
std::unique_ptr<dtNavMesh, NavMeshFree> LibraryNavMesh(const engine::NavMesh& mesh);
// The agent settings the engine's crowd gives an agent of default size.
dtCrowdAgentParams AgentParams(float speed);

}  // namespace bench
