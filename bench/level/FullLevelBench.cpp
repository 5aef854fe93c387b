// A full level through the engine against plain Bullet + Detour doing the
// same physics and navigation (the plain crowd keeps the library's default
// avoidance sampling, finer than the engine crowd's), both letting bodies
// sleep with the same thresholds: 30 walking enemies (a crowd agent, a kinematic capsule and a
// ray to the ground each step), 150 crates at rest, 20 platforms swinging to
// and fro, 10 cars driven round in circles, on a 14,792-triangle floor. The
// 10x and 100x levels have that many more of each on a larger floor of the
// same mesh. Every iteration is one simulated second: 50 steps on each side.
#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <DetourCrowd.h>
#include <DetourNavMesh.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Object.h"
#include "engine/nav/NavAgent.h"
#include "engine/nav/NavSystem.h"
#include "engine/physics/Body.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsWorld.h"
#include "physics/PhysicsImpl.h"
#include "support/BenchSupport.h"

using engine::Vector3;

namespace {

// Both sides advance by this step, and 50 of them make up the simulated second of an iteration.
// The two constants must change together: 50 x 0.02 = 1.
constexpr float kStep = 0.02f;
constexpr int kStepsPerSecond = 50;
constexpr int kFloorCells = 86;  // 86 x 86 quads: 14,792 triangles

// The plan both sides are built from, so that they put the same things at the same spots. The side
// grows with the square root of the scale, which keeps the crowding alike: 120 units at scale 1
// and 1,200 at scale 100, a hundred times the floor for a hundred times the things.
struct Level {
    int enemies, crates, platforms, cars;
    float side;
    explicit Level(int scale)
        : enemies(30 * scale), crates(150 * scale), platforms(20 * scale), cars(10 * scale),
          side(120.0f * std::sqrt(static_cast<float>(scale))) {}

    // Everything is placed on a grid of cells, one thing a cell, so that the
    // two sides start alike and nothing starts inside anything else.
    Vector3 Cell(int k) const {
        // At scale 1 a row holds 28 cells: k = 0 lies at x = -52, k = 27 at x = 56, and k = 28
        // starts the next row at x = -52, z = -48, all inside the floor's edge at 60.
        const int across = static_cast<int>(side / 4.0f) - 2;
        return {-side * 0.5f + 4.0f * static_cast<float>(2 + k % across), 0,
                -side * 0.5f + 4.0f * static_cast<float>(2 + k / across)};
    }
    // Crates take the first cells, cars the next and enemies those after, so another kind of thing
    // on the ground needs a range of its own. The heights are centres: a crate 1 high rests on the
    // floor at 0.5, while a car, as high, starts 0.1 above it.
    Vector3 Crate(int i) const { return Cell(i) + Vector3(0, 0.5f, 0); }
    Vector3 Car(int i) const { return Cell(crates + i) + Vector3(0, 0.6f, 0); }
    Vector3 Enemy(int i) const { return Cell(crates + cars + i); }
    // Platforms float above the rest.
    Vector3 Platform(int i, float t) const {
        // Seven cells put neighbours in a row 28 units apart, far more than the swing of 3 to
        // either side. The index shifts the phase, and the pose follows from t alone, so no error
        // builds up over the steps.
        Vector3 base = Cell(i * 7) + Vector3(0, 6, 0);
        return base + Vector3(3.0f * std::sin(0.8f * t + static_cast<float>(i)), 0, 0);
    }
    // The n-th place an enemy walks to.
    Vector3 Waypoint(int i, int n) const {
        // Made from the two indices without random numbers, so both sides send enemy i to the same
        // places in the same order. Each coordinate stays within 0.4 of the side from the middle:
        // 48 of the 60 units at scale 1.
        float a = static_cast<float>(i * 37 + n * 101);
        return {side * 0.4f * std::sin(a), 0, side * 0.4f * std::cos(a * 1.3f)};
    }
};

// Appends to both lists but counts its indices from 0, so they must be empty on entry.
void FloorMesh(const Level& level, std::vector<Vector3>& v, std::vector<int>& t) {
    const int n = kFloorCells;
    for (int i = 0; i <= n; ++i)
        for (int j = 0; j <= n; ++j)
            v.push_back({-level.side * 0.5f + level.side * static_cast<float>(i) / n, 0,
                         -level.side * 0.5f + level.side * static_cast<float>(j) / n});
    // The vertices above were written with j running fastest, n + 1 to a row, so at(1, 0) is 87
    // with 86 cells.
    auto at = [n](int i, int j) { return i * (n + 1) + j; };
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            // Taken as a, d, c and a, c, b, the corners give both triangles a normal pointing up;
            // the opposite order would turn the floor over.
            int a = at(i, j), b = at(i + 1, j), c = at(i + 1, j + 1), d = at(i, j + 1);
            t.insert(t.end(), {a, d, c, a, c, b});
        }
}

