/*
 * Presents one agent of a navigation crowd as a component of a game object. Enabling registers it
 * with NavSystem; disabling or destroying it unregisters it. Calls reach the crowd through
 * Crowd(), which is null while the agent has no system or no id, so setters also keep values in
 * the component and queries have a fallback answer.
 */
#include "engine/nav/NavAgent.h"

#include <cmath>
#include <limits>

#include "engine/core/Engine.h"
#include "engine/core/Object.h"
#include "engine/core/Registry.h"
#include "engine/log/Log.h"
#include "engine/nav/NavSystem.h"

namespace engine {

BW_REGISTER_COMPONENT(NavAgent);

// OnEnable handed the system a raw pointer to this component, which must not outlive it.
NavAgent::~NavAgent() {
    if (system_) system_->Unregister(this);
}

void NavAgent::OnEnable() {
    if (Engine::Exists()) Engine::Get().Module<NavSystem>().Register(this);
}

void NavAgent::OnDisable() {
    if (system_) system_->Unregister(this);
}

void NavAgent::Fields(FieldVisitor& v) {
    v.Field("speed", speed, {0, 1000});
    v.Field("acceleration", acceleration, {0, 10000});
    v.Field("angularSpeed", angularSpeed, {0, 100000});
    v.Field("stoppingDistance", stoppingDistance, {0, 1000});
    v.Field("radius", radius, {0, 100});
    // The range starts above zero because NavCrowd refuses an agent whose height is 0.
    v.Field("height", height, {0.01, 100});
    v.Field("updateRotation", updateRotation);
    v.Field("obstacleAvoidance", obstacleAvoidance);
}

// Copies just the settings the crowd takes; angularSpeed and updateRotation are not among them.
NavAgentParams NavAgent::Params() const {
    NavAgentParams p;
    p.speed = speed;
    p.acceleration = acceleration;
    p.stoppingDistance = stoppingDistance;
    p.radius = radius;
    p.height = height;
    p.avoidance = obstacleAvoidance;
    return p;
}

NavCrowd* NavAgent::Crowd() const {
    if (!system_ || id_ == kNoNavAgent) return nullptr;
    return system_->Crowd();
}

bool NavAgent::SetDestination(const Vector3& destination) {
    NavCrowd* crowd = Crowd();
    if (!crowd || !crowd->IsOnMesh(id_)) {
        // Warns once per component, as game code may set a destination every frame.
        if (!warnedOffMesh_) {
            Log::Warning("NavAgent on '" + (GetObject() ? GetObject()->Name() : std::string("?")) +
                         "': destination set while the agent is not on a navigation mesh");
            warnedOffMesh_ = true;
        }
        return false;
    }
    // A refused destination leaves the previous one in force, here and in the crowd.
    if (!crowd->SetDestination(id_, destination)) return false;
    // Keeps the point as snapped to the mesh, not the one asked for, so Destination() may differ
    // slightly from the argument.
    destination_ = crowd->Destination(id_);
    hasDestination_ = true;
    return true;
}

Vector3 NavAgent::Destination() const {
    if (hasDestination_) return destination_;
    return GetObject() ? GetObject()->GetTransform().Position() : Vector3{};
}

void NavAgent::ResetPath() {
    hasDestination_ = false;
    if (NavCrowd* crowd = Crowd()) crowd->ResetPath(id_);
}

void NavAgent::SetSpeed(float value) {
    // The finite test is needed besides the sign test: NaN < 0 is false and would slip through.
    if (!std::isfinite(value) || value < 0.0f) {
        Log::Warning("NavAgent: speed " + std::to_string(value) + " ignored");
        return;
    }
    speed = value;
    if (NavCrowd* crowd = Crowd()) crowd->SetSpeed(id_, value);
}

void NavAgent::SetAcceleration(float value) {
    if (!std::isfinite(value) || value < 0.0f) {
        Log::Warning("NavAgent: acceleration " + std::to_string(value) + " ignored");
        return;
    }
    acceleration = value;
    if (NavCrowd* crowd = Crowd()) crowd->SetAcceleration(id_, value);
}

void NavAgent::SetStoppingDistance(float value) {
    if (!std::isfinite(value) || value < 0.0f) {
        Log::Warning("NavAgent: stopping distance " + std::to_string(value) + " ignored");
        return;
    }
    stoppingDistance = value;
    if (NavCrowd* crowd = Crowd()) crowd->SetStoppingDistance(id_, value);
}

// The crowd brakes by dropping the speed limit to 0, so path and destination survive and the agent
// can go on later.
void NavAgent::SetStopped(bool stopped) {
    stopped_ = stopped;
    if (NavCrowd* crowd = Crowd()) crowd->SetStopped(id_, stopped);
}

Vector3 NavAgent::Velocity() const {
    NavCrowd* crowd = Crowd();
    return crowd ? crowd->Velocity(id_) : Vector3{};
}

bool NavAgent::PathPending() const {
    NavCrowd* crowd = Crowd();
    return crowd && crowd->PathPending(id_);
}

float NavAgent::RemainingDistance() const {
    NavCrowd* crowd = Crowd();
    // Infinity keeps an agent with an unserved destination from looking as if it had arrived. The
    // crowd answers likewise while a path is being searched, but gives 0 when the search failed,
    // so check HasPath() before reading 0 as arrival.
    if (!crowd) return hasDestination_ ? std::numeric_limits<float>::infinity() : 0.0f;
    return crowd->RemainingDistance(id_);
}

bool NavAgent::HasPath() const {
    NavCrowd* crowd = Crowd();
    return crowd && crowd->HasPath(id_);
}

bool NavAgent::IsOnNavMesh() const {
    NavCrowd* crowd = Crowd();
    return crowd && crowd->IsOnMesh(id_);
}

bool NavAgent::Warp(const Vector3& position) {
    NavCrowd* crowd = Crowd();
    if (!crowd || !crowd->Warp(id_, position)) return false;
    // The crowd places the agent on the nearest mesh point, so the object takes that position
    // rather than the one passed in.
    if (GetObject()) GetObject()->GetTransform().SetPosition(crowd->Position(id_));
    return true;
}

}  // namespace engine
