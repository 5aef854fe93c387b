// One simulated second of the bear running in circles on open ground, its
// camera following, against plain Bullet doing the same: a dynamic capsule of
// the bear's size that cannot tip over, standing on its ground (so that it
// has the contacts the bear has), driven by velocity along the same path
// with the same number of casts a step (sphere casts and rays that must pass
// through the capsule they start in).
#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <nlohmann/json.hpp>

#include <cmath>
#include <memory>
#include <string>

#include "Scripts/Joystick.h"
#include "engine/core/Engine.h"
#include "engine/core/Object.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/log/Log.h"
#include "engine/store/SettingsStore.h"
#include "engine/scene/SceneManager.h"
#include "engine/store/FileSystem.h"
#include "support/BenchSupport.h"

namespace {

constexpr int kFramesPerSecond = 60;
constexpr int kStepsPerSecond = 50;

// The arena's main camera (with its follow script) over a plain floor.
std::string BearScene() {
    std::string camera = R"({"name": "Main Camera", "tag": "MainCamera", "components": [{"type": "Camera"}]})";
    std::string text;
    if (engine::Files::ReadText(std::string(BEARWORLD_CONTENT_DIR) + "/scenes/arena.json", text)) {
        auto j = nlohmann::json::parse(text, nullptr, false);
        if (j.is_object() && j["objects"].is_array())
            for (auto& o : j["objects"])
                if (o.is_object() && o.value("name", "") == "Main Camera") camera = o.dump();
    }
    return R"({"objects": [
        {"name": "Ground", "position": [0, -0.5, 0], "components": [{"type": "BoxCollider", "size": [400, 1, 400]}]},
        {"template": "Player", "position": [0, 0.46, 0]}, )" + camera + "]}";
}

// Round and round: the stick's direction turns a full circle every 4 s.
engine::Vector2 Stick(int frame) {
    float a = static_cast<float>(frame) / kFramesPerSecond * 1.5708f;
    return {std::sin(a), std::cos(a)};
}

struct BearRun {
    bench::TempFolder folder;
    std::unique_ptr<engine::Engine> e;
    int frame = 0;
    BearRun() {
        engine::Log::SetSink([](const engine::LogLine&) {});
        engine::Settings::Open(folder.Path());
        engine::EngineConfig cfg;
        cfg.frameTime = 1.0f / kFramesPerSecond;
        cfg.contentDir = BEARWORLD_CONTENT_DIR;
        cfg.dataDir = folder.Path();
        e = std::make_unique<engine::Engine>(cfg);
        engine::SceneManager::SetSceneData("bear", BearScene());
        engine::SceneManager::LoadFirstScene("bear");
    }
    ~BearRun() {
        Joystick::input = {};
        e.reset();
        engine::Settings::Close();
        engine::Log::SetSink(nullptr);
    }
    void Second() {
        for (int i = 0; i < kFramesPerSecond; ++i) {
            Joystick::input = Stick(frame++);
            e->Frame();
        }
    }
};

void BearEngine(benchmark::State& state) {
    BearRun run;
    if (!engine::Object::Find("Player")) {
        state.SkipWithError("no bear");
        return;
    }
    run.Second();
    auto& world = engine::PhysicsWorld::Get();
    uint64_t queries = world.QueryCount(), steps = world.StepCount();
    for (auto _ : state) run.Second();
    state.counters["casts_per_step"] =
        static_cast<double>(world.QueryCount() - queries) / static_cast<double>(world.StepCount() - steps);
    engine::Vector3 p = engine::Object::Find("Player")->GetTransform().Position();
    state.counters["bear_distance_from_start"] = p.Magnitude();
}

// The casts a bear makes a step, by the engine's count above (4.2).
constexpr int kPlainSphereCasts = 2;
constexpr int kPlainRays = 2;

struct NotSelf : btCollisionWorld::ClosestConvexResultCallback {
    const btCollisionObject* self;
    NotSelf(const btVector3& a, const btVector3& b, const btCollisionObject* s)
        : ClosestConvexResultCallback(a, b), self(s) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return proxy->m_clientObject != self && ClosestConvexResultCallback::needsCollision(proxy);
    }
};

void BearPlain(benchmark::State& state) {
    bench::PlainPhysics physics;
    btDiscreteDynamicsWorld& world = physics.world;
    btBoxShape groundShape(btVector3(200, 0.5f, 200));
    btCollisionObject ground;
    ground.setCollisionShape(&groundShape);
    ground.setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(0, -0.5f, 0)));
    ground.setFriction(bench::kEngineFriction);
    physics.AddStatic(ground);
    // The bear's capsule (radius 0.4, 2 high, its centre 0.55 above its
    // feet) with the engine's default mass and friction, upright.
    btCapsuleShape capsuleShape(0.4f, 1.2f);
    btVector3 inertia;
    capsuleShape.calculateLocalInertia(1, inertia);
    btRigidBody::btRigidBodyConstructionInfo info(1, nullptr, &capsuleShape, inertia);
    info.m_startWorldTransform = btTransform(btQuaternion::getIdentity(), btVector3(0, 0.46f + 0.55f, 0));
    btRigidBody bear(info);
    bench::LikeEngineBody(bear);
    bear.setAngularFactor(0);
    bear.setSleepingThresholds(engine::kSleepSpeed, engine::kSleepTurn);
    world.addRigidBody(&bear);
    btSphereShape probe(0.3f);
    int frame = 0, hits = 0, touching = 0;
    for (auto _ : state) {
        for (int s = 0; s < kStepsPerSecond; ++s) {
            engine::Vector2 d = Stick(frame);
            frame += 1;
            const btVector3 v = bear.getLinearVelocity();
            bear.setLinearVelocity(btVector3(d.x * 6.0f, v.y(), d.y * 6.0f));
            bear.activate(true);
            const btVector3 at = bear.getWorldTransform().getOrigin() - btVector3(0, 0.55f, 0);
            for (int c = 0; c < kPlainSphereCasts; ++c) {
                btTransform from(btQuaternion::getIdentity(), at + btVector3(0, 0.5f + 0.2f * c, 0));
                btTransform to(btQuaternion::getIdentity(), at - btVector3(0, 1.0f, 0));
                NotSelf cb(from.getOrigin(), to.getOrigin(), &bear);
                world.convexSweepTest(&probe, from, to, cb);
                hits += cb.hasHit();
            }
            for (int r = 0; r < kPlainRays; ++r) {
                btVector3 from = at + btVector3(0, 0.8f, 0), to = from + btVector3(0, -1.5f - 0.1f * r, 0);
                btCollisionWorld::ClosestRayResultCallback cb(from, to);
                world.rayTest(from, to, cb);
                hits += cb.hasHit();
            }
            world.stepSimulation(0.02f, 0);
            touching += physics.TouchingManifolds(0.005f);
        }
    }
    benchmark::DoNotOptimize(hits);
    state.counters["touching_pairs_per_second"] = benchmark::Counter(touching, benchmark::Counter::kAvgIterations);
    state.counters["bear_height"] = bear.getWorldTransform().getOrigin().y() - 0.55f;
    world.removeRigidBody(&bear);
    world.removeCollisionObject(&ground);
}

}  // namespace

BENCHMARK(BearEngine)->Name("Bear/OneSimulatedSecond/Engine")->Unit(benchmark::kMillisecond);
BENCHMARK(BearPlain)->Name("Bear/OneSimulatedSecond/PlainBullet")->Unit(benchmark::kMillisecond);