// The walkable floor as 8-unit squares: the crowd's mesh on both sides.
std::unique_ptr<engine::NavMesh> FloorNav(const Level& level) {
    std::vector<Vector3> v;
    std::vector<int> t;
    // The count is cut to a whole number and the squares are stretched to fill the side: at scale
    // 10 a side of about 379.5 gives 47 squares of about 8.07, so the mesh still reaches the
    // edges.
    const int n = static_cast<int>(level.side / 8.0f);
    const float cell = level.side / static_cast<float>(n);
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            // Index of this square's first corner. Squares bring four vertices of their own, so
            // neighbours share positions but not indices.
            int b = static_cast<int>(v.size());
            float x = -level.side * 0.5f + cell * i, z = -level.side * 0.5f + cell * j;
            v.insert(v.end(), {{x, 0, z}, {x, 0, z + cell}, {x + cell, 0, z + cell}, {x + cell, 0, z}});
            t.insert(t.end(), {b, b + 1, b + 2, b, b + 2, b + 3});
        }
    return engine::NavMesh::Build(v, t);
}

// Swings between 4,000 and 8,000 about every 126 steps, which gives a car of mass 1,000 a push of
// 4 to 8 units per second squared before drag.
float CarForce(int step) { return 6000.0f + 2000.0f * std::sin(0.05f * static_cast<float>(step)); }
constexpr float kCarTurn = 1500.0f;

// ---- the engine side ---------------------------------------------------------

struct Swing : engine::Component {
    // Borrowed from the EngineLevel, which sets it before the first frame; the step below reads it
    // without a null check.
    const Level* level = nullptr;
    int index = 0, steps = 0;
    void OnPhysicsStep() override {
        // Counted before use, so the first step aims at t = 0.02, one step on from the pose the
        // platform was created in. PlainLevel::Step counts the same way.
        ++steps;
        GetObject()->GetComponent<engine::Body>()->MovePosition(level->Platform(index, steps * kStep));
    }
};
BW_REGISTER_COMPONENT(Swing);

struct Drive : engine::Component {
    int steps = 0;
    void OnPhysicsStep() override {
        auto* b = GetObject()->GetComponent<engine::Body>();
        // Read before it is counted, so the first force is CarForce(0). The plain side has already
        // counted by then and passes steps - 1 to match.
        b->AddRelativeForce({0, 0, CarForce(steps++)});
        b->AddTorque({0, kCarTurn, 0});
    }
};
BW_REGISTER_COMPONENT(Drive);

struct Patrol : engine::Component {
    const Level* level = nullptr;
    int index = 0, next = 0;
    int* grounded = nullptr;
    void OnPhysicsStep() override {
        // Mask 1 takes in layer 0 alone and the enemies are on layer 9, so the ray does not stop
        // at the capsule it starts in.
        if (engine::Physics::Raycast(GetTransform().Position() + Vector3(0, 0.5f, 0), Vector3::Down(), 2.0f, 1u))
            ++*grounded;
        auto* agent = GetObject()->GetComponent<engine::NavAgent>();
        // Waiting out a pending path keeps next from running ahead and using up waypoints the
        // enemy has not set out for.
        if (!agent->PathPending() && agent->RemainingDistance() < 1.0f)
            agent->SetDestination(level->Waypoint(index, next++));
    }
};
BW_REGISTER_COMPONENT(Patrol);

