#pragma once
// Joints between a body and a connected body (or the world when none).
#include "engine/core/Component.h"

class btGeneric6DofSpring2Constraint;

namespace engine {

class Body;
struct PhysicsImpl;

enum class JointMotion : int { Locked = 0, Limited = 1, Free = 2 };

// Six degrees of freedom, each locked, limited or free, with drives that pull
// towards a target position and rotation. The linear limit is a sphere of
// radius `linearLimit` around the anchor (the simulation only offers boxes;
// the sphere is kept by the world after each step).
class ConfigurableJoint : public Component {
public:
    Ref<Body> connectedBody;
    Vector3 anchor;           // on this body, object-local
    Vector3 connectedAnchor;  // on the connected body, object-local (world point when none)
    bool autoConfigureConnectedAnchor = true;
    JointMotion xMotion = JointMotion::Locked, yMotion = JointMotion::Locked, zMotion = JointMotion::Locked;
    JointMotion angularXMotion = JointMotion::Free, angularYMotion = JointMotion::Free,
                angularZMotion = JointMotion::Free;
    float linearLimit = 0;
    float lowAngularXLimit = -45, highAngularXLimit = 45;  // degrees
    float angularYLimit = 45, angularZLimit = 45;
    // Drives; a spring of 0 is off.
    Vector3 targetPosition;     // of this anchor, relative to its rest place
    Quaternion targetRotation;  // relative to the starting relative rotation
    float positionSpring = 0, positionDamper = 0;
    float rotationSpring = 0, rotationDamper = 0;

    ~ConfigurableJoint() override;
    void Fields(FieldVisitor& v) override;
    void OnEnable() override;
    void OnDisable() override;
    // Applies changed fields (limits, drives, target).
    void Refresh() { dirty_ = true; }

private:
    friend struct PhysicsImpl;
    btGeneric6DofSpring2Constraint* constraint_ = nullptr;
    Body* builtA_ = nullptr;
    Body* builtB_ = nullptr;
    bool dirty_ = true;
    bool registered_ = false;
};

// Pulls the two anchors together with a spring once they are further apart
// than maxDistance (and apart once closer than minDistance).
class SpringJoint : public Component {
public:
    Ref<Body> connectedBody;
    Vector3 anchor;
    Vector3 connectedAnchor;  // object-local on the connected body; a world point when none
    float spring = 10;
    float damper = 0.2f;
    float minDistance = 0;
    float maxDistance = 0;

    void Fields(FieldVisitor& v) override;
    void OnEnable() override;
    void OnDisable() override;
    float CurrentDistance() const;

private:
    friend struct PhysicsImpl;
    bool registered_ = false;
};

}  // namespace engine
