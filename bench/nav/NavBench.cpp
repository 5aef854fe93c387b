// Fifty agents crossing a 200 x 200 level with pillars, through the engine's
// NavCrowd and through the library's crowd driven by hand with the same
// agent settings. Both read every agent's position and velocity each frame,
// as NavSystem does to write transforms. The plain side keeps the library's
// default avoidance sampling, finer than the engine crowd's.
#include <benchmark/benchmark.h>

#include <DetourCommon.h>
#include <DetourCrowd.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>

#include <cstring>
#include <memory>
#include <vector>

#include "engine/nav/NavCrowd.h"
#include "engine/nav/NavMesh.h"
#include "support/BenchSupport.h"

using engine::NavAgentId;
using engine::NavCrowd;
using engine::NavMesh;
using engine::Vector3;

namespace {

constexpr int kAgents = 50;
constexpr int kFrames = 1800;
constexpr float kFrame = 1.0f / 60.0f;
constexpr float kSpeed = 6.0f;

// A 200 x 200 floor of 10-unit cells; every other cell of every third row is
// a pit to walk round.
const NavMesh& Level() {
    static std::unique_ptr<NavMesh> mesh = [] {
        std::vector<Vector3> v;
        std::vector<int> t;
        for (int x = 0; x < 20; ++x)
            for (int z = 0; z < 20; ++z) {
                if (x > 1 && x < 18 && x % 3 == 0 && z % 2 == 0) continue;
                int b = static_cast<int>(v.size());
                float x0 = x * 10.0f, z0 = z * 10.0f;
                v.insert(v.end(), {{x0, 0, z0}, {x0, 0, z0 + 10}, {x0 + 10, 0, z0 + 10}, {x0 + 10, 0, z0}});
                t.insert(t.end(), {b, b + 1, b + 2, b, b + 2, b + 3});
            }
        return NavMesh::Build(v, t);
    }();
    return *mesh;
}

Vector3 Start(int i) { return {5.0f, 0.2f, 5.0f + i * 3.8f}; }
Vector3 Goal(int i) { return {195.0f, 0.2f, 195.0f - i * 3.8f}; }

void OursCrossing(benchmark::State& state) {
    NavMesh& mesh = const_cast<NavMesh&>(Level());
    engine::NavAgentParams params;
    params.speed = kSpeed;
    for (auto _ : state) {
        state.PauseTiming();
        auto crowd = NavCrowd::Create(mesh);
        std::vector<NavAgentId> ids;
        for (int i = 0; i < kAgents; ++i) {
            ids.push_back(crowd->AddAgent(Start(i), params));
            crowd->SetDestination(ids.back(), Goal(i));
        }
        state.ResumeTiming();
        float sum = 0;
        for (int f = 0; f < kFrames; ++f) {
            crowd->Update(kFrame);
            for (NavAgentId id : ids) sum += crowd->Position(id).x + crowd->Velocity(id).z;
        }
        benchmark::DoNotOptimize(sum);
    }
}

struct CrowdFree {
    void operator()(dtCrowd* c) const { dtFreeCrowd(c); }
};

void PlainCrossing(benchmark::State& state) {
    auto nav = bench::LibraryNavMesh(Level());
    if (!nav) {
        state.SkipWithError("could not load the level");
        return;
    }
    dtCrowdAgentParams p = bench::AgentParams(kSpeed);
    const float extents[3] = {2, 4, 2};
    for (auto _ : state) {
        state.PauseTiming();
        std::unique_ptr<dtCrowd, CrowdFree> crowd(dtAllocCrowd());
        crowd->init(128, 0.5f, nav.get());
        const dtQueryFilter* filter = crowd->getFilter(0);
        std::vector<int> idx;
        for (int i = 0; i < kAgents; ++i) {
            float pos[3], goal[3];
            dtPolyRef ref;
            const Vector3 s = Start(i), g = Goal(i);
            crowd->getNavMeshQuery()->findNearestPoly(&s.x, extents, filter, &ref, pos);
            idx.push_back(crowd->addAgent(pos, &p));
            crowd->getNavMeshQuery()->findNearestPoly(&g.x, extents, filter, &ref, goal);
            crowd->requestMoveTarget(idx.back(), ref, goal);
        }
        state.ResumeTiming();
        float sum = 0;
        for (int f = 0; f < kFrames; ++f) {
            crowd->update(kFrame, nullptr);
            for (int i : idx) {
                const dtCrowdAgent* ag = crowd->getAgent(i);
                sum += ag->npos[0] + ag->vel[2];
            }
        }
        benchmark::DoNotOptimize(sum);
    }
}

}  // namespace

BENCHMARK(OursCrossing)->Name("Nav/50AgentsCrossing/NavCrowd")->Unit(benchmark::kMillisecond);
BENCHMARK(PlainCrossing)->Name("Nav/50AgentsCrossing/PlainCrowd")->Unit(benchmark::kMillisecond);