// The components keep pointers to level and grounded, so an EngineLevel must not be moved once
// built. Declaring level before e lets it outlive the engine whose objects read it.
struct EngineLevel {
    Level level;
    std::unique_ptr<engine::Engine> e;
    int grounded = 0;

    explicit EngineLevel(int scale) : level(scale) {
        engine::EngineConfig cfg;
        cfg.frameTime = kStep;
        cfg.fixedStep = kStep;
        e = std::make_unique<engine::Engine>(cfg);
        engine::Object* floor = engine::Object::Create("Floor");
        auto* mesh = floor->AddComponent<engine::MeshCollider>();
        FloorMesh(level, mesh->vertices.Edit(), mesh->triangles.Edit());
        e->Module<engine::NavSystem>().SetMesh(FloorNav(level));
        for (int i = 0; i < level.crates; ++i) {
            engine::Object* o = engine::Object::Create("Crate");
            o->GetTransform().SetPosition(level.Crate(i));
            o->AddComponent<engine::Body>()->mass = 20;
            // Left at its default size, which has to agree with the plain side's crateShape, a
            // cube of 1 unit.
            o->AddComponent<engine::BoxCollider>();
        }
        for (int i = 0; i < level.cars; ++i) {
            engine::Object* o = engine::Object::Create("Car");
            o->GetTransform().SetPosition(level.Car(i));
            auto* b = o->AddComponent<engine::Body>();
            b->mass = 1000;
            b->drag = 0.5f;
            b->angularDrag = 2;
            o->AddComponent<engine::BoxCollider>()->size = {2, 1, 4};
            o->AddComponent<Drive>();
        }
        for (int i = 0; i < level.platforms; ++i) {
            engine::Object* o = engine::Object::Create("Platform");
            o->GetTransform().SetPosition(level.Platform(i, 0));
            o->AddComponent<engine::Body>()->isKinematic = true;
            o->AddComponent<engine::BoxCollider>()->size = {4, 0.5f, 4};
            auto* s = o->AddComponent<Swing>();
            s->level = &level;
            s->index = i;
        }
        for (int i = 0; i < level.enemies; ++i) {
            engine::Object* o = engine::Object::Create("Enemy");
            o->SetLayer(9);
            o->GetTransform().SetPosition(level.Enemy(i));
            o->AddComponent<engine::NavAgent>();
            o->AddComponent<engine::Body>()->isKinematic = true;
            auto* cap = o->AddComponent<engine::CapsuleCollider>();
            // Lifts the capsule off the enemy's origin at its feet; the plain side adds the same 1
            // to the height of its body.
            cap->center = {0, 1, 0};
            auto* p = o->AddComponent<Patrol>();
            p->level = &level;
            p->index = i;
            p->grounded = &grounded;
        }
    }
    // Waits on the world's own step count rather than on a number of frames, so the simulated time
    // holds even if a frame makes no step.
    void Steps(int n) {
        auto& w = engine::PhysicsWorld::Get();
        uint64_t target = w.StepCount() + static_cast<uint64_t>(n);
        while (w.StepCount() < target) e->Frame();
    }
};

// ---- the plain side ----------------------------------------------------------

struct CrowdFree {
    // The crowd comes from dtAllocCrowd, so it must go back through dtFreeCrowd and not through
    // delete.
    void operator()(dtCrowd* c) const { dtFreeCrowd(c); }
};

