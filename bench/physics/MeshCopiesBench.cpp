// A hundred copies of one solid mesh (a ball of 62 vertices and 120
// triangles), each stretched its own way, as a village's roofs and crowns
// are, with a row of balls rolling among them: what making the copies costs
// (a scene load), and what the steps after cost. The engine's layer beside
// plain library code that builds the mesh's tree once and scales it for each
// copy.
#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>
#include <BulletCollision/CollisionShapes/btScaledBvhTriangleMeshShape.h>

#include <cmath>
#include <memory>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Object.h"
#include "engine/physics/Body.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "support/BenchSupport.h"

namespace {

using engine::Vector3;

// Both worlds, EngineCopies and PlainCopies, offer the same Build, AddBalls and Steps, so one pair
// of templates can time either. They read these counts and the same placement functions, which
// keeps the two scenes alike. One template times Build alone on an empty world; the other builds,
// adds the balls and warms up first, then times kSteps steps, 5 simulated seconds at 0.02 each.
constexpr int kCopies = 100;
constexpr int kBalls = 20;
constexpr float kStep = 0.02f;
constexpr int kWarmup = 30;
constexpr int kSteps = 250;

// A unit ball: a pole, five rings of twelve, a pole; faces outwards.
struct Ball {
    std::vector<Vector3> vertices;
    std::vector<int> triangles;
    // Vertex 0 is the top pole, the rings follow from the top down, and the bottom pole comes
    // last, at index 61. The triangle code below relies on this order.
    Ball() {
        constexpr int kRings = 5, kAround = 12;
        vertices.push_back({0, 0.5f, 0});
        for (int r = 1; r <= kRings; ++r) {
            // Dividing by kRings + 1 keeps the rings off the poles: r = 1 lies at 30 degrees and r
            // = 5 at 150.
            float polar = 3.14159265f * static_cast<float>(r) / (kRings + 1);
            for (int a = 0; a < kAround; ++a) {
                float around = 6.2831853f * static_cast<float>(a) / kAround;
                vertices.push_back({0.5f * std::sin(polar) * std::cos(around), 0.5f * std::cos(polar),
                                    0.5f * std::sin(polar) * std::sin(around)});
            }
        }
        vertices.push_back({0, -0.5f, 0});
        const int bottom = static_cast<int>(vertices.size()) - 1;
        // The index of a ring's vertex, with a wrapped so that the last slice joins the first:
        // at(1, 12) is 1, the same as at(1, 0).
        auto at = [](int ring, int a) { return 1 + (ring - 1) * kAround + (a % kAround); };
        // Each slice gives one triangle at either pole and two for each of the four gaps between
        // rings, 10 in all, so twelve slices make 120. The winding must stay the same throughout
        // for the faces to point outwards.
        for (int a = 0; a < kAround; ++a) {
            triangles.insert(triangles.end(), {0, at(1, a + 1), at(1, a)});
            for (int r = 1; r < kRings; ++r)
                triangles.insert(triangles.end(),
                                 {at(r, a), at(r, a + 1), at(r + 1, a), at(r, a + 1), at(r + 1, a + 1), at(r + 1, a)});
            triangles.insert(triangles.end(), {at(kRings, a), at(kRings, a + 1), bottom});
        }
    }
};
const Ball& TheBall() {
    static const Ball ball;
    return ball;
}

// A 10 x 10 grid four units apart; i / 10 is meant as an integer division. Copy 37 stands at x =
// 10, z = -6. The widest copy is 3.1 across, so neighbours never touch.
btVector3 CopyAt(int i) { return btVector3(float(i % 10) * 4 - 18, 1.5f, float(i / 10) * 4 - 18); }
// The two remainders run out of step, so the pair of scales repeats only after 35 copies. Copy 37
// gets 2.7 by 2.2 by 2.5.
btVector3 CopyScale(int i) { return btVector3(2.5f + 0.1f * float(i % 7), 2.0f + 0.1f * float(i % 5), 2.5f); }
// Each ball starts one unit off a copy's centre in both x and z, so it comes down against the side
// and not on the top.
btVector3 BallStart(int i) { return btVector3(float(i) * 2 - 19, 5, float(i % 10) * 4 - 17); }

struct EngineCopies {
    std::unique_ptr<engine::Engine> e;

