#pragma once
// A simulated body: dynamic (moved by the world) or kinematic (moved by code,
// pushing dynamic bodies). Its shape is the compound of its colliders and of
// the colliders of its children that have no body of their own.
//
// A body at rest (below kSleepSpeed and kSleepTurn for two simulated seconds,
// together with everything it touches) sleeps: the world stops integrating it
// until something wakes it. Writing its velocity, pose or move target,
// adding a force or torque, a moving body touching it, and a collider moved,
// removed or added over it all wake it. A sleeping body keeps its contacts:
// its stay callbacks go on while it sleeps.
#include <cstdint>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Transform.h"

class btRigidBody;
class btCompoundShape;
class btCollisionShape;

namespace engine {

class Collider;
struct PhysicsImpl;
struct PhysicsEntry;

enum class ForceMode : uint8_t {
    Force,           // newtons, over the step
    Impulse,         // newton-seconds, at once
    Acceleration,    // ignores mass, over the step
    VelocityChange,  // ignores mass, at once
};

class Body : public Component {
public:
    Body();
    ~Body() override;

    float mass = 1;
    float drag = 0;
    float angularDrag = 0.05f;
    bool useGravity = true;
    bool isKinematic = false;
    bool freezePositionX = false, freezePositionY = false, freezePositionZ = false;
    // World-axis rotation locks.
    bool freezeRotationX = false, freezeRotationY = false, freezeRotationZ = false;
    // Off: the centre of mass is the volume-weighted centre of the colliders.
    bool useCustomCenterOfMass = false;
    Vector3 centerOfMass;  // object-local, used when useCustomCenterOfMass
    bool continuousCollision = false;
    int solverIterations = 10;  // recorded; the world solves with its own count
    bool interpolate = false;   // recorded; nothing is rendered

    void Fields(FieldVisitor& v) override;
    void OnEnable() override;
    void OnDisable() override;

    bool InWorld() const { return registered_; }
    void SetKinematic(bool kinematic) { isKinematic = kinematic; }
    void SetCenterOfMass(const Vector3& local) {
        centerOfMass = local;
        useCustomCenterOfMass = true;
    }
    void ResetCenterOfMass() { useCustomCenterOfMass = false; }

    // Reads and writes go straight to the simulation: a written velocity
    // reads back exactly.
    Vector3 Velocity() const;
    void SetVelocity(const Vector3& v);
    Vector3 AngularVelocity() const;  // radians per second
    void SetAngularVelocity(const Vector3& w);

    void AddForce(const Vector3& force, ForceMode mode = ForceMode::Force);
    void AddRelativeForce(const Vector3& localForce, ForceMode mode = ForceMode::Force);
    void AddForceAtPosition(const Vector3& force, const Vector3& worldPoint, ForceMode mode = ForceMode::Force);
    void AddTorque(const Vector3& torque, ForceMode mode = ForceMode::Force);
    void AddRelativeTorque(const Vector3& localTorque, ForceMode mode = ForceMode::Force);
    Vector3 PointVelocity(const Vector3& worldPoint) const;

    // Kinematic bodies move there during the next step (pushing what they
    // meet); dynamic bodies are placed there before it.
    void MovePosition(const Vector3& position);
    void MoveRotation(const Quaternion& rotation);

    // The pose of the object as the simulation holds it.
    Vector3 Position() const;
    Quaternion Rotation() const;
    Vector3 WorldCenterOfMass() const;
    // Object-local centre of mass in use (custom or automatic).
    Vector3 LocalCenterOfMass() const;
    // Diagonal of the inertia tensor about the centre of mass.
    Vector3 InertiaTensor() const;

    // Sleeping applies to bodies in the world; Sleep() stops a dynamic body
    // at once (it wakes by the usual rules).
    void Sleep();
    void WakeUp();
    bool IsSleeping() const;

    const std::vector<Collider*>& Colliders() const { return children_; }

private:
    friend struct PhysicsImpl;
    friend class PhysicsWorld;
    struct Applied {
        float mass, drag, angularDrag;
        bool useGravity, isKinematic, custom, ccd;
        bool freeze[6];
        Vector3 com;
        bool operator==(const Applied&) const = default;
    };
    // Inline: the look before every step takes one of each body.
    Applied Snapshot() const {
        return {mass, drag, angularDrag, useGravity, isKinematic, useCustomCenterOfMass, continuousCollision,
                {freezePositionX, freezePositionY, freezePositionZ, freezeRotationX, freezeRotationY, freezeRotationZ},
                useCustomCenterOfMass ? centerOfMass : Vector3{}};
    }

    // What the walks over every body before and after each step read come
    // first, beside the settings they compare: at a few lines a body, a
    // level with thousands of bodies keeps them in the cache.
    btRigidBody* rb_ = nullptr;
    // The settings' bytes (mass to continuousCollision) when they were last
    // found as applied: the look before every step compares these first.
    unsigned char settingsBytes_[40] = {};
    bool settingsNoted_ = false;
    bool asleepBefore_ = false;  // sleeping when the last step began
    bool isCarried_ = false;
    bool hasMoveTarget_ = false, hasRotTarget_ = false;
    bool registered_ = false;
    bool inBullet_ = false;
    bool dirty_ = true;
    float dampedDrag_ = -1, dampedAngular_ = -1, dampedStep_ = -1;
    Vector3 pendingAngularAccel_;
    Vector3 preVelocity_, preAngular_;
    PhysicsEntry* entry_ = nullptr;
    // Then what placing a moved body and writing back an awake one read,
    // together.
    Vector3 comOffset_;  // object origin to centre of mass, in the object's rigid frame
    Vector3 lastPos_;
    Quaternion lastRot_;
    Vector3 moveTarget_;
    Vector3 builtScale_{1, 1, 1};
    Quaternion rotTarget_;
    // Queues it for placing when its transform (or one above it) changes,
    // or a move is asked for.
    PoseWatch poseWatch_;
    // Rises with each registration: the order the world walks its bodies in.
    uint64_t order_ = 0;
    btCompoundShape* compound_ = nullptr;
    btCollisionShape* empty_ = nullptr;
    std::vector<Collider*> children_;
    // The colliders attached to it as parts of its shape, in the order they
    // were attached: what a rebuild makes its shape of.
    std::vector<Collider*> attached_;
    Applied applied_{};
    Vector3 localCom_;     // object-local centre of mass
    Vector3 inertia_;
    // The carrier's velocities lent for the current step, and its move when
    // that carries the body only after the step.
    Vector3 carried_, carriedSpin_, carryShift_;
    Quaternion carryShiftRot_;
    uint32_t serial_ = 0;
    // Where it stands in the world's list of bodies.
    size_t slot_ = 0;
    // Colliders of their own that follow it (their own objects move with it).
    int followers_ = 0;
};

}  // namespace engine
