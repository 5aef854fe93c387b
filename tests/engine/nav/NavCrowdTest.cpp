/*
 * Walks agents over small generated levels in steps of a sixtieth of a second and checks how they
 * arrive, stop, warp, grow in number and give way to each other. Each test builds its own mesh and
 * crowd through CrowdFixture, adds agents, keeps the ids it gets back and steps the crowd by hand.
 * Paths are found during Update, so a new destination reads as pending and infinitely far until
 * the next step. The log is shared state: it is cleared just before the calls whose messages are
 * checked.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <vector>

#include "engine/log/Log.h"
#include "engine/nav/NavCrowd.h"
#include "engine/nav/NavMesh.h"
#include "engine/nav/NavTestGeometry.h"

using engine::Log;
using engine::NavAgentId;
using engine::NavAgentParams;
using engine::NavCrowd;
using engine::NavMesh;
using engine::Vector3;

namespace {

// At this step Run(120) is two seconds of simulated time, and the 1200 frames RunUntil allows by
// default are twenty. The tests read no clock.
constexpr float kFrame = 1.0f / 60.0f;

// Owns a mesh and the crowd created on it. Members are destroyed in reverse order, so the crowd
// goes before its mesh; keep them declared this way round.
struct CrowdFixture {
    std::unique_ptr<NavMesh> mesh;
    std::unique_ptr<NavCrowd> crowd;
    explicit CrowdFixture(const navtest::Geometry& g, engine::NavCrowdSettings s = {}) {
        mesh = NavMesh::Build(g.vertices, g.triangles);
        // Without a mesh the crowd stays null as well, so a test that asserts crowd has covered
        // both failures.
        if (mesh) crowd = NavCrowd::Create(*mesh, s);
    }
    // Frames run until `done` holds, or -1 after maxFrames.
    int RunUntil(const std::function<bool()>& done, int maxFrames = 1200) {
        // The condition is tested before each step, so one that already holds gives 0 and no time
        // passes. Several tests also use it as a hook that runs once per frame, to repeat a call
        // or take a measurement.
        for (int i = 0; i < maxFrames; ++i) {
            if (done()) return i;
            crowd->Update(kFrame);
        }
        // The last step has not been judged yet, hence one more test: a condition that comes true
        // on step 1200 gives 1200, not -1.
        return done() ? maxFrames : -1;
    }
    void Run(int frames) {
        for (int i = 0; i < frames; ++i) crowd->Update(kFrame);
    }
};

// Distance on the ground plane. Height is left out, so an agent resting slightly above or below
// its goal still counts as there.
float Flat(const Vector3& a, const Vector3& b) { return std::hypot(a.x - b.x, a.z - b.z); }

}  // namespace

TEST(NavCrowd, ArrivesWithinItsStoppingDistance) {
    // Zero asks the agent to reach the goal itself, 1.5 to halt short of it.
    for (float stopping : {0.0f, 1.5f}) {
        SCOPED_TRACE(testing::Message() << "stopping distance " << stopping);
        CrowdFixture f(navtest::FloorWithPit());
        ASSERT_TRUE(f.crowd);
        NavAgentParams p;
        p.stoppingDistance = stopping;
        NavAgentId id = f.crowd->AddAgent({4, 0, 4}, p);
        ASSERT_NE(id, engine::kNoNavAgent);
        const Vector3 goal{16, 0, 4};
        ASSERT_TRUE(f.crowd->SetDestination(id, goal));
        int frames = f.RunUntil([&] {
            return !f.crowd->PathPending(id) && f.crowd->RemainingDistance(id) <= f.crowd->Params(id).stoppingDistance;
        });
        // A result of -1, never arrived, fails here too, as does an arrival within the first
        // second, which would mean a path straight across the pit.
        ASSERT_GT(frames, 60) << "it went round the pit, which takes seconds";
        // It stays arrived: braked, not drifting off or past the goal.
        f.Run(120);
        // With a stopping distance of 1.5 the agent must end between 0.6 and 1.6 from the goal: it
        // may overrun the stopping line a little but not walk on to the goal. With 0 the lower
        // bound is -0.9 and only the upper one, 0.1, counts.
        EXPECT_LE(f.crowd->RemainingDistance(id), stopping);
        EXPECT_LT(f.crowd->Velocity(id).Magnitude(), 0.05f);
        EXPECT_LE(Flat(f.crowd->Position(id), goal), stopping + 0.1f);
        EXPECT_GE(Flat(f.crowd->Position(id), goal), stopping - 0.9f);
    }
}

TEST(NavCrowd, PathIsPendingUntilTheNextUpdate) {
    CrowdFixture f(navtest::OpenFloor());
    ASSERT_TRUE(f.crowd);
    NavAgentId id = f.crowd->AddAgent({2, 0, 2});
    EXPECT_FALSE(f.crowd->PathPending(id));
    // An agent that was never sent anywhere also reports 0, so a distance of 0 alone does not
    // prove that a walk was finished.
    EXPECT_EQ(f.crowd->RemainingDistance(id), 0.0f);
    ASSERT_TRUE(f.crowd->SetDestination(id, {18, 0, 2}));
    EXPECT_TRUE(f.crowd->PathPending(id));
    // Infinity keeps a test such as remaining <= stopping distance from passing while the path is
    // still unknown.
    EXPECT_TRUE(std::isinf(f.crowd->RemainingDistance(id)));
    f.crowd->Update(kFrame);
    EXPECT_FALSE(f.crowd->PathPending(id));
    EXPECT_TRUE(f.crowd->HasPath(id));
    // The floor is open, so the path is the straight line from x 2 to x 18.
    EXPECT_NEAR(f.crowd->RemainingDistance(id), 16.0f, 0.2f);

    // No mesh near the point: refused, the old destination stays.
    EXPECT_FALSE(f.crowd->SetDestination(id, {2, 0, 60}));
    EXPECT_FALSE(f.crowd->SetDestination(id, {NAN, 0, 2}));
    EXPECT_TRUE(Vector3::Approximately(f.crowd->Destination(id), {18, 0, 2}, 0.3f));
}

TEST(NavCrowd, SameDestinationEveryFrameStillArrives) {
    CrowdFixture f(navtest::OpenFloor());
    ASSERT_TRUE(f.crowd);
    NavAgentId id = f.crowd->AddAgent({2, 0, 2});
    // The destination is set again before every step and PathPending is read straight after. If a
    // repeated, unchanged destination started a new search, the path would be pending at each
    // check and the condition could never hold.
    int frames = f.RunUntil([&] {
        f.crowd->SetDestination(id, {15, 0, 12});
        return !f.crowd->PathPending(id) && f.crowd->RemainingDistance(id) <= 0.0f;
    });
    EXPECT_GT(frames, 0);
}

TEST(NavCrowd, StopKeepsThePathAndResumeContinuesIt) {
    CrowdFixture f(navtest::FloorWithPit());
    ASSERT_TRUE(f.crowd);
    NavAgentId id = f.crowd->AddAgent({4, 0, 4});
    ASSERT_TRUE(f.crowd->SetDestination(id, {16, 0, 4}));
    f.Run(60);
    const float before = f.crowd->RemainingDistance(id);
    // The agent must still be well short of its goal, or stopping it would prove nothing about
    // keeping a path.
    ASSERT_GT(before, 5.0f);

    f.crowd->SetStopped(id, true);
    // Two seconds to brake, then the position is noted and has to hold for another second. Noting
    // it right after SetStopped would count the braking distance as drift.
    f.Run(120);
    const Vector3 held = f.crowd->Position(id);
    f.Run(60);
    EXPECT_TRUE(f.crowd->IsStopped(id));
    EXPECT_LT(f.crowd->Velocity(id).Magnitude(), 1e-3f);
    EXPECT_LT(Flat(f.crowd->Position(id), held), 1e-3f);
    EXPECT_TRUE(f.crowd->HasPath(id));
    EXPECT_FALSE(f.crowd->PathPending(id));
    // The path left may shrink by the braking distance, at most 2, but must not drop to 0 as if
    // the agent had arrived.
    EXPECT_GT(f.crowd->RemainingDistance(id), before - 2.0f);

    f.crowd->SetStopped(id, false);
    EXPECT_FALSE(f.crowd->PathPending(id)) << "resuming needs no new path";
    f.crowd->Update(kFrame);
    // One step is enough for it to gain speed again, since the path it kept is used at once.
    EXPECT_GT(f.crowd->Velocity(id).Magnitude(), 0.0f);
    EXPECT_GT(f.RunUntil([&] { return f.crowd->RemainingDistance(id) <= 0.0f; }), 0);
}

TEST(NavCrowd, WarpMovesTheAgentAndKeepsItsDestination) {
    CrowdFixture f(navtest::TwoIslands());
    ASSERT_TRUE(f.crowd);
    NavAgentId id = f.crowd->AddAgent({2, 0, 2});
    ASSERT_TRUE(f.crowd->SetDestination(id, {8, 0, 8}));
    f.Run(10);

    // The target lies 0.3 above the floor and is still accepted. The path has to be found again
    // from the new place, which is why it reads as pending while the destination stays.
    ASSERT_TRUE(f.crowd->Warp(id, {5, 0.3f, 2}));
    EXPECT_LT(Flat(f.crowd->Position(id), {5, 0, 2}), 1e-3f);
    EXPECT_TRUE(f.crowd->PathPending(id));
    EXPECT_TRUE(f.crowd->IsOnMesh(id));
    EXPECT_GT(f.RunUntil([&] { return f.crowd->RemainingDistance(id) <= 0.0f; }), 0);
    EXPECT_LT(Flat(f.crowd->Position(id), {8, 0, 8}), 0.1f);

    // Onto the other island: the old goal cannot be reached from there, and
    // it is the id that stays the same, not the library's slot.
    ASSERT_TRUE(f.crowd->Warp(id, {20, 0, 5}));
    EXPECT_LT(Flat(f.crowd->Position(id), {20, 0, 5}), 1e-3f);
    f.Run(120);
    // An x above 15 is still the second island: two seconds with an unreachable goal must not
    // carry the agent back over the gap.
    EXPECT_GT(f.crowd->Position(id).x, 15.0f);

    Log::ClearLines();
    // A refused warp returns false, leaves a log line and does not move the agent.
    EXPECT_FALSE(f.crowd->Warp(id, {12.5f, 0, 50}));
    EXPECT_TRUE(Log::Contains("warp"));
    EXPECT_GT(f.crowd->Position(id).x, 15.0f);
}

TEST(NavCrowd, HugeStepIsClamped) {
    CrowdFixture f(navtest::OpenFloor());
    ASSERT_TRUE(f.crowd);
    NavAgentParams p;
    // At 1000 the agent gains up to 16.7 units per second in a single frame, so the length of the
    // step limits how far it gets, not its acceleration.
    p.acceleration = 1000.0f;
    NavAgentId id = f.crowd->AddAgent({2, 0, 10}, p);
    ASSERT_TRUE(f.crowd->SetDestination(id, {18, 0, 10}));
    f.crowd->Update(kFrame);
    const Vector3 before = f.crowd->Position(id);
    f.crowd->Update(30.0f);
    // A step of 30 seconds may carry it no farther than a tenth of a second at full speed would.
    EXPECT_LE(Flat(f.crowd->Position(id), before), p.speed * 0.1f + 1e-3f);
    // Neither a NaN nor a negative step may leak into the position, where a NaN would spread
    // through every later sum.
    f.crowd->Update(NAN);
    f.crowd->Update(-1.0f);
    EXPECT_TRUE(f.crowd->Position(id).IsFinite());
}

// A full crowd doubles its room; the agents walking in it keep their place,
// velocity and path, and all of them arrive.
TEST(NavCrowd, GrowsPastItsFirstSizeWithoutLosingAWalker) {
    engine::NavCrowdSettings s;
    s.maxAgents = 2;
    CrowdFixture f(navtest::OpenFloor(), s);
    ASSERT_TRUE(f.crowd);
    NavAgentId a = f.crowd->AddAgent({2, 0, 2});
    NavAgentId b = f.crowd->AddAgent({2, 0, 6});
    ASSERT_TRUE(f.crowd->SetDestination(a, {16, 0, 2}));
    ASSERT_TRUE(f.crowd->SetDestination(b, {16, 0, 6}));
    f.Run(20);
    // No Update runs between this note and the comparisons below, so position and velocity must
    // match exactly, without a tolerance.
    const Vector3 at = f.crowd->Position(a), going = f.crowd->Velocity(a);
    ASSERT_GT(going.Magnitude(), 0.5f);
    Log::ClearLines();
    std::vector<NavAgentId> late;
    // Five more agents make seven. Room for 2 doubles to 4 at the third agent and to 8 at the
    // fifth, so the crowd is moved twice while a and b are under way.
    for (int i = 0; i < 5; ++i) late.push_back(f.crowd->AddAgent({4.0f + 2 * i, 0, 12}));
    for (NavAgentId id : late) EXPECT_NE(id, engine::kNoNavAgent);
    EXPECT_FALSE(Log::Contains("full"));
    EXPECT_EQ(f.crowd->Capacity(), 8);
    EXPECT_EQ(f.crowd->AgentCount(), 7);
    EXPECT_EQ(f.crowd->Position(a), at);
    EXPECT_EQ(f.crowd->Velocity(a), going);
    EXPECT_TRUE(f.crowd->HasPath(a)) << "no new path search";
    EXPECT_FALSE(f.crowd->PathPending(b));
    ASSERT_TRUE(f.crowd->SetDestination(late[0], {4, 0, 16}));
    f.Run(600);
    // Within the reach of the separation between neighbours.
    EXPECT_LT(Flat(f.crowd->Position(a), {16, 0, 2}), 0.5f);
    EXPECT_LT(Flat(f.crowd->Position(b), {16, 0, 6}), 0.5f);
    EXPECT_LT(Flat(f.crowd->Position(late[0]), {4, 0, 16}), 0.5f);
}

TEST(NavCrowd, RefusesAgentsPastTheLargestCrowdAndBadNumbers) {
    engine::NavCrowdSettings s;
    // Starting at the largest size leaves no room to double, so the next agent has to be refused.
    s.maxAgents = NavCrowd::kMaxAgents;
    CrowdFixture f(navtest::OpenFloor(), s);
    ASSERT_TRUE(f.crowd);
    NavAgentId a = f.crowd->AddAgent({2, 0, 2});
    // Counts from 1 because a already holds one place.
    for (int i = 1; i < NavCrowd::kMaxAgents; ++i) f.crowd->AddAgent({4, 0, 2});
    EXPECT_EQ(f.crowd->AgentCount(), NavCrowd::kMaxAgents);
    Log::ClearLines();
    EXPECT_EQ(f.crowd->AddAgent({6, 0, 2}), engine::kNoNavAgent);
    EXPECT_TRUE(Log::Contains("full"));
    // Frees one place, so the refusal of the NaN speed below is due to the number and not to a
    // full crowd. The valid agent after it shows that the place was still free.
    f.crowd->RemoveAgent(a);
    EXPECT_FALSE(f.crowd->HasAgent(a));
    NavAgentParams bad;
    bad.speed = NAN;
    EXPECT_EQ(f.crowd->AddAgent({6, 0, 2}, bad), engine::kNoNavAgent);
    NavAgentId b = f.crowd->AddAgent({6, 0, 2});
    EXPECT_NE(b, engine::kNoNavAgent);
    // Makes room again for the agent placed off the mesh.
    f.crowd->RemoveAgent(b);

    // Off the mesh: kept, but not on it, and it does not move.
    Log::ClearLines();
    NavAgentId lost = f.crowd->AddAgent({50, 0, 50});
    ASSERT_NE(lost, engine::kNoNavAgent);
    EXPECT_TRUE(Log::Contains("no navigation mesh near"));
    EXPECT_FALSE(f.crowd->IsOnMesh(lost));
    f.crowd->SetDestination(lost, {10, 0, 10});
    f.Run(30);
    // Exact equality: the agent keeps the position it was given, neither snapped to the mesh nor
    // nudged by thirty steps.
    EXPECT_EQ(f.crowd->Position(lost), Vector3(50, 0, 50));
}

TEST(NavCrowd, SameRunGivesTheSamePositions) {
    auto run = [] {
        CrowdFixture f(navtest::FloorWithPit());
        std::vector<NavAgentId> ids;
        // Starts run from x 2 upwards and goals from x 18 downwards, so the six share the way
        // round the pit and their order along x is reversed at the end.
        for (int i = 0; i < 6; ++i) {
            ids.push_back(f.crowd->AddAgent({2.0f + i * 0.9f, 0, 2}));
            f.crowd->SetDestination(ids.back(), {18.0f - i * 0.9f, 0, 3});
        }
        uint64_t hash = 1469598103934665603ull;
        for (int frame = 0; frame < 600; ++frame) {
            f.crowd->Update(kFrame);
            for (NavAgentId id : ids) {
                Vector3 p = f.crowd->Position(id);
                uint32_t bits[3];
                // The raw bits are hashed, not rounded values, so a difference in the last bit
                // counts. Every agent is folded in on every frame, which catches runs that part on
                // the way and meet again at the goal.
                std::memcpy(bits, &p, sizeof bits);
                for (uint32_t b : bits) hash = (hash ^ b) * 1099511628211ull;
            }
        }
        return hash;
    };
    EXPECT_EQ(run(), run());
}

// Two walkers head-on along one line: with avoidance they step aside and
// pass; without it they shove each other to a standstill. A walker that was
// held first must steer round the other as well once released.
TEST(NavCrowd, WalkersStepAsideForEachOtherOnlyWithAvoidance) {
    struct Case {
        const char* name;
        bool heldFirst, avoidance;
    };
    for (const Case& c : {Case{"never held", false, true}, Case{"held, then released", true, true},
                          Case{"avoidance off", false, false}}) {
        SCOPED_TRACE(c.name);
        CrowdFixture f(navtest::OpenFloor());
        ASSERT_TRUE(f.crowd);
        NavAgentParams p;
        p.avoidance = c.avoidance;
        const Vector3 west{2, 0, 10}, east{18, 0, 10};
        NavAgentId a = f.crowd->AddAgent(west, p), b = f.crowd->AddAgent(east, p);
        // Half a second at rest before any destination is set, so a starts its walk from the
        // released state.
        if (c.heldFirst) {
            f.crowd->SetStopped(a, true);
            f.Run(30);
            f.crowd->SetStopped(a, false);
        }
        ASSERT_TRUE(f.crowd->SetDestination(a, east));
        ASSERT_TRUE(f.crowd->SetDestination(b, west));
        float closest = 1e9f;
        int frames = f.RunUntil([&] {
            // Measured once per frame, as the end positions would not show how near the two came
            // while passing.
            closest = std::min(closest, Flat(f.crowd->Position(a), f.crowd->Position(b)));
            return f.crowd->RemainingDistance(a) <= 0.0f && f.crowd->RemainingDistance(b) <= 0.0f &&
                   !f.crowd->PathPending(a) && !f.crowd->PathPending(b);
        }, 600);
        // Both have to arrive within ten seconds and their centres must stay more than 0.9 apart.
        // Without avoidance at least one of these has to fail, which shows that the setting makes
        // the difference.
        const bool passedCleanly = frames > 0 && closest > 0.9f;
        EXPECT_EQ(passedCleanly, c.avoidance) << "frames " << frames << ", closest " << closest;
    }
}

// An agent standing still long enough (held, or free with nowhere to go) is
// passed over by the library's update until another comes near: a walker
// without avoidance that runs into it must still move it aside, and one with
// avoidance steer round it, however long it stood; once sent off it walks as
// any other.
TEST(NavCrowd, AnAgentLongAtRestIsStillPushedAndSteeredRound) {
    for (bool held : {true, false})
    for (bool avoidance : {false, true}) {
        SCOPED_TRACE(testing::Message() << (held ? "held" : "free") << (avoidance ? ", walker steers" : ", walker shoves"));
        CrowdFixture f(navtest::OpenFloor());
        ASSERT_TRUE(f.crowd);
        const Vector3 spot{10, 0, 10};
        NavAgentId idle = f.crowd->AddAgent(spot);
        f.crowd->SetStopped(idle, held);
        NavAgentParams p;
        p.avoidance = avoidance;
        NavAgentId walker = f.crowd->AddAgent({2, 0, 10}, p);
        // The walker is held back as well, so that the other agent has two quiet seconds to come
        // to rest.
        f.crowd->SetStopped(walker, true);
        f.Run(120);
        const Vector3 held = f.crowd->Position(idle);
        ASSERT_LT(Flat(held, spot), 0.05f);

        f.crowd->SetStopped(walker, false);
        ASSERT_TRUE(f.crowd->SetDestination(walker, {18, 0, 10}));
        float shoved = 0.0f, closest = 1e9f;
        // The condition never holds on purpose: all 600 frames run, each one is measured, and the
        // -1 that comes back is ignored.
        f.RunUntil([&] {
            shoved = std::max(shoved, Flat(f.crowd->Position(idle), held));
            closest = std::min(closest, Flat(f.crowd->Position(idle), f.crowd->Position(walker)));
            return false;
        }, 600);
        if (avoidance) {
            EXPECT_GT(closest, 0.9f) << "the walker went round";
        } else {
            EXPECT_GT(shoved, 0.2f) << "the idle agent gave way";
            EXPECT_GT(closest, 0.3f) << "neither walked through the other";
        }
        EXPECT_LT(Flat(f.crowd->Position(walker), {18, 0, 10}), 1.0f);

        // Released, it walks off from wherever it was left.
        f.crowd->SetStopped(idle, false);
        ASSERT_TRUE(f.crowd->SetDestination(idle, {10, 0, 2}));
        EXPECT_GT(f.RunUntil([&] { return !f.crowd->PathPending(idle) && f.crowd->RemainingDistance(idle) <= 0.0f; }),
                  0);
        EXPECT_LT(Flat(f.crowd->Position(idle), {10, 0, 2}), 0.2f);
    }
}