// The order of the members matters. The crowd goes before the mesh it walks on, the bodies before
// their shapes, and the floor's shape before the arrays it reads.
struct PlainLevel {
    Level level;
    std::unique_ptr<engine::NavMesh> navSource = FloorNav(level);
    std::unique_ptr<dtNavMesh, bench::NavMeshFree> nav = bench::LibraryNavMesh(*navSource);
    std::unique_ptr<dtCrowd, CrowdFree> crowd{dtAllocCrowd()};
    bench::PlainPhysics physics;
    btDiscreteDynamicsWorld& world = physics.world;
    std::vector<float> floorVertices;
    std::vector<int> floorTriangles;
    std::unique_ptr<btTriangleIndexVertexArray> floorArray;
    std::unique_ptr<btBvhTriangleMeshShape> floorShape;
    // Bullet takes half extents, so the engine's car of 2 x 1 x 4 is (1, 0.5, 2) here and its
    // platform of 4 x 0.5 x 4 is (2, 0.25, 2).
    btBoxShape crateShape{btVector3(0.5f, 0.5f, 0.5f)}, carShape{btVector3(1, 0.5f, 2)},
        platformShape{btVector3(2, 0.25f, 2)};
    // Bullet's height leaves out the round ends: 1 + 2 x 0.5 makes a capsule 2 high.
    btCapsuleShape enemyShape{0.5f, 1.0f};
    std::vector<std::unique_ptr<btCollisionObject>> statics;
    std::vector<std::unique_ptr<btRigidBody>> crates, cars, platforms, enemies;
    // Both run parallel to enemies: entry i holds the crowd's index for enemy i, and the number of
    // its next waypoint.
    std::vector<int> agents, nextWaypoint;
    int steps = 0, grounded = 0, contacts = 0;

    // Filter groups as a plain program sets them: kinematic bodies meet only
    // dynamic ones, and the enemies' ground rays pass through enemies.
    static constexpr int kEnemyGroup = 1 << 9;
    // Bullet pairs two bodies only if each one's mask holds the other's group. A crate and a
    // platform pass; a platform and an enemy do not, as neither is in the default group.
    static constexpr int kKinematicMask = btBroadphaseProxy::DefaultFilter;
    // These three groups are the bits 1, 2 and 4, so the enemies' bit 9 falls outside the mask.
    static constexpr int kGroundRayMask =
        btBroadphaseProxy::DefaultFilter | btBroadphaseProxy::StaticFilter | btBroadphaseProxy::KinematicFilter;

    // The caller owns the body while the world keeps a bare pointer to it, so it must be removed
    // from the world before it is destroyed. A mass of 0 leaves the inertia at zero.
    std::unique_ptr<btRigidBody> Add(btCollisionShape* shape, float mass, const Vector3& at, int group, bool kinematic) {
        btVector3 inertia(0, 0, 0);
        if (mass > 0) shape->calculateLocalInertia(mass, inertia);
        btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, shape, inertia);
        info.m_startWorldTransform = btTransform(btQuaternion::getIdentity(), btVector3(at.x, at.y, at.z));
        auto b = std::make_unique<btRigidBody>(info);
        b->setSleepingThresholds(engine::kSleepSpeed, engine::kSleepTurn);
        bench::LikeEngineBody(*b);
        if (kinematic) b->setCollisionFlags(b->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
        world.addRigidBody(b.get(), group, kinematic ? kKinematicMask : btBroadphaseProxy::AllFilter);
        return b;
    }

