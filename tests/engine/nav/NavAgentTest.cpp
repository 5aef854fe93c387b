#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/Object.h"
#include "engine/log/Log.h"
#include "engine/nav/NavAgent.h"
#include "engine/nav/NavSystem.h"
#include "engine/nav/NavTestGeometry.h"

using namespace engine;

namespace {

std::unique_ptr<NavMesh> Mesh(const navtest::Geometry& g) { return NavMesh::Build(g.vertices, g.triangles); }

// Frames until `done`, or -1.
int RunUntil(Engine& e, const std::function<bool()>& done, int maxFrames = 1200) {
    for (int i = 0; i < maxFrames; ++i) {
        if (done()) return i;
        e.Frame();
    }
    return -1;
}

// An agent's object on an open floor made the current mesh, at `at` in the
// world, under `parent` if any.
Object* Walker(const Vector3& at, Object* parent = nullptr) {
    Engine::Get().Module<NavSystem>().SetMesh(Mesh(navtest::OpenFloor()));
    Object* o = Object::Create("Walker");
    if (parent) o->SetParent(parent);
    o->GetTransform().SetPosition(at);
    return o;
}

}  // namespace

TEST(NavAgentComponent, WalksTheObjectToItsDestination) {
    Engine e;
    Object* o = Object::Create("Walker");
    o->GetTransform().SetPosition({4, 1, 4});
    auto* agent = o->AddComponent<NavAgent>();
    agent->SetStoppingDistance(1.0f);
    EXPECT_FALSE(agent->IsOnNavMesh());
    Log::ClearLines();
    EXPECT_FALSE(agent->SetDestination({16, 0, 4}));
    EXPECT_TRUE(Log::Contains("not on a navigation mesh"));

    // The mesh arrives after the agent was enabled: it joins then, on the floor.
    Engine::Get().Module<NavSystem>().SetMesh(Mesh(navtest::FloorWithPit()));
    ASSERT_TRUE(agent->IsOnNavMesh());
    EXPECT_LT(o->GetTransform().Position().y, 0.5f);
    ASSERT_TRUE(agent->SetDestination({16, 0, 4}));
    EXPECT_TRUE(agent->PathPending());

    int frames = RunUntil(e, [&] { return !agent->PathPending() && agent->RemainingDistance() <= agent->StoppingDistance(); });
    ASSERT_GT(frames, 60);
    Vector3 p = o->GetTransform().Position();
    EXPECT_LE(std::hypot(p.x - 16.0f, p.z - 4.0f), 1.1f);
}

TEST(NavAgentComponent, TurnsTowardsItsVelocityOnlyWhenAllowed) {
    for (bool own : {true, false}) {
        SCOPED_TRACE(own ? "own rotation on" : "own rotation off");
        Engine e;
        Object* o = Walker({2, 0, 10});
        auto* agent = o->AddComponent<NavAgent>();
        agent->SetUpdateRotation(own);
        agent->SetAngularSpeed(720.0f);
        ASSERT_TRUE(agent->SetDestination({18, 0, 10}));
        e.RunFrames(60);
        // Walking along +X: facing +X when it turns itself.
        Vector3 forward = o->GetTransform().Forward();
        if (own)
            EXPECT_GT(forward.x, 0.99f);
        else
            EXPECT_TRUE(Vector3::Approximately(forward, Vector3::Forward()));
        EXPECT_GT(agent->Velocity().x, 1.0f);
    }
}

