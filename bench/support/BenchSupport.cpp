/*
 * Counts heap allocations for the whole process and builds the worlds the benchmarks measure: a
 * shipped scene run by the engine, or a bare Bullet or Detour setup tuned to do equal work. One
 * global counter, raised by the replaced C entry points and the library hooks, is read before and
 * after a stretch of frames, and the difference is what gets reported. A scene has to be set up in
 * order: data folder and settings store first, then the engine, then the build list, then the
 * load. The Bullet helpers hand objects back to the caller while the world keeps only plain
 * pointers to them.
 */
#include "support/BenchSupport.h"

#include <errno.h>
#include <malloc.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <DetourAlloc.h>
#include <LinearMath/btAlignedAllocator.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <vector>

#include <benchmark/benchmark.h>

#include "engine/core/Engine.h"
#include "engine/log/Log.h"
#include "engine/core/Object.h"
#include "engine/nav/NavMesh.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/platform/Platform.h"
#include "engine/resource/Resources.h"
#include "engine/scene/SceneManager.h"
#include "engine/store/FileSystem.h"
#include "engine/store/SettingsStore.h"

// Every allocation of the process is counted, whoever makes it: the C
// library's entry points are replaced here (glibc lets a program define
// them and reach its own through the __libc_ names), so operator new, which
// allocates through malloc, and any library calling malloc are counted. The
// libraries with allocators of their own (Bullet, Detour, SQLite) are also
// handed counting allocators, so that none is missed even where a library
// would not go through malloc; those go straight to the C library's, and so
// are counted once.
extern "C" {
void* __libc_malloc(size_t);
void* __libc_calloc(size_t, size_t);
void* __libc_realloc(void*, size_t);
void* __libc_memalign(size_t, size_t);
void __libc_free(void*);
}

namespace {
// Initialised at compile time, so allocations made by other files' static initialisers are already
// counted correctly. Relaxed order is enough because only the total matters and no other data is
// published through it.
std::atomic<long> g_allocations{0};
// Must never allocate, since malloc itself calls it and would recurse.
void Counted() { g_allocations.fetch_add(1, std::memory_order_relaxed); }

void* BulletAlloc(size_t n) {
    Counted();
    return __libc_malloc(n);
}
void* DetourAlloc(size_t n, dtAllocHint) {
    Counted();
    return __libc_malloc(n);
}
void* SqliteAlloc(int n) {
    Counted();
    return __libc_malloc(static_cast<size_t>(n));
}
// Each call counts as one allocation, even when the block is resized in place.
void* SqliteRealloc(void* p, int n) {
    Counted();
    return __libc_realloc(p, static_cast<size_t>(n));
}
int SqliteSize(void* p) { return static_cast<int>(malloc_usable_size(p)); }
// Rounds up to a multiple of 8: 13 becomes 20 & ~7 = 16, while 16 stays 16.
int SqliteRoundup(int n) { return (n + 7) & ~7; }
int SqliteInit(void*) { return SQLITE_OK; }
void SqliteShutdown(void*) {}

// Before any library allocates: SQLite takes its allocator only before it
// starts up.
const bool g_allocatorsSet = [] {
    btAlignedAllocSetCustom(BulletAlloc, __libc_free);
    dtAllocSetCustom(DetourAlloc, __libc_free);
    static const sqlite3_mem_methods methods = {SqliteAlloc, __libc_free,   SqliteRealloc, SqliteSize,
                                                SqliteRoundup, SqliteInit, SqliteShutdown, nullptr};
    return sqlite3_config(SQLITE_CONFIG_MALLOC, &methods) == SQLITE_OK;
}();
}  // namespace

extern "C" {
// There is no matching free here: blocks come from the C library's own heap, so its free takes
// them back. Frees never lower the count, which is a total of calls and not of live blocks.
void* malloc(size_t n) {
    Counted();
    return __libc_malloc(n);
}
void* calloc(size_t n, size_t size) {
    Counted();
    return __libc_calloc(n, size);
}
void* realloc(void* p, size_t n) {
    Counted();
    return __libc_realloc(p, n);
}
void* memalign(size_t alignment, size_t n) {
    Counted();
    return __libc_memalign(alignment, n);
}
void* aligned_alloc(size_t alignment, size_t n) {
    Counted();
    return __libc_memalign(alignment, n);
}
int posix_memalign(void** out, size_t alignment, size_t n) {
    Counted();
    void* p = __libc_memalign(alignment, n);
    // Failure is reported through the return value, and the caller's pointer is left untouched.
    if (!p) return ENOMEM;
    *out = p;
    return 0;
}
}