    explicit PlainLevel(int scale) : level(scale) {
        std::vector<Vector3> v;
        FloorMesh(level, v, floorTriangles);
        for (const Vector3& p : v) floorVertices.insert(floorVertices.end(), {p.x, p.y, p.z});
        // Bullet reads the vertices and indices in place and copies neither, so both vectors must
        // be full by now and must not grow afterwards.
        floorArray = std::make_unique<btTriangleIndexVertexArray>(
            static_cast<int>(floorTriangles.size() / 3), floorTriangles.data(), 3 * sizeof(int),
            static_cast<int>(v.size()), floorVertices.data(), 3 * sizeof(float));
        floorShape = std::make_unique<btBvhTriangleMeshShape>(floorArray.get(), true);
        auto floor = std::make_unique<btCollisionObject>();
        floor->setCollisionShape(floorShape.get());
        floor->setFriction(bench::kEngineFriction);
        physics.AddStatic(*floor);
        statics.push_back(std::move(floor));
        for (int i = 0; i < level.crates; ++i) crates.push_back(Add(&crateShape, 20, level.Crate(i), btBroadphaseProxy::DefaultFilter, false));
        for (int i = 0; i < level.cars; ++i) {
            cars.push_back(Add(&carShape, 1000, level.Car(i), btBroadphaseProxy::DefaultFilter, false));
            // Passes the 0.5 and 2 that the engine's cars get as drag and angularDrag.
            bench::LikeEngineBody(*cars.back(), 0.5f, 2.0f, kStep);
        }
        for (int i = 0; i < level.platforms; ++i)
            platforms.push_back(Add(&platformShape, 0, level.Platform(i, 0), btBroadphaseProxy::KinematicFilter, true));
        // Room for at least 128 agents: scale 1 needs 30 of them, while scale 100 asks for 3,000.
        crowd->init(std::max(128, level.enemies), 0.6f, nav.get());
        dtCrowdAgentParams p = bench::AgentParams(3.5f);
        // Half the size of the box searched for a polygon around a point, so 2 units to each side
        // and 4 up and down.
        const float extents[3] = {2, 4, 2};
        for (int i = 0; i < level.enemies; ++i) {
            enemies.push_back(Add(&enemyShape, 0, level.Enemy(i) + Vector3(0, 1, 0), kEnemyGroup, true));
            float pos[3];
            dtPolyRef ref;
            Vector3 s = level.Enemy(i);
            // Detour takes a point as three floats in a row, so this relies on x, y and z lying
            // together in Vector3. The agent starts from the point found on the mesh.
            crowd->getNavMeshQuery()->findNearestPoly(&s.x, extents, crowd->getFilter(0), &ref, pos);
            agents.push_back(crowd->addAgent(pos, &p));
            nextWaypoint.push_back(0);
        }
    }
    // The bodies are destroyed before the world, being declared after it, so they are taken out
    // first or it would be left with dangling pointers.
    ~PlainLevel() {
        for (auto* list : {&crates, &cars, &platforms, &enemies})
            for (auto& b : *list) world.removeRigidBody(b.get());
        for (auto& o : statics) world.removeCollisionObject(o.get());
    }

    // One step in a fixed order: the crowd moves, the kinematic bodies follow, the cars are
    // pushed, the world steps, then the rays are cast and new targets set. A target asked for here
    // is first acted on by the next step's crowd update.
    void Step() {
        ++steps;
        const float extents[3] = {2, 4, 2};
        // The crowd, and the enemies' capsules where their agents went.
        crowd->update(kStep, nullptr);
        for (size_t i = 0; i < agents.size(); ++i) {
            const dtCrowdAgent* ag = crowd->getAgent(agents[i]);
            btTransform t(btQuaternion::getIdentity(), btVector3(ag->npos[0], ag->npos[1] + 1, ag->npos[2]));
            enemies[i]->setWorldTransform(t);
            // Without the forcing true, Bullet ignores the call for kinematic bodies.
            enemies[i]->activate(true);
        }
        for (size_t i = 0; i < platforms.size(); ++i) {
            Vector3 p = level.Platform(static_cast<int>(i), steps * kStep);
            platforms[i]->setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(p.x, p.y, p.z)));
            platforms[i]->activate(true);
        }
        for (auto& car : cars) {
            // Wakes a car that has fallen asleep, since a force does not move a sleeping body.
            car->activate();
            // Bullet wants the force in world axes, so the car's rotation turns its forward push,
            // as AddRelativeForce does on the engine side. Forces are cleared after a step and
            // must be given again.
            car->applyCentralForce(car->getWorldTransform().getBasis() * btVector3(0, 0, CarForce(steps - 1)));
            car->applyTorque(btVector3(0, kCarTurn, 0));
        }
        // With 0 substeps Bullet makes exactly one step of the given length, with no leftover time
        // carried over.
        world.stepSimulation(kStep, 0);
        // Contacts as an engine reports them: every touching manifold.
        contacts += physics.TouchingManifolds(0.005f);
        for (size_t i = 0; i < agents.size(); ++i) {
            const dtCrowdAgent* ag = crowd->getAgent(agents[i]);
            // The same ray as in Patrol: from 0.5 above the feet, 2 units down.
            btVector3 from(ag->npos[0], ag->npos[1] + 0.5f, ag->npos[2]), to = from - btVector3(0, 2, 0);
            btCollisionWorld::ClosestRayResultCallback cb(from, to);
            cb.m_collisionFilterMask = kGroundRayMask;
            world.rayTest(from, to, cb);
            if (cb.hasHit()) ++grounded;
            // A new waypoint on arrival.
            const float* target = ag->targetPos;
            float dx = target[0] - ag->npos[0], dz = target[2] - ag->npos[2];
            // A fresh agent has no target, which gets it its first waypoint. Later ones come
            // within 1 unit, measured flat and squared to save the root.
            if (ag->targetState == DT_CROWDAGENT_TARGET_NONE || dx * dx + dz * dz < 1.0f) {
                Vector3 w = level.Waypoint(static_cast<int>(i), nextWaypoint[i]++);
                float goal[3];
                dtPolyRef ref;
                // A move request needs a polygon as well as a point, so the waypoint is first
                // brought onto the mesh.
                crowd->getNavMeshQuery()->findNearestPoly(&w.x, extents, crowd->getFilter(0), &ref, goal);
                crowd->requestMoveTarget(agents[i], ref, goal);
            }
        }
    }
    // Looks at the crates alone, as the other bodies are woken in every step.
    int Sleeping() const {
        int n = 0;
        for (const auto& b : crates) n += b->getActivationState() == ISLAND_SLEEPING;
        return n;
    }
};

