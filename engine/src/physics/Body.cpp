/*
 * Drives one object's rigid body in Bullet: it joins and leaves the simulation with the component,
 * takes velocities, forces and move targets, and reports pose and motion. The velocity and force
 * calls first make sure rb_ exists, then write to it and wake it. Pose queries read rb_ while
 * inBullet_ is set and the object's transform otherwise. Bullet places a body by its centre of
 * mass, so positions are converted through comOffset_.
 */
#include "engine/physics/Body.h"

#include "engine/log/Log.h"
#include "physics/DensePool.h"
#include "physics/PhysicsImpl.h"

namespace engine {

namespace {
// Callers drop the whole request on false, so a NaN or infinity never reaches the solver, where it
// would spread to whatever the body touches.
bool Finite(const Vector3& v, const char* what, const Body* b) {
    if (v.IsFinite()) return true;
    Log::Error(std::string("Body on '") + (b->GetObject() ? b->GetObject()->Path() : std::string("?")) + "': " +
               what + " is not finite; ignored");
    return false;
}
}  // namespace

Body::Body() = default;

// The body has to leave the physics world before rb_ is freed, or the world would go on holding a
// dead pointer.
Body::~Body() {
    if (registered_) {
        if (PhysicsImpl* p = ActivePhysics()) p->RemoveBody(this);
    }
    DensePool<btRigidBody>::Free(rb_);
    delete compound_;
    delete empty_;
    DensePool<PhysicsEntry>::Free(entry_);
}

void Body::Fields(FieldVisitor& v) {
    v.Field("mass", mass, {1e-7, 1e9});
    v.Field("drag", drag, {0, 1e6});
    v.Field("angularDrag", angularDrag, {0, 1e6});
    v.Field("useGravity", useGravity);
    v.Field("isKinematic", isKinematic);
    v.Field("freezePositionX", freezePositionX);
    v.Field("freezePositionY", freezePositionY);
    v.Field("freezePositionZ", freezePositionZ);
    v.Field("freezeRotationX", freezeRotationX);
    v.Field("freezeRotationY", freezeRotationY);
    v.Field("freezeRotationZ", freezeRotationZ);
    v.Field("useCustomCenterOfMass", useCustomCenterOfMass);
    v.Field("centerOfMass", centerOfMass);
    v.Field("continuousCollision", continuousCollision);
    v.Field("solverIterations", solverIterations, {1, 255});
    v.Field("interpolate", interpolate);
}

void Body::OnEnable() { EnsurePhysics().AddBody(this); }

void Body::OnDisable() {
    if (PhysicsImpl* p = ActivePhysics()) p->RemoveBody(this);
}

// Velocities are cleared first so that a later wake does not resume the old motion. The state is
// forced because Bullet's plain setter refuses to leave its "disable" states.
void Body::Sleep() {
    if (!rb_ || !inBullet_ || isKinematic) return;
    rb_->setLinearVelocity(btVector3(0, 0, 0));
    rb_->setAngularVelocity(btVector3(0, 0, 0));
    rb_->forceActivationState(ISLAND_SLEEPING);
}

// Passing true also activates static and kinematic bodies, which Bullet otherwise skips.
void Body::WakeUp() {
    if (rb_) rb_->activate(true);
}

bool Body::IsSleeping() const { return rb_ && inBullet_ && rb_->getActivationState() == ISLAND_SLEEPING; }

Vector3 Body::Velocity() const { return rb_ ? FromBt(rb_->getLinearVelocity()) : Vector3{}; }

void Body::SetVelocity(const Vector3& v) {
    if (!Finite(v, "velocity", this)) return;
    // Creates rb_ if needed, as the next line dereferences it unchecked.
    EnsurePhysics().EnsureRigid(this);
    rb_->setLinearVelocity(ToBt(v));
    WakeUp();
}

Vector3 Body::AngularVelocity() const { return rb_ ? FromBt(rb_->getAngularVelocity()) : Vector3{}; }

void Body::SetAngularVelocity(const Vector3& w) {
    if (!Finite(w, "angular velocity", this)) return;
    EnsurePhysics().EnsureRigid(this);
    rb_->setAngularVelocity(ToBt(w));
    WakeUp();
}

void Body::AddForce(const Vector3& force, ForceMode mode) {
    if (!Finite(force, "force", this) || isKinematic) return;
    EnsurePhysics().EnsureRigid(this);
    WakeUp();
    btVector3 f = ToBt(force);
    // The floor keeps the impulse division away from zero and negative masses.
    float m = mass > 1e-7f ? mass : 1e-7f;
    switch (mode) {
        case ForceMode::Force: rb_->applyCentralForce(f); break;
        // Scaling by mass cancels the solver's later division by it, so bodies of different mass
        // gain the same speed.
        case ForceMode::Acceleration: rb_->applyCentralForce(f * m); break;
        // Changes velocity at once: an impulse of 10 on mass 2 adds 5. The linear factor is
        // applied by hand because setLinearVelocity does not, and frozen axes would otherwise
        // move.
        case ForceMode::Impulse: rb_->setLinearVelocity(rb_->getLinearVelocity() + f * rb_->getLinearFactor() / m); break;
        case ForceMode::VelocityChange: rb_->setLinearVelocity(rb_->getLinearVelocity() + f * rb_->getLinearFactor()); break;
    }
}

void Body::AddRelativeForce(const Vector3& localForce, ForceMode mode) {
    AddForce(Rotation() * localForce, mode);
}

void Body::AddForceAtPosition(const Vector3& force, const Vector3& worldPoint, ForceMode mode) {
    // Both vectors are checked before anything is applied, so a bad point cannot leave the push
    // without its torque.
    if (!Finite(force, "force", this) || !Finite(worldPoint, "force point", this) || isKinematic) return;
    AddForce(force, mode);
    Vector3 arm = worldPoint - WorldCenterOfMass();
    // A force (0, 10, 0) with arm (1, 0, 0) gives torque (0, 0, 10); a force through the centre of
    // mass gives none.
    AddTorque(Vector3::Cross(arm, force), mode);
}

void Body::AddTorque(const Vector3& torque, ForceMode mode) {
    if (!Finite(torque, "torque", this) || isKinematic) return;
    EnsurePhysics().EnsureRigid(this);
    WakeUp();
    btVector3 t = ToBt(torque);
    switch (mode) {
        case ForceMode::Force: rb_->applyTorque(t); break;
        case ForceMode::Impulse: rb_->applyTorqueImpulse(t); break;
        // Only summed here, in world axes; rb_ is not touched by this mode.
        case ForceMode::Acceleration: pendingAngularAccel_ += torque; break;
        case ForceMode::VelocityChange: rb_->setAngularVelocity(rb_->getAngularVelocity() + t * rb_->getAngularFactor()); break;
    }
}

void Body::AddRelativeTorque(const Vector3& localTorque, ForceMode mode) {
    AddTorque(Rotation() * localTorque, mode);
}

Vector3 Body::PointVelocity(const Vector3& worldPoint) const {
    if (!rb_) return {};
    // Bullet expects the offset from the centre of mass in world axes and returns v + w x r: v (1,
    // 0, 0), w (0, 2, 0) and r (0, 0, 3) give (7, 0, 0).
    return FromBt(rb_->getVelocityInLocalPoint(ToBt(worldPoint - WorldCenterOfMass())));
}

// Records a target and queues the body without moving it now; a second call before the target is
// used replaces the first.
void Body::MovePosition(const Vector3& position) {
    if (!Finite(position, "move target", this)) return;
    moveTarget_ = position;
    hasMoveTarget_ = true;
    poseWatch_.Queue();
    WakeUp();
}

void Body::MoveRotation(const Quaternion& rotation) {
    if (!rotation.IsFinite()) {
        Log::Error("Body on '" + GetObject()->Path() + "': move rotation is not finite; ignored");
        return;
    }
    rotTarget_ = rotation.Normalized();
    hasRotTarget_ = true;
    poseWatch_.Queue();
    WakeUp();
}

Vector3 Body::Position() const {
    if (!inBullet_) return GetTransform().Position();
    const btTransform& t = rb_->getWorldTransform();
    // Steps back from the centre of mass to the object's origin: centre (0, 5, 0), offset (0, 1,
    // 0) and no rotation give (0, 4, 0).
    return FromBt(t.getOrigin()) - FromBt(t.getRotation()) * comOffset_;
}

Quaternion Body::Rotation() const {
    if (!inBullet_) return GetTransform().Rotation();
    return FromBt(rb_->getWorldTransform().getRotation());
}

Vector3 Body::WorldCenterOfMass() const {
    if (!inBullet_) return GetTransform().TransformPoint(LocalCenterOfMass());
    return FromBt(rb_->getCenterOfMassPosition());
}

Vector3 Body::LocalCenterOfMass() const {
    if (useCustomCenterOfMass) return centerOfMass;
    return localCom_;
}

Vector3 Body::InertiaTensor() const { return inertia_; }

}  // namespace engine