    EngineCopies() {
        e = bench::EngineOnGround(kStep, 60);
    }
    void Build() {
        for (int i = 0; i < kCopies; ++i) {
            engine::Object* o = engine::Object::Create("Crown");
            btVector3 p = CopyAt(i), s = CopyScale(i);
            o->GetTransform().SetPosition({p.x(), p.y(), p.z()});
            o->GetTransform().SetLocalScale({s.x(), s.y(), s.z()});
            auto* mesh = o->AddComponent<engine::MeshCollider>();
            mesh->vertices = TheBall().vertices;
            mesh->triangles = TheBall().triangles;
        }
        // Called inside Build so that its cost counts towards the timed build.
        engine::PhysicsWorld::Get().SyncTransforms();
    }
    void AddBalls() {
        for (int i = 0; i < kBalls; ++i) {
            engine::Object* o = engine::Object::Create("Ball");
            btVector3 p = BallStart(i);
            o->GetTransform().SetPosition({p.x(), p.y(), p.z()});
            o->AddComponent<engine::Body>();
            o->AddComponent<engine::SphereCollider>()->radius = 0.4f;
        }
    }
    // Counts simulation steps, not frames, because a frame need not hold exactly one step.
    void Steps(int n) {
        engine::PhysicsWorld& world = engine::PhysicsWorld::Get();
        uint64_t target = world.StepCount() + static_cast<uint64_t>(n);
        while (world.StepCount() < target) e->Frame();
    }
};

// Members are destroyed in reverse order, and this order matters: the scaled shapes point to mesh,
// mesh to array, and array to the numbers in flat and indices. Each must outlive what points to
// it, and physics must outlive them all.
struct PlainCopies {
    bench::PlainPhysics physics;
    btDiscreteDynamicsWorld& world = physics.world;
    btBoxShape groundShape{btVector3(30, 0.5f, 30)};
    btSphereShape ballShape{0.4f};
    std::vector<float> flat;
    std::vector<int> indices;
    std::unique_ptr<btTriangleIndexVertexArray> array;
    std::unique_ptr<btBvhTriangleMeshShape> mesh;
    std::vector<std::unique_ptr<btScaledBvhTriangleMeshShape>> scaled;
    std::vector<std::unique_ptr<btCollisionObject>> objects;
    std::vector<std::unique_ptr<btRigidBody>> bodies;

    PlainCopies() {
        // Half a unit thick each way and centred at -0.5, the ground has its top at y = 0.
        objects.push_back(physics.AddStaticShape(groundShape, btVector3(0, -0.5f, 0)));
    }
    // The world holds plain pointers, so everything leaves it before the owning vectors free it.
    ~PlainCopies() {
        for (auto& b : bodies) world.removeRigidBody(b.get());
        for (auto& o : objects) world.removeCollisionObject(o.get());
    }
    // Meant to run once per world: the array keeps pointers into flat and indices, so neither may
    // grow or move afterwards.
    void Build() {
        for (const Vector3& v : TheBall().vertices) flat.insert(flat.end(), {v.x, v.y, v.z});
        indices = TheBall().triangles;
        array = std::make_unique<btTriangleIndexVertexArray>(static_cast<int>(indices.size() / 3), indices.data(),
                                                             3 * sizeof(int), static_cast<int>(flat.size() / 3),
                                                             flat.data(), 3 * sizeof(float));
        // The tree is built here, once; true asks for its compressed, quantized form.
        mesh = std::make_unique<btBvhTriangleMeshShape>(array.get(), true);
        for (int i = 0; i < kCopies; ++i) {
            // Holds only a scale and a pointer to the shared mesh. The vector may grow freely,
            // since that moves the owning pointers and not the shapes.
            scaled.push_back(std::make_unique<btScaledBvhTriangleMeshShape>(mesh.get(), CopyScale(i)));
            objects.push_back(physics.AddStaticShape(*scaled.back(), CopyAt(i)));
        }
    }
    void AddBalls() {
        for (int i = 0; i < kBalls; ++i) bodies.push_back(bench::AddEngineLikeBody(world, ballShape, BallStart(i)));
    }
    void Steps(int n) {
        // Zero substeps makes the library advance by exactly kStep per call, without its own clock
        // or interpolation.
        for (int s = 0; s < n; ++s) world.stepSimulation(kStep, 0);
    }
};

template <class World>
void MeshCopiesBuild(benchmark::State& state) {
    // The clock is stopped while the world is made and again before the inner block ends, so its
    // destruction is not timed either. It must run again before the next iteration.
    for (auto _ : state) {
        state.PauseTiming();
        {
            auto world = std::make_unique<World>();
            state.ResumeTiming();
            world->Build();
            state.PauseTiming();
        }
        state.ResumeTiming();
    }
    state.counters["copies"] = kCopies;
}

// The copies already made: the steps among them.
template <class World>
struct SteppedCopies : World {
    // The base constructor has already laid the ground. Copies come before balls so that the balls
    // have something to land on, and the warm-up stays out of the timed steps.
    SteppedCopies() {
        this->Build();
        this->AddBalls();
        this->Steps(kWarmup);
    }
};

template <class World>
void MeshCopiesSteps(benchmark::State& state) {
    bench::TimeFreshWindows<SteppedCopies<World>>(state, [](SteppedCopies<World>& w) { w.Steps(kSteps); });
    state.counters["steps"] = kSteps;
}

}  // namespace

BENCHMARK_TEMPLATE(MeshCopiesBuild, EngineCopies)->Name("MeshCopies/Build/EngineLayer")->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(MeshCopiesBuild, PlainCopies)->Name("MeshCopies/Build/PlainLibrary")->Unit(benchmark::kMicrosecond);
// Fixed at three iterations, 750 timed steps per repetition; only the aggregates of the five
// repetitions are reported.
BENCHMARK_TEMPLATE(MeshCopiesSteps, EngineCopies)
    ->Name("MeshCopies/Steps/EngineLayer")
    ->Iterations(3)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(MeshCopiesSteps, PlainCopies)
    ->Name("MeshCopies/Steps/PlainLibrary")
    ->Iterations(3)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond);