// Building and settling stay outside the timed loop, and the level carries on from one iteration
// to the next. The state counter keeps the hash's low 32 bits, which a double holds exactly.
void FullLevelEngine(benchmark::State& state) {
    EngineLevel level(static_cast<int>(state.range(0)));
    level.Steps(3 * kStepsPerSecond);  // the crates settle
    for (auto _ : state) level.Steps(kStepsPerSecond);
    state.counters["steps_per_iteration"] = kStepsPerSecond;
    state.counters["sleeping"] = engine::PhysicsWorld::Get().SleepingCount();
    state.counters["bodies"] = engine::PhysicsWorld::Get().BodyCount();
    state.counters["pairs"] = engine::PhysicsWorld::Get().Impl().broadphase.getOverlappingPairCache()->getNumOverlappingPairs();
    // Every body's pose and velocities, folded: a change of the engine that
    // keeps its motion keeps this.
    state.counters["state"] = static_cast<double>(engine::PhysicsWorld::Get().StateHash() & 0xffffffffu);
    bench::CountWork(state, engine::PhysicsWorld::Get().Impl().world);
}

// Settles for the same 150 steps as the engine side, so that timing starts at the same simulated
// moment.
void FullLevelPlain(benchmark::State& state) {
    PlainLevel level(static_cast<int>(state.range(0)));
    for (int i = 0; i < 3 * kStepsPerSecond; ++i) level.Step();
    for (auto _ : state)
        for (int i = 0; i < kStepsPerSecond; ++i) level.Step();
    state.counters["steps_per_iteration"] = kStepsPerSecond;
    state.counters["sleeping"] = level.Sleeping();
    state.counters["pairs"] = level.physics.broadphase.getOverlappingPairCache()->getNumOverlappingPairs();
    // Leaves out the floor, the one static object: at scale 1 that gives 30 + 150 + 20 + 10 = 210.
    state.counters["bodies"] = static_cast<double>(level.world.getNumCollisionObjects() - 1);
    bench::CountWork(state, level.world);
}

}  // namespace

// The argument is the scale handed to Level; both benchmarks need the same three, so that their
// rows can be compared.
BENCHMARK(FullLevelEngine)->Name("FullLevel/Engine")->Arg(1)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond);
BENCHMARK(FullLevelPlain)->Name("FullLevel/PlainLibraries")->Arg(1)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond);
