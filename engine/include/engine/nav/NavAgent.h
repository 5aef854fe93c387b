#pragma once
// An object that walks the scene's navigation mesh.
//
// The agent owns its object's position while it is enabled and on the mesh:
// NavSystem writes the crowd's position into the transform in every frame
// update (after the components' own frame updates), and the rotation too
// while updateRotation is on. A position written by code is overwritten at
// the next frame update; teleport with Warp. A rigid body on the same object
// should be kinematic while the agent drives: the physics layer teleports
// bodies to the transforms code wrote before its next step, so the body
// follows the agent; a dynamic body would fight it. Disable the agent to hand
// the object back to physics or to code.
#include "engine/core/Component.h"
#include "engine/math/Vector3.h"
#include "engine/nav/NavCrowd.h"

namespace engine {

class NavSystem;

class NavAgent : public Component {
public:
    ~NavAgent() override;

    void OnEnable() override;
    void OnDisable() override;
    void Fields(FieldVisitor& v) override;

    // False when the agent is not on a mesh or no mesh lies near the point.
    bool SetDestination(const Vector3& destination);
    Vector3 Destination() const;
    void ResetPath();

    float Speed() const { return speed; }
    void SetSpeed(float value);
    float Acceleration() const { return acceleration; }
    void SetAcceleration(float value);
    float StoppingDistance() const { return stoppingDistance; }
    void SetStoppingDistance(float value);
    float AngularSpeed() const { return angularSpeed; }
    void SetAngularSpeed(float degreesPerSecond) { angularSpeed = degreesPerSecond; }
    bool UpdateRotation() const { return updateRotation; }
    void SetUpdateRotation(bool on) { updateRotation = on; }
    float Radius() const { return radius; }
    float Height() const { return height; }

    // Stopping brakes and keeps the path; releasing goes on along it.
    bool IsStopped() const { return stopped_; }
    void SetStopped(bool stopped);

    Vector3 Velocity() const;
    bool PathPending() const;
    // 0 without a destination, infinity while the path is pending; at most
    // the stopping distance once arrived.
    float RemainingDistance() const;
    bool HasPath() const;
    bool IsOnNavMesh() const;
    // Moves to the mesh point nearest `position` (and the transform with it),
    // keeping the destination. False when no mesh is near.
    bool Warp(const Vector3& position);

    // Designer-set values.
    float speed = 3.5f;
    float acceleration = 8.0f;
    float angularSpeed = 120.0f;  // degrees per second
    float stoppingDistance = 0.0f;
    float radius = 0.5f;
    float height = 2.0f;
    bool updateRotation = true;
    bool obstacleAvoidance = true;

private:
    friend class NavSystem;
    NavAgentParams Params() const;
    NavCrowd* Crowd() const;

    NavSystem* system_ = nullptr;  // set while registered
    NavAgentId id_ = kNoNavAgent;  // in the system's crowd, while there is one
    Vector3 destination_;
    bool hasDestination_ = false;
    bool stopped_ = false;
    bool warnedOffMesh_ = false;
};

}  // namespace engine
