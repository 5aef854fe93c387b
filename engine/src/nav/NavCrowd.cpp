#include "engine/nav/NavCrowd.h"

#include <DetourCommon.h>
#include <DetourCrowd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "engine/log/Log.h"
#include "nav/NavMeshImpl.h"

namespace engine {

namespace {

// Steering slows to a crawl over the last few centimetres; an agent this
// close to the end of its path has arrived.
constexpr float kArrivalTolerance = 0.05f;
// A new destination closer than this to the current one is the same.
constexpr float kSameDestinationSq = 1e-6f;
// How far an agent looks for neighbours, in its radii.
constexpr float kNeighbourRange = 12.0f;
// The library's neighbour grid has cells three of its agent radii wide. Cells
// two thirds of an agent's neighbour range wide take the fewest look-ups in
// a crowd (at the agent radius itself a search visits about 80 cells, at
// this one 16; larger cells hand back more agents beyond the range to sort
// out), and a neighbour's distance, not its cell, decides whether it counts.
constexpr float kGridRadiusScale = kNeighbourRange * 2.0f / 3.0f / 3.0f;
// An agent's velocity round its neighbours is sampled on a ring of
// directions, each pass again finer round the best so far: 24 samples a
// frame instead of the library's 75 (7 directions, 2 rings, 5 passes). The
// sampling was the crowd's dearest work; the agents still step aside for
// each other and chase as before.
constexpr int kAvoidanceDivs = 5;
constexpr int kAvoidanceRings = 1;
constexpr int kAvoidanceDepth = 4;

bool Pending(const dtCrowdAgent& ag) {
    return ag.targetState == DT_CROWDAGENT_TARGET_REQUESTING ||
           ag.targetState == DT_CROWDAGENT_TARGET_WAITING_FOR_QUEUE ||
           ag.targetState == DT_CROWDAGENT_TARGET_WAITING_FOR_PATH;
}

// Standing still with nowhere to go, or braked to a standstill on a path
// it has reached the end of: the library would only work out the same
// corners and pose again.
bool AtRest(const dtCrowdAgent& ag, float appliedSpeed) {
    if (ag.state != DT_CROWDAGENT_STATE_WALKING) return false;
    const bool done = ag.targetState == DT_CROWDAGENT_TARGET_NONE ||
                      (appliedSpeed == 0.0f && ag.targetState == DT_CROWDAGENT_TARGET_VALID && !ag.partial &&
                       ag.corridor.getLastPoly() == ag.targetRef);
    return done && dtVlenSqr(ag.vel) == 0.0f && dtVlenSqr(ag.nvel) == 0.0f && dtVlenSqr(ag.dvel) == 0.0f;
}

// The library's collisions move an agent up to this share of the two radii
// in each of its four passes.
constexpr float kCollisionPushes = 4 * 0.35f;

bool ValidParams(const NavAgentParams& p) {
    auto ok = [](float v) { return std::isfinite(v) && v >= 0.0f && v <= 1e5f; };
    return ok(p.radius) && ok(p.height) && p.height > 0.0f && ok(p.speed) && ok(p.acceleration) &&
           ok(p.stoppingDistance);
}

std::string Format(const Vector3& v) {
    char buf[96];
    std::snprintf(buf, sizeof buf, "(%g, %g, %g)", v.x, v.y, v.z);
    return buf;
}

}  // namespace

struct NavCrowd::Agent {
    bool live = false;
    int index = -1;  // in the library's crowd; changes on warp
    NavAgentParams params;
    Vector3 destination;
    dtPolyRef destinationRef = 0;
    bool hasDestination = false;
    // The point last asked for, before snapping: while it lies snapped
    // within kSameDestinationSq of `destination`.
    Vector3 asked;
    bool hasAsked = false;
    bool stopped = false;
    bool arrived = false;
    float remaining = 0.0f;
    float appliedSpeed = -1.0f;
    // Held at rest through a whole update with nothing about it changing:
    // the next update would give it the same pose, corners and velocity.
    bool settled = false;
    // Left out of the library's update now running.
    bool resting = false;
    // The pose and corners before the update now running, taken when the
    // agent stood at rest then (-1 corners: not taken).
    float lastPos[3] = {};
    float lastCorners[DT_CROWDAGENT_MAX_CORNERS * 3] = {};
    int lastCornerCount = -1;
};

void NavCrowd::CrowdDeleter::operator()(dtCrowd* c) const { dtFreeCrowd(c); }

std::unique_ptr<NavCrowd> NavCrowd::Create(NavMesh& mesh, const NavCrowdSettings& settings) {
    if (settings.maxAgents < 1 || settings.maxAgents > kMaxAgents || !std::isfinite(settings.maxAgentRadius) ||
        settings.maxAgentRadius < 0.0f || !std::isfinite(settings.maxStep) || settings.maxStep <= 0.0f) {
        Log::Error("NavCrowd: bad settings (maxAgents " + std::to_string(settings.maxAgents) + ", maxAgentRadius " +
                   std::to_string(settings.maxAgentRadius) + ", maxStep " + std::to_string(settings.maxStep) + ")");
        return nullptr;
    }
    std::unique_ptr<NavCrowd> crowd(new NavCrowd());
    crowd->mesh_ = &mesh;
    crowd->settings_ = settings;
    crowd->crowd_.reset(MakeLibraryCrowd(mesh, settings, settings.maxAgents));
    if (!crowd->crowd_) return nullptr;
    crowd->agents_.resize(settings.maxAgents);
    return crowd;
}

dtCrowd* NavCrowd::MakeLibraryCrowd(NavMesh& mesh, const NavCrowdSettings& settings, int capacity) {
    const float radius = settings.maxAgentRadius > 0.0f ? settings.maxAgentRadius : mesh.Settings().agentRadius;
    dtCrowd* c = dtAllocCrowd();
    if (!c || !c->init(capacity, std::max(radius, 0.1f) * kGridRadiusScale, mesh.impl_->mesh.get())) {
        Log::Error("NavCrowd: could not make a crowd of " + std::to_string(capacity) + " agents");
        dtFreeCrowd(c);
        return nullptr;
    }
    dtObstacleAvoidanceParams avoidance = *c->getObstacleAvoidanceParams(0);
    avoidance.adaptiveDivs = static_cast<unsigned char>(kAvoidanceDivs);
    avoidance.adaptiveRings = static_cast<unsigned char>(kAvoidanceRings);
    avoidance.adaptiveDepth = static_cast<unsigned char>(kAvoidanceDepth);
    c->setObstacleAvoidanceParams(0, &avoidance);
    return c;
}

// The library's crowd has a fixed size: a larger one takes over every agent
// as it stands, with its corridor, corners, velocities and move request.
bool NavCrowd::Grow() {
    const int capacity = std::min(kMaxAgents, Capacity() * 2);
    if (capacity <= Capacity()) return false;
    std::unique_ptr<dtCrowd, CrowdDeleter> next(MakeLibraryCrowd(*mesh_, settings_, capacity));
    if (!next) return false;
    for (Agent& a : agents_) {
        if (!a.live) continue;
        const dtCrowdAgent& from = *crowd_->getAgent(a.index);
        const int index = next->addAgent(from.npos, &from.params);
        if (index < 0) return false;
        dtCrowdAgent& to = *next->getEditableAgent(index);
        to.corridor.setCorridor(from.corridor.getTarget(), from.corridor.getPath(), from.corridor.getPathCount());
        // An off-mesh hop's animation stays with the old crowd: the agent
        // walks on from where it is.
        to.state = from.state == DT_CROWDAGENT_STATE_OFFMESH ? static_cast<unsigned char>(DT_CROWDAGENT_STATE_WALKING)
                                                             : from.state;
        to.partial = from.partial;
        to.topologyOptTime = from.topologyOptTime;
        to.desiredSpeed = from.desiredSpeed;
        dtVcopy(to.dvel, from.dvel);
        dtVcopy(to.nvel, from.nvel);
        dtVcopy(to.vel, from.vel);
        std::memcpy(to.cornerVerts, from.cornerVerts, sizeof to.cornerVerts);
        std::memcpy(to.cornerFlags, from.cornerFlags, sizeof to.cornerFlags);
        std::memcpy(to.cornerPolys, from.cornerPolys, sizeof to.cornerPolys);
        to.ncorners = from.ncorners;
        to.targetRef = from.targetRef;
        dtVcopy(to.targetPos, from.targetPos);
        to.targetReplan = from.targetReplan;
        to.targetReplanTime = from.targetReplanTime;
        // A search queued in the old crowd is asked for again in the new one.
        to.targetState = from.targetState == DT_CROWDAGENT_TARGET_WAITING_FOR_PATH
                             ? static_cast<unsigned char>(DT_CROWDAGENT_TARGET_REQUESTING)
                             : from.targetState;
        to.targetPathqRef = DT_PATHQ_INVALID;
        a.index = index;
        a.settled = false;
    }
    crowd_ = std::move(next);
    agents_.resize(static_cast<size_t>(capacity));
    return true;
}

NavCrowd::~NavCrowd() = default;

NavCrowd::Agent* NavCrowd::Find(NavAgentId id) {
    if (id < 0 || id >= static_cast<int>(agents_.size()) || !agents_[id].live) return nullptr;
    return &agents_[id];
}

const NavCrowd::Agent* NavCrowd::Find(NavAgentId id) const {
    return const_cast<NavCrowd*>(this)->Find(id);
}

void NavCrowd::ApplyParams(Agent& a) {
    const float speed = (a.stopped || a.arrived) ? 0.0f : a.params.speed;
    dtCrowdAgentParams p;
    std::memset(&p, 0, sizeof p);
    p.radius = a.params.radius;
    p.height = a.params.height;
    p.maxAcceleration = a.params.acceleration;
    // Braking through the speed limit keeps the corridor and the move request
    // intact; a velocity request would drop the target.
    p.maxSpeed = speed;
    p.collisionQueryRange = std::max(a.params.radius, 0.1f) * kNeighbourRange;
    p.pathOptimizationRange = std::max(a.params.radius, 0.1f) * 30.0f;
    p.separationWeight = 2.0f;
    p.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO;
    // Held to speed 0, the library's sampled velocity is zero whatever the
    // neighbours do: sampling it is wasted (idle enemies are held so most of
    // the time). Separation alone still leaves it at rest.
    if (a.params.avoidance) p.updateFlags |= DT_CROWD_SEPARATION;
    if (a.params.avoidance && speed > 0.0f) p.updateFlags |= DT_CROWD_OBSTACLE_AVOIDANCE;
    p.obstacleAvoidanceType = 0;
    p.queryFilterType = 0;
    if (a.index >= 0) crowd_->updateAgentParameters(a.index, &p);
    a.appliedSpeed = speed;
    a.settled = false;
}

NavAgentId NavCrowd::AddAgent(const Vector3& position, const NavAgentParams& params) {
    if (!position.IsFinite() || !ValidParams(params)) {
        Log::Error("NavCrowd: agent at " + Format(position) + " refused: bad position or parameters");
        return kNoNavAgent;
    }
    auto free = [](const Agent& a) { return !a.live; };
    auto slot = std::find_if(agents_.begin(), agents_.end(), free);
    if (slot == agents_.end()) {
        if (!Grow()) {
            Log::Error("NavCrowd: full (" + std::to_string(agents_.size()) + " agents); agent not added");
            return kNoNavAgent;
        }
        slot = std::find_if(agents_.begin(), agents_.end(), free);
    }
    float placed[3] = {position.x, position.y, position.z};
    float distance;
    if (!mesh_->impl_->Nearest(&position.x, kNavSnapExtents, placed, distance))
        Log::Warning("NavCrowd: no navigation mesh near " + Format(position) + "; the agent stands still");
    Agent a;
    a.live = true;
    a.params = params;
    dtCrowdAgentParams p;
    std::memset(&p, 0, sizeof p);
    p.radius = params.radius;
    p.height = params.height;
    a.index = crowd_->addAgent(placed, &p);
    if (a.index < 0) {
        Log::Error("NavCrowd: the library refused an agent at " + Format(position));
        return kNoNavAgent;
    }
    ApplyParams(a);
    *slot = a;
    const auto id = static_cast<NavAgentId>(slot - agents_.begin());
    live_.insert(std::lower_bound(live_.begin(), live_.end(), id), id);
    return id;
}

void NavCrowd::RemoveAgent(NavAgentId id) {
    Agent* a = Find(id);
    if (!a) return;
    crowd_->removeAgent(a->index);
    *a = Agent{};
    live_.erase(std::lower_bound(live_.begin(), live_.end(), id));
}

int NavCrowd::Capacity() const { return static_cast<int>(agents_.size()); }

bool NavCrowd::HasAgent(NavAgentId id) const { return Find(id) != nullptr; }

int NavCrowd::AgentCount() const {
    return static_cast<int>(live_.size());
}

bool NavCrowd::Request(Agent& a) {
    a.arrived = false;
    a.settled = false;
    if (a.appliedSpeed != (a.stopped ? 0.0f : a.params.speed)) ApplyParams(a);
    return crowd_->requestMoveTarget(a.index, a.destinationRef, &a.destination.x);
}

bool NavCrowd::SetDestination(NavAgentId id, const Vector3& destination) {
    Agent* a = Find(id);
    if (!a) return false;
    if (!destination.IsFinite()) {
        Log::Warning("NavCrowd: destination " + Format(destination) + " refused");
        return false;
    }
    // Game code sets the same destination every frame; asking again would
    // keep the path pending forever.
    const dtCrowdAgent* ag = crowd_->getAgent(a->index);
    const bool searching = ag->targetState != DT_CROWDAGENT_TARGET_FAILED && ag->targetState != DT_CROWDAGENT_TARGET_NONE;
    // The very point asked for last time snaps where it did then: no need
    // to look for the nearest polygon again.
    if (a->hasAsked && a->hasDestination && searching && destination.x == a->asked.x &&
        destination.y == a->asked.y && destination.z == a->asked.z)
        return true;
    float snapped[3], distance;
    dtPolyRef ref = mesh_->impl_->Nearest(&destination.x, kNavSnapExtents, snapped, distance);
    if (!ref) return false;
    Vector3 target{snapped[0], snapped[1], snapped[2]};
    a->asked = destination;
    a->hasAsked = true;
    if (a->hasDestination && (target - a->destination).SqrMagnitude() < kSameDestinationSq && searching) return true;
    a->destination = target;
    a->destinationRef = ref;
    a->hasDestination = true;
    return Request(*a);
}

bool NavCrowd::HasDestination(NavAgentId id) const {
    const Agent* a = Find(id);
    return a && a->hasDestination;
}

Vector3 NavCrowd::Destination(NavAgentId id) const {
    const Agent* a = Find(id);
    return a && a->hasDestination ? a->destination : Position(id);
}

void NavCrowd::ResetPath(NavAgentId id) {
    Agent* a = Find(id);
    if (!a) return;
    crowd_->resetMoveTarget(a->index);
    a->settled = false;
    a->hasDestination = false;
    a->arrived = false;
    a->remaining = 0.0f;
    ApplyParams(*a);
}

const NavAgentParams& NavCrowd::Params(NavAgentId id) const {
    static const NavAgentParams kNone{};
    const Agent* a = Find(id);
    return a ? a->params : kNone;
}

void NavCrowd::SetParams(NavAgentId id, const NavAgentParams& params) {
    Agent* a = Find(id);
    if (!a) return;
    if (!ValidParams(params)) {
        Log::Warning("NavCrowd: bad agent parameters ignored (negative or not finite)");
        return;
    }
    a->params = params;
    ApplyParams(*a);
}

void NavCrowd::SetSpeed(NavAgentId id, float speed) {
    NavAgentParams p = Params(id);
    p.speed = speed;
    SetParams(id, p);
}

void NavCrowd::SetAcceleration(NavAgentId id, float acceleration) {
    NavAgentParams p = Params(id);
    p.acceleration = acceleration;
    SetParams(id, p);
}

void NavCrowd::SetStoppingDistance(NavAgentId id, float distance) {
    NavAgentParams p = Params(id);
    p.stoppingDistance = distance;
    SetParams(id, p);
}

void NavCrowd::SetStopped(NavAgentId id, bool stopped) {
    Agent* a = Find(id);
    if (!a || a->stopped == stopped) return;
    a->stopped = stopped;
    ApplyParams(*a);
}

bool NavCrowd::IsStopped(NavAgentId id) const {
    const Agent* a = Find(id);
    return a && a->stopped;
}

bool NavCrowd::Warp(NavAgentId id, const Vector3& position) {
    Agent* a = Find(id);
    if (!a) return false;
    float placed[3], distance;
    if (!position.IsFinite() || !mesh_->impl_->Nearest(&position.x, kNavSnapExtents, placed, distance)) {
        Log::Warning("NavCrowd: warp to " + Format(position) + " refused: no navigation mesh near it");
        return false;
    }
    // The library owns positions: the only teleport is a new agent.
    dtCrowdAgentParams p = crowd_->getAgent(a->index)->params;
    crowd_->removeAgent(a->index);
    a->index = crowd_->addAgent(placed, &p);
    a->remaining = 0.0f;
    a->arrived = false;
    ApplyParams(*a);
    if (a->hasDestination) Request(*a);
    return true;
}

Vector3 NavCrowd::Position(NavAgentId id) const {
    const Agent* a = Find(id);
    if (!a) return {};
    const float* p = crowd_->getAgent(a->index)->npos;
    return {p[0], p[1], p[2]};
}

Vector3 NavCrowd::Velocity(NavAgentId id) const {
    const Agent* a = Find(id);
    if (!a) return {};
    const float* v = crowd_->getAgent(a->index)->vel;
    return {v[0], v[1], v[2]};
}

bool NavCrowd::PathPending(NavAgentId id) const {
    const Agent* a = Find(id);
    return a && a->hasDestination && Pending(*crowd_->getAgent(a->index));
}

float NavCrowd::RemainingDistance(NavAgentId id) const {
    const Agent* a = Find(id);
    if (!a || !a->hasDestination) return 0.0f;
    if (Pending(*crowd_->getAgent(a->index))) return std::numeric_limits<float>::infinity();
    return a->remaining;
}

bool NavCrowd::HasPath(NavAgentId id) const {
    const Agent* a = Find(id);
    return a && a->hasDestination && crowd_->getAgent(a->index)->targetState == DT_CROWDAGENT_TARGET_VALID;
}

bool NavCrowd::IsOnMesh(NavAgentId id) const {
    const Agent* a = Find(id);
    return a && crowd_->getAgent(a->index)->state != DT_CROWDAGENT_STATE_INVALID;
}

// An agent held at rest costs the library as much as a walking one: its
// corners, a visibility ray, a move along the mesh and a neighbour search,
// every frame, for the same pose (most enemies stand idle most of the time).
// One that stayed the same through a whole update is left out of the next
// while no other agent could reach it: it stays in the neighbour grid, so
// the others still steer round it, and the first agent that comes near
// enough to push it brings it back.
void NavCrowd::RestSettled(float step) {
    resting_.clear();
    moving_.clear();
    float largest = 0.0f;
    for (NavAgentId id : live_) {
        Agent& a = agents_[id];
        const dtCrowdAgent& ag = *crowd_->getAgent(a.index);
        // An off-mesh hop jumps further than any reach worked out below.
        if (ag.state == DT_CROWDAGENT_STATE_OFFMESH) {
            resting_.clear();
            return;
        }
        largest = std::max(largest, ag.params.radius);
        (a.settled && AtRest(ag, a.appliedSpeed) ? resting_ : moving_).push_back(id);
    }
    auto out = std::remove_if(resting_.begin(), resting_.end(), [&](NavAgentId id) {
        const dtCrowdAgent& ag = *crowd_->getAgent(agents_[id].index);
        for (NavAgentId other : moving_) {
            const dtCrowdAgent& m = *crowd_->getAgent(agents_[other].index);
            const float speed = std::max(m.params.maxSpeed, dtVlen(m.vel));
            float reach = ag.params.radius + m.params.radius + speed * step +
                          kCollisionPushes * (m.params.radius + largest) + 0.01f;
            // Free to move (not held), it steps aside for whatever comes
            // within its neighbour range.
            if (ag.params.updateFlags & DT_CROWD_OBSTACLE_AVOIDANCE)
                reach = std::max(reach, ag.params.collisionQueryRange + 0.01f);
            if (dtVdist2DSqr(ag.npos, m.npos) <= reach * reach) return true;
        }
        return false;
    });
    resting_.erase(out, resting_.end());
    for (NavAgentId id : resting_) {
        agents_[id].resting = true;
        // Not walking, the library passes it over but for the grid.
        crowd_->getEditableAgent(agents_[id].index)->state = DT_CROWDAGENT_STATE_INVALID;
    }
}

void NavCrowd::Update(float dt) {
    if (!(dt > 0.0f)) return;
    const float step = std::min(dt, settings_.maxStep);
    RestSettled(step);
    for (NavAgentId id : live_) {
        Agent& a = agents_[id];
        if (a.resting) continue;
        const dtCrowdAgent& ag = *crowd_->getAgent(a.index);
        // A walker cannot come through this update unchanged: it settles
        // the update after it stopped, not on the one it stops in.
        a.lastCornerCount = -1;
        if (!AtRest(ag, a.appliedSpeed)) continue;
        dtVcopy(a.lastPos, ag.npos);
        std::memcpy(a.lastCorners, ag.cornerVerts, sizeof a.lastCorners);
        a.lastCornerCount = ag.ncorners;
    }
    crowd_->update(step, nullptr);
    for (NavAgentId id : resting_)
        crowd_->getEditableAgent(agents_[id].index)->state = DT_CROWDAGENT_STATE_WALKING;
    for (NavAgentId id : live_) {
        Agent& a = agents_[id];
        const dtCrowdAgent& ag = *crowd_->getAgent(a.index);
        if (!a.resting)
            a.settled = AtRest(ag, a.appliedSpeed) && std::memcmp(a.lastPos, ag.npos, sizeof a.lastPos) == 0 &&
                        a.lastCornerCount == ag.ncorners &&
                        std::memcmp(a.lastCorners, ag.cornerVerts, sizeof(float) * 3 * ag.ncorners) == 0;
        a.resting = false;
        if (!a.hasDestination) continue;
        if (ag.targetState != DT_CROWDAGENT_TARGET_VALID) {
            a.remaining = 0.0f;
            continue;
        }
        // The corridor's corners reach only a few turns ahead; past the last
        // one, the rest of the way is counted as a straight line.
        float d = 0.0f;
        const float* prev = ag.npos;
        for (int i = 0; i < ag.ncorners; ++i) {
            d += dtVdist(prev, &ag.cornerVerts[i * 3]);
            prev = &ag.cornerVerts[i * 3];
        }
        if (ag.ncorners == 0 || !(ag.cornerFlags[ag.ncorners - 1] & DT_STRAIGHTPATH_END))
            d += dtVdist(prev, ag.corridor.getTarget());
        a.remaining = d <= kArrivalTolerance ? 0.0f : d;
        const bool arrived = a.remaining <= a.params.stoppingDistance;
        if (arrived != a.arrived) {
            a.arrived = arrived;
            ApplyParams(a);
        }
    }
}

}  // namespace engine
