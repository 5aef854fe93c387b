#pragma once
// Agents walking a NavMesh together, steering around each other.
//
// The crowd owns its agents' positions: a teleport is Warp, never a write.
// Path requests are queued and answered during a later Update, so an agent's
// path is pending from SetDestination until then. The mesh must outlive the
// crowd.
#include <limits>
#include <memory>
#include <vector>

#include "engine/math/Vector3.h"

class dtCrowd;

namespace engine {

class NavMesh;

struct NavCrowdSettings {
    // The room made at first; a full crowd doubles it (up to kMaxAgents),
    // keeping every agent's place, path and velocity. The library walks
    // every slot of its room several times an update, taken or not, and a
    // scene has a dozen or two agents.
    int maxAgents = 32;
    // The radius of the largest agent; 0 takes the mesh's agent radius. The
    // crowd's neighbour grid is sized from it.
    float maxAgentRadius = 0.0f;
    // The longest step handed to the library in one Update: larger steps
    // scatter agents through walls and each other.
    float maxStep = 0.1f;
};

struct NavAgentParams {
    float radius = 0.5f;
    float height = 2.0f;
    float speed = 3.5f;
    float acceleration = 8.0f;
    // The agent stops once its remaining distance is at most this.
    float stoppingDistance = 0.0f;
    bool avoidance = true;
};

using NavAgentId = int;
inline constexpr NavAgentId kNoNavAgent = -1;

class NavCrowd {
public:
    static constexpr int kMaxAgents = 10000;

    // Null (logged) when the library cannot make a crowd of that size.
    static std::unique_ptr<NavCrowd> Create(NavMesh& mesh, const NavCrowdSettings& settings = {});
    ~NavCrowd();
    NavCrowd(const NavCrowd&) = delete;
    NavCrowd& operator=(const NavCrowd&) = delete;

    // Placed on the mesh point nearest `position`; an agent with no mesh near
    // it is kept but stands still (IsOnMesh false) until warped. kNoNavAgent
    // (logged) when the crowd cannot grow past kMaxAgents or the numbers are
    // bad.
    NavAgentId AddAgent(const Vector3& position, const NavAgentParams& params = {});
    void RemoveAgent(NavAgentId id);
    bool HasAgent(NavAgentId id) const;
    int AgentCount() const;
    int Capacity() const;

    // False when no mesh lies near the point. The same destination again
    // keeps the current path (no new request, nothing pending).
    bool SetDestination(NavAgentId id, const Vector3& destination);
    bool HasDestination(NavAgentId id) const;
    Vector3 Destination(NavAgentId id) const;
    // Forgets the destination; the agent slows to a halt.
    void ResetPath(NavAgentId id);

    const NavAgentParams& Params(NavAgentId id) const;
    void SetParams(NavAgentId id, const NavAgentParams& params);
    void SetSpeed(NavAgentId id, float speed);
    void SetAcceleration(NavAgentId id, float acceleration);
    void SetStoppingDistance(NavAgentId id, float distance);

    // A stopped agent brakes and keeps its path; released, it goes on along
    // the same path.
    void SetStopped(NavAgentId id, bool stopped);
    bool IsStopped(NavAgentId id) const;

    // Moves the agent to the mesh point nearest `position`, keeping its
    // destination (the path is asked for again). False when no mesh is near.
    bool Warp(NavAgentId id, const Vector3& position);

    Vector3 Position(NavAgentId id) const;
    Vector3 Velocity(NavAgentId id) const;
    bool PathPending(NavAgentId id) const;
    // Along the path's corners to its end; 0 without a destination, infinity
    // while the path is pending.
    float RemainingDistance(NavAgentId id) const;
    bool HasPath(NavAgentId id) const;
    bool IsOnMesh(NavAgentId id) const;

    // Advances every agent by dt, clamped to the settings' maxStep. A step
    // of zero or less does nothing.
    void Update(float dt);

private:
    struct Agent;
    NavCrowd() = default;
    Agent* Find(NavAgentId id);
    const Agent* Find(NavAgentId id) const;
    void ApplyParams(Agent& a);
    bool Request(Agent& a);
    bool Grow();
    void RestSettled(float step);
    static dtCrowd* MakeLibraryCrowd(NavMesh& mesh, const NavCrowdSettings& settings, int capacity);

    NavMesh* mesh_ = nullptr;
    NavCrowdSettings settings_;
    struct CrowdDeleter {
        void operator()(dtCrowd* c) const;
    };
    std::unique_ptr<dtCrowd, CrowdDeleter> crowd_;
    std::vector<Agent> agents_;
    // The ids in use, in order: the crowd has room for many more agents than
    // a scene has.
    std::vector<NavAgentId> live_;
    // Scratch for RestSettled, kept to spare the allocations.
    std::vector<NavAgentId> resting_;
    std::vector<NavAgentId> moving_;
};

}  // namespace engine