namespace bench {

// The total covers every thread since the process started, so callers subtract an earlier reading,
// and background work in between is included.
long HeapAllocations() {
    benchmark::DoNotOptimize(g_allocatorsSet);
    return g_allocations.load(std::memory_order_relaxed);
}

TempFolder::TempFolder() {
    std::string pattern = "/tmp/bearworld-bench-XXXXXX";
    // mkdtemp replaces the X's in place, so the pattern then holds the real folder name. On
    // failure the path stays empty, and the destructor removes nothing.
    if (::mkdtemp(pattern.data())) path_ = pattern;
}

TempFolder::~TempFolder() {
    std::error_code ec;
    if (!path_.empty()) std::filesystem::remove_all(path_, ec);
}

namespace {
std::vector<std::string> BuildList() {
    std::vector<std::string> list;
    std::string text;
    if (!engine::Files::ReadText(std::string(BEARWORLD_CONTENT_DIR) + "/build.json", text)) return list;
    // With exceptions turned off, malformed text gives a discarded value that fails is_object. A
    // missing "scenes" key reads as null and fails is_array, so both cases return an empty list.
    auto j = nlohmann::json::parse(text, nullptr, false);
    if (j.is_object() && j["scenes"].is_array())
        for (auto& s : j["scenes"])
            if (s.is_string()) list.push_back(s.get<std::string>());
    return list;
}
}  // namespace

ShippedScene::ShippedScene(const std::string& name, unsigned long long seed) {
    engine::Log::SetSink([](const engine::LogLine&) {});
    engine::Platform::Reset();
    engine::DataFolder::SetPath(folder_.Path());
    engine::Settings::Open(folder_.Path());
    engine::EngineConfig cfg;
    cfg.frameTime = 1.0f / 60.0f;
    cfg.seed = seed;
    cfg.contentDir = BEARWORLD_CONTENT_DIR;
    cfg.dataDir = folder_.Path();
    engine_ = std::make_unique<engine::Engine>(cfg);
    engine::SceneManager::SetBuildList(BuildList());
    // A failed load does not throw here; callers must check Loaded() before measuring.
    loaded_ = engine::SceneManager::LoadFirstScene(name);
}

ShippedScene::~ShippedScene() {
    engine_->Quit();
    // The engine goes before the settings store closes, so anything it writes while shutting down
    // still finds the store open. The temporary folder, a member, is removed after this body has
    // run.
    engine_.reset();
    engine::Settings::Close();
    engine::Log::SetSink(nullptr);
}

void ShippedScene::Frames(int n) {
    for (int i = 0; i < n; ++i) engine_->Frame();
}

void CountSteadyAllocations(benchmark::State& state, ShippedScene& scene, int window) {
    // A save made while the scene loaded hands its commits to the disk on a
    // thread of its own: its allocations are the load's, not the window's.
    engine::Settings::Store().FinishSync();
    long before = HeapAllocations();
    long frames = 0;
    for (auto _ : state) {
        scene.Frames(window);
        frames += window;
    }
    long allocations = HeapAllocations() - before;
    // Scaled to one second of play: 900 allocations over 3 iterations of 6000 frames give 60 * 900
    // / 18000 = 3.
    state.counters["allocs_per_60_frames"] = 60.0 * static_cast<double>(allocations) / static_cast<double>(frames);
}

std::vector<std::string> ShippedSceneNames() {
    std::vector<std::string> names;
    std::error_code ec;
    // With the error code, a missing folder yields no entries instead of throwing. Directory order
    // is unspecified, hence the sort below.
    for (auto& entry : std::filesystem::directory_iterator(std::string(BEARWORLD_CONTENT_DIR) + "/scenes", ec))
        if (entry.path().extension() == ".json") names.push_back(entry.path().stem().string());
    std::sort(names.begin(), names.end());
    return names;
}

float EngineDamping(float drag, float step) {
    if (!(drag > 0)) return 0;
    // Bullet multiplies velocity by (1 - damping)^step each step, so this solves for the damping
    // that makes that factor 1 / (1 + drag * step). For drag 0.05 and step 0.02 the factor is 1 /
    // 1.001, and 1 - (1 / 1.001)^50 is about 0.0488. The result only matches for the step it was
    // computed with.
    return 1.0f - std::pow(1.0f / (1.0f + drag * step), 1.0f / step);
}

void LikeEngineBody(btRigidBody& body, float drag, float angularDrag, float step) {
    body.setFriction(kEngineFriction);
    body.setDamping(EngineDamping(drag, step), EngineDamping(angularDrag, step));
}

std::unique_ptr<btCollisionObject> PlainPhysics::AddStaticShape(btCollisionShape& shape, const btVector3& at) {
    auto o = std::make_unique<btCollisionObject>();
    o->setCollisionShape(&shape);
    // Placed before being added, because adding computes the broadphase box from this transform
    // and a sleeping object's box is not refreshed by later steps.
    o->setWorldTransform(btTransform(btQuaternion::getIdentity(), at));
    o->setFriction(kEngineFriction);
    AddStatic(*o);
    return o;
}

std::unique_ptr<engine::Engine> EngineOnGround(float step, float width) {
    engine::EngineConfig cfg;
    cfg.frameTime = step;
    cfg.fixedStep = step;
    auto e = std::make_unique<engine::Engine>(cfg);
    engine::Object* ground = engine::Object::Create("Ground");
    ground->GetTransform().SetPosition({0, -0.5f, 0});
    ground->AddComponent<engine::BoxCollider>()->size = {width, 1, width};
    return e;
}

std::unique_ptr<btRigidBody> AddEngineLikeBody(btDiscreteDynamicsWorld& world, btCollisionShape& shape,
                                               const btVector3& at, float mass) {
    btVector3 inertia;
    shape.calculateLocalInertia(mass, inertia);
    // With no motion state, the body takes its pose from m_startWorldTransform. The shape is only
    // referenced, so it must outlive the body, and the body must leave the world before it is
    // freed.
    btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, &shape, inertia);
    info.m_startWorldTransform = btTransform(btQuaternion::getIdentity(), at);
    auto body = std::make_unique<btRigidBody>(info);
    body->setSleepingThresholds(engine::kSleepSpeed, engine::kSleepTurn);
    LikeEngineBody(*body);
    world.addRigidBody(body.get());
    return body;
}