TEST(NavAgentComponent, StopWarpAndDisable) {
    Engine e;
    Engine::Get().Module<NavSystem>().SetMesh(Mesh(navtest::OpenFloor()));
    Object* o = Object::Create("Walker");
    o->GetTransform().SetPosition({2, 0, 2});
    auto* agent = o->AddComponent<NavAgent>();
    ASSERT_TRUE(agent->SetDestination({18, 0, 18}));
    e.RunFrames(30);

    agent->SetStopped(true);
    e.RunFrames(90);
    const Vector3 held = o->GetTransform().Position();
    e.RunFrames(10);
    EXPECT_TRUE(Vector3::Approximately(o->GetTransform().Position(), held, 1e-3f));
    EXPECT_TRUE(agent->HasPath());
    agent->SetStopped(false);
    e.RunFrames(10);
    EXPECT_GT(Vector3::Distance(o->GetTransform().Position(), held), 0.1f);

    ASSERT_TRUE(agent->Warp({10, 0, 4}));
    EXPECT_TRUE(Vector3::Approximately(o->GetTransform().Position(), {10, o->GetTransform().Position().y, 4}));
    EXPECT_EQ(agent->Destination().x, 18.0f);

    // Disabled, the agent leaves the crowd and code owns the transform.
    agent->SetEnabled(false);
    EXPECT_EQ(Engine::Get().Module<NavSystem>().AgentCount(), 0);
    o->GetTransform().SetPosition({5, 0.5f, 5});
    e.RunFrames(5);
    EXPECT_EQ(o->GetTransform().Position(), Vector3(5, 0.5f, 5));
    // Enabled again, it joins where the object now stands and walks on.
    agent->SetEnabled(true);
    EXPECT_TRUE(agent->IsOnNavMesh());
    EXPECT_TRUE(agent->PathPending());
    EXPECT_TRUE(Vector3::Approximately(o->GetTransform().Position(), {5, o->GetTransform().Position().y, 5}));
}

TEST(NavQueries, AnswerOnTheCurrentMesh) {
    Engine e;
    Vector3 hit;
    std::vector<Vector3> corners{{1, 1, 1}};
    EXPECT_FALSE(Nav::SamplePosition({5, 0, 5}, 2.0f, hit));
    EXPECT_FALSE(Nav::CalculatePath({5, 0, 5}, {20, 0, 5}, corners));
    EXPECT_TRUE(corners.empty());

    Engine::Get().Module<NavSystem>().SetMesh(Mesh(navtest::TwoIslands()));
    EXPECT_TRUE(Nav::SamplePosition({5, 1, 5}, 2.0f, hit));
    EXPECT_TRUE(Nav::CalculatePath({2, 0, 2}, {8, 0, 8}, corners));
    EXPECT_FALSE(Nav::CalculatePath({5, 0, 5}, {20, 0, 5}, corners));
    EXPECT_TRUE(corners.empty());
}

// An agent standing still is not written again frame after frame: what lies
// under it keeps its composed pose. One under a parent (whose inverse a write
// goes through) still walks where it is sent, in the world.
TEST(NavAgentComponent, StandingStillLeavesThePoseUnwrittenAndAChildWalksInTheWorld) {
    struct Case {
        bool parented;
        bool turns;  // placed with its facing while it walks, or by its position alone
    };
    for (auto [parented, turns] : {Case{false, true}, Case{false, false}, Case{true, false}}) {
        SCOPED_TRACE(std::string(parented ? "under a parent" : "a root") + (turns ? ", turning" : ""));
        Engine e;
        Object* group = nullptr;
        if (parented) {
            group = Object::Create("Group");
            group->GetTransform().SetPositionAndRotation({1, 0, -1}, Quaternion::Euler(0, 30, 0));
        }
        Object* o = Walker({2, 0, 10}, group);
        Object* child = Object::Create("Hat");
        child->SetParent(o);
        auto* agent = o->AddComponent<NavAgent>();
        agent->SetUpdateRotation(turns);
        ASSERT_TRUE(agent->SetDestination({12, 0, 10}));
        ASSERT_GT(RunUntil(e, [&] { return !agent->PathPending() && agent->RemainingDistance() <= 0.1f; }), 0);
        e.RunFrames(60);
        const Vector3 p = o->GetTransform().Position();
        EXPECT_LE(std::hypot(p.x - 12.0f, p.z - 10.0f), 0.15f);
        const uint64_t settled = child->GetTransform().ChainVersion();
        e.RunFrames(10);
        if (!parented) {
            EXPECT_EQ(child->GetTransform().ChainVersion(), settled) << "not written while it stands";
        }
        EXPECT_EQ(o->GetTransform().Position(), p);
    }
}
