// The casts the game makes each frame, through the engine's queries and
// through plain library calls on the same layout: a floor of tiles with
// pillars, balls and poles on it, and at every probe point the bear's ground
// check (a short sphere cast down), its ground-angle ray, and a camera's
// probe ray slanting up and back over several metres. Both sides report the
// hits they found, which should agree.
#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <memory>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Object.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsWorld.h"
#include "support/BenchSupport.h"

namespace {

constexpr int kTiles = 16;  // a side
constexpr float kTile = 2;
constexpr int kProbes = 256;
constexpr float kCheckRadius = 0.399f;
constexpr float kCheckDistance = 0.532f;
constexpr float kCameraDistance = 6;

struct Piece {
    enum Kind { Box, Ball, Pole } kind;
    btVector3 at;
    btVector3 half;  // a box's half extents; a ball's or a pole's radius in x, a pole's half height in y
};

// The tiles, a pillar on every third, a ball or a pole on some others.
std::vector<Piece> Layout() {
    std::vector<Piece> pieces;
    float origin = -kTiles * kTile * 0.5f;
    for (int x = 0; x < kTiles; ++x) {
        for (int z = 0; z < kTiles; ++z) {
            btVector3 c(origin + (float(x) + 0.5f) * kTile, -0.5f, origin + (float(z) + 0.5f) * kTile);
            pieces.push_back({Piece::Box, c, btVector3(kTile * 0.5f, 0.5f, kTile * 0.5f)});
            int k = x * kTiles + z;
            if (k % 3 == 0)
                pieces.push_back({Piece::Box, c + btVector3(0.6f, 1.5f, 0.6f), btVector3(0.3f, 1.5f, 0.3f)});
            if (k % 7 == 1) pieces.push_back({Piece::Ball, c + btVector3(-0.5f, 0.5f, 0), btVector3(0.5f, 0, 0)});
            if (k % 11 == 2) pieces.push_back({Piece::Pole, c + btVector3(0, 1, -0.6f), btVector3(0.25f, 0.75f, 0)});
        }
    }
    return pieces;
}

// Where the bear stands for each probe: spread over the floor, at the height
// its centre has when it rests on a tile.
btVector3 Probe(int i) {
    float span = kTiles * kTile - 2;
    float u = float((i * 37) % kProbes) / kProbes, v = float((i * 101) % kProbes) / kProbes;
    return btVector3(-span * 0.5f + u * span, 0.93f, -span * 0.5f + v * span);
}

const btVector3 kCameraWay = btVector3(0.3f, 0.5f, -1).normalized();

engine::Vector3 ToEngine(const btVector3& v) { return {v.x(), v.y(), v.z()}; }

struct EngineQueries {
    std::unique_ptr<engine::Engine> e;

    EngineQueries() {
        e = std::make_unique<engine::Engine>(engine::EngineConfig{});
        for (const Piece& p : Layout()) {
            engine::Object* o = engine::Object::Create("Piece");
            o->GetTransform().SetPosition(ToEngine(p.at));
            if (p.kind == Piece::Box) {
                o->AddComponent<engine::BoxCollider>()->size = ToEngine(p.half * 2);
            } else if (p.kind == Piece::Ball) {
                o->AddComponent<engine::SphereCollider>()->radius = p.half.x();
            } else {
                auto* c = o->AddComponent<engine::CapsuleCollider>();
                c->radius = p.half.x();
                c->height = (p.half.y() + p.half.x()) * 2;
            }
        }
        engine::PhysicsWorld::Get().SyncTransforms();
    }

    int Casts() {
        int hits = 0;
        engine::RaycastHit hit;
        for (int i = 0; i < kProbes; ++i) {
            engine::Vector3 at = ToEngine(Probe(i));
            hits += engine::Physics::SphereCast(at, kCheckRadius, {0, -1, 0}, hit, kCheckDistance, 1,
                                                engine::QueryTriggers::Ignore);
            hits += engine::Physics::Raycast(at, {0, -1, 0}, hit, kCheckDistance, 1, engine::QueryTriggers::Ignore);
            hits += engine::Physics::Raycast(at, ToEngine(kCameraWay), hit, kCameraDistance, 1,
                                             engine::QueryTriggers::Ignore);
        }
        return hits;
    }
};

struct PlainQueries {
    bench::PlainPhysics physics;
    std::vector<std::unique_ptr<btCollisionShape>> shapes;
    std::vector<std::unique_ptr<btCollisionObject>> objects;
    btSphereShape check{kCheckRadius};

    PlainQueries() {
        for (const Piece& p : Layout()) {
            if (p.kind == Piece::Box) {
                shapes.push_back(std::make_unique<btBoxShape>(p.half));
            } else if (p.kind == Piece::Ball) {
                shapes.push_back(std::make_unique<btSphereShape>(p.half.x()));
            } else {
                shapes.push_back(std::make_unique<btCapsuleShape>(p.half.x(), p.half.y() * 2));
            }
            auto o = std::make_unique<btCollisionObject>();
            o->setCollisionShape(shapes.back().get());
            o->setWorldTransform(btTransform(btQuaternion::getIdentity(), p.at));
            physics.AddStatic(*o);
            objects.push_back(std::move(o));
        }
        physics.world.updateAabbs();
    }
    ~PlainQueries() {
        for (auto& o : objects) physics.world.removeCollisionObject(o.get());
    }

    bool Ray(const btVector3& from, const btVector3& to) {
        btCollisionWorld::ClosestRayResultCallback cb(from, to);
        physics.world.rayTest(from, to, cb);
        return cb.hasHit();
    }

    int Casts() {
        int hits = 0;
        for (int i = 0; i < kProbes; ++i) {
            btVector3 at = Probe(i);
            btVector3 down = at - btVector3(0, kCheckDistance, 0);
            btTransform a(btQuaternion::getIdentity(), at), b(btQuaternion::getIdentity(), down);
            btCollisionWorld::ClosestConvexResultCallback sweep(at, down);
            physics.world.convexSweepTest(&check, a, b, sweep);
            hits += sweep.hasHit();
            hits += Ray(at, down);
            hits += Ray(at, at + kCameraWay * kCameraDistance);
        }
        return hits;
    }
};

template <class World>
void Casts(benchmark::State& state) {
    World world;
    int hits = 0;
    for (auto _ : state) {
        hits = world.Casts();
        benchmark::DoNotOptimize(hits);
    }
    state.SetItemsProcessed(state.iterations() * kProbes * 3);
    state.counters["hits_per_pass"] = hits;
}

}  // namespace

BENCHMARK_TEMPLATE(Casts, EngineQueries)->Name("Queries/EngineLayer")->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK_TEMPLATE(Casts, PlainQueries)->Name("Queries/PlainLibrary")->Repetitions(5)->ReportAggregatesOnly(true);