void CountWork(benchmark::State& state, btDiscreteDynamicsWorld& world) {
    int awake = 0;
    for (int i = 0; i < world.getNumCollisionObjects(); ++i)
        awake += world.getCollisionObjectArray()[i]->isActive();
    btDispatcher* d = world.getDispatcher();
    int points = 0;
    for (int i = 0; i < d->getNumManifolds(); ++i) points += d->getManifoldByIndexInternal(i)->getNumContacts();
    state.counters["awake"] = awake;
    // Includes manifolds without contact points, whose pairs overlap only by their bounding boxes.
    state.counters["manifolds"] = d->getNumManifolds();
    state.counters["points"] = points;
}

PlainPhysics::PlainPhysics() {
    world.setGravity(btVector3(0, -9.81f, 0));
    // Steps then refresh the boxes of active objects only. After moving a sleeping or static
    // object, its box must be updated explicitly.
    world.setForceUpdateAllAabbs(false);
}

void PlainPhysics::AddStatic(btCollisionObject& o, int group, int mask) {
    world.addCollisionObject(&o, group, mask);
    // The forced form sets the state unconditionally, where setActivationState would ignore a body
    // whose deactivation is disabled.
    o.forceActivationState(ISLAND_SLEEPING);
}

int PlainPhysics::TouchingManifolds(float slop) const {
    int n = 0;
    for (int i = 0; i < dispatcher.getNumManifolds(); ++i) {
        const btPersistentManifold* m = const_cast<btCollisionDispatcher&>(dispatcher).getManifoldByIndexInternal(i);
        // Distance is negative when shapes overlap and positive across a gap. With slop 0.01,
        // points at 0.02 and -0.001 count the pair once, since the loop stops at the first match.
        for (int j = 0; j < m->getNumContacts(); ++j)
            if (m->getContactPoint(j).getDistance() <= slop) {
                ++n;
                break;
            }
    }
    return n;
}

std::unique_ptr<dtNavMesh, NavMeshFree> LibraryNavMesh(const engine::NavMesh& mesh) {
    // The tile data sits after the bake's header (28 bytes), its settings
    // (13 x 4) and its size (4).
    std::vector<uint8_t> bytes = mesh.ToBytes();
    constexpr size_t kDataOffset = 84;
    // Also keeps the size subtraction below from wrapping round on a short buffer.
    if (bytes.size() <= kDataOffset) return nullptr;
    std::unique_ptr<dtNavMesh, NavMeshFree> nav(dtAllocNavMesh());
    const int size = static_cast<int>(bytes.size() - kDataOffset);
    // The tile needs its own copy because the byte vector dies on return. It comes from dtAlloc
    // because DT_TILE_FREE_DATA makes the mesh release it with Detour's matching free.
    auto* data = static_cast<unsigned char*>(dtAlloc(size, DT_ALLOC_PERM));
    std::memcpy(data, bytes.data() + kDataOffset, static_cast<size_t>(size));
    if (dtStatusFailed(nav->init(data, size, DT_TILE_FREE_DATA))) return nullptr;
    return nav;
}

dtCrowdAgentParams AgentParams(float speed) {
    dtCrowdAgentParams p;
    // Fields not set below stay zero, which selects the first obstacle avoidance and query filter
    // types and leaves the user data null.
    std::memset(&p, 0, sizeof p);
    p.radius = 0.5f;
    p.height = 2.0f;
    p.maxAcceleration = 8.0f;
    p.maxSpeed = speed;
    // Both ranges scale with the radius of 0.5, giving 6 and 15; change them together with it.
    p.collisionQueryRange = 0.5f * 12.0f;
    p.pathOptimizationRange = 0.5f * 30.0f;
    p.separationWeight = 2.0f;
    p.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO |
                    DT_CROWD_OBSTACLE_AVOIDANCE | DT_CROWD_SEPARATION;
    return p;
}

}  // namespace bench
