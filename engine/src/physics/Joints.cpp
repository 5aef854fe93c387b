/*
 * Runs configurable joints and spring joints against the physics world. A configurable joint
 * becomes a six-axis library constraint: enabling it only lists it as dirty, and StepJoints builds
 * it once its bodies are in the world, and again whenever it is dirty. DropJointsOf takes down the
 * constraints built on a body but keeps the joints listed, so they can be rebuilt later. Spring
 * joints have no library object; StepJoints works out their force afresh from the anchors. It also
 * rounds off the linear limit with impulses and wakes bodies jointed to moving kinematic ones.
 */
#include "engine/physics/Joints.h"

#include <BulletDynamics/ConstraintSolver/btGeneric6DofSpring2Constraint.h>

#include <algorithm>
#include <cmath>

#include "engine/log/Log.h"
#include "physics/PhysicsImpl.h"

namespace engine {

namespace {
Vector3 WorldAnchor(const Body* b, const Vector3& local) { return b->GetTransform().TransformPoint(local); }

float Clamp(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }
}  // namespace

// ---- configurable joint ----------------------------------------------------

ConfigurableJoint::~ConfigurableJoint() {
    // Destroyed while still registered, the joint would leave its pointer in the list and its
    // constraint in the world.
    if (registered_)
        if (PhysicsImpl* p = ActivePhysics()) p->RemoveJoint(this);
}

void ConfigurableJoint::Fields(FieldVisitor& v) {
    v.Field("connectedBody", connectedBody);
    v.Field("anchor", anchor);
    v.Field("connectedAnchor", connectedAnchor);
    v.Field("autoConfigureConnectedAnchor", autoConfigureConnectedAnchor);
    v.Field("xMotion", xMotion);
    v.Field("yMotion", yMotion);
    v.Field("zMotion", zMotion);
    v.Field("angularXMotion", angularXMotion);
    v.Field("angularYMotion", angularYMotion);
    v.Field("angularZMotion", angularZMotion);
    v.Field("linearLimit", linearLimit, {0, kMaxCoordinate});
    v.Field("lowAngularXLimit", lowAngularXLimit, {-180, 180});
    v.Field("highAngularXLimit", highAngularXLimit, {-180, 180});
    v.Field("angularYLimit", angularYLimit, {0, 180});
    v.Field("angularZLimit", angularZLimit, {0, 180});
    v.Field("targetPosition", targetPosition);
    v.Field("targetRotation", targetRotation);
    v.Field("positionSpring", positionSpring, {0, 1e9});
    v.Field("positionDamper", positionDamper, {0, 1e9});
    v.Field("rotationSpring", rotationSpring, {0, 1e9});
    v.Field("rotationDamper", rotationDamper, {0, 1e9});
}

void ConfigurableJoint::OnEnable() { EnsurePhysics().AddJoint(this); }

void ConfigurableJoint::OnDisable() {
    if (PhysicsImpl* p = ActivePhysics()) p->RemoveJoint(this);
}

void PhysicsImpl::AddJoint(ConfigurableJoint* j) {
    // A second enable must not list the joint twice, or it would be stepped twice.
    if (j->registered_) return;
    j->registered_ = true;
    j->dirty_ = true;
    joints.push_back(j);
}

void PhysicsImpl::RemoveJoint(ConfigurableJoint* j) {
    if (!j->registered_) return;
    if (j->constraint_) {
        // The world holds a pointer to the constraint, so it is taken out before it is deleted.
        world.removeConstraint(j->constraint_);
        delete j->constraint_;
        j->constraint_ = nullptr;
    }
    j->builtA_ = j->builtB_ = nullptr;
    j->registered_ = false;
    // Erasing shifts the list, so this must not run while StepJoints walks it.
    std::erase(joints, j);
}

void PhysicsImpl::DropJointsOf(Body* b) {
    for (ConfigurableJoint* j : joints) {
        // Compares the bodies the constraint was built with, not the present fields: connectedBody
        // may have been set to another body since, while the constraint still points at the old
        // one.
        if (j->builtA_ != b && j->builtB_ != b) continue;
        if (j->constraint_) {
            world.removeConstraint(j->constraint_);
            delete j->constraint_;
            j->constraint_ = nullptr;
        }
        j->builtA_ = j->builtB_ = nullptr;
        j->dirty_ = true;
    }
}

// Makes the constraint from scratch out of the present fields, after taking down the old one. Both
// bodies' current poses go into the frames, so when it is called matters as well as what the
// fields say.
void PhysicsImpl::BuildJoint(ConfigurableJoint* j) {
    if (j->constraint_) {
        world.removeConstraint(j->constraint_);
        delete j->constraint_;
        j->constraint_ = nullptr;
    }
    j->builtA_ = j->builtB_ = nullptr;
    Body* a = j->GetObject()->GetComponent<Body>();
    Body* b = j->connectedBody.Get();
    // New limits or drives act on bodies that may be asleep.
    Wake(a);
    Wake(b);
    // Returns with dirty_ as it was, so a joint waiting for its body to enter the world is tried
    // again at the next step. A body cannot be jointed to itself.
    if (!a || !a->inBullet_ || (b && !b->inBullet_) || a == b) return;
    if (!j->anchor.IsFinite() || !j->connectedAnchor.IsFinite()) {
        Log::Error("ConfigurableJoint on '" + j->GetObject()->Path() + "': anchor is not finite");
        j->dirty_ = false;
        return;
    }
    // An object-local point as an offset from the body's centre of mass, in
    // the body's own axes. Read from the transform relative to itself, so it
    // does not matter whether the simulation's pose has caught up with it.
    auto fromCenter = [](const Body* body, const Vector3& local) {
        const Transform& t = body->GetTransform();
        // Undoing only position and rotation leaves the scale in the offset. For an unrotated body
        // at (5, 0, 0) with scale 2, anchor (1, 0, 0) lands at (7, 0, 0), an offset of (2, 0, 0);
        // a comOffset_ of (0.5, 0, 0) makes it (1.5, 0, 0).
        Vector3 rigid = Quaternion::Inverse(t.Rotation()) * (t.TransformPoint(local) - t.Position());
        return ToBt(rigid - body->comOffset_);
    };
    // Both frames start where this body's anchor is, along this body's axes;
    // each is then written in its own body's space.
    btTransform frameThis(btQuaternion::getIdentity(), fromCenter(a, j->anchor));
    btTransform jointWorld = a->rb_->getWorldTransform() * frameThis;
    Vector3 worldAnchor = FromBt(jointWorld.getOrigin());
    // The automatic anchor is written back to the field, in the connected body's local space or in
    // world space without one, and the joint starts with no gap. A given anchor moves only the
    // origin of the other frame, so the two may start apart.
    if (j->autoConfigureConnectedAnchor)
        j->connectedAnchor = b ? b->GetTransform().InverseTransformPoint(worldAnchor) : worldAnchor;
    else
        jointWorld.setOrigin(b ? b->rb_->getWorldTransform() * fromCenter(b, j->connectedAnchor)
                               : ToBt(j->connectedAnchor));
    // jointWorld keeps this body's rotation, so the way the two bodies stand to each other now
    // becomes the zero angle. Rebuilding while they are turned takes that turned pose as the new
    // zero.
    btTransform frameOther = b ? b->rb_->getWorldTransform().inverse() * jointWorld : jointWorld;
    // The connected side (or the world) is always the constraint's first body
    // and this body its second: the library measures the second against the
    // first, which is what limits and targets are written as.
    btRigidBody& other = b ? *b->rb_ : btTypedConstraint::getFixedBody();
    auto* c = new btGeneric6DofSpring2Constraint(other, *a->rb_, frameOther, frameThis);
    // A lower limit above the upper one is how the library marks an axis as free, hence 1 and -1.
    // Equal limits lock it.
    auto linear = [&](JointMotion m, float& lo, float& hi) {
        if (m == JointMotion::Locked) lo = hi = 0;
        else if (m == JointMotion::Limited) lo = -j->linearLimit, hi = j->linearLimit;
        else lo = 1, hi = -1;
    };
    JointMotion lm[3] = {j->xMotion, j->yMotion, j->zMotion};
    btVector3 llo, lhi;
    for (int i = 0; i < 3; ++i) {
        float lo, hi;
        linear(lm[i], lo, hi);
        llo[i] = lo;
        lhi[i] = hi;
    }
    c->setLinearLowerLimit(llo);
    c->setLinearUpperLimit(lhi);
    // Degrees are clamped before they become radians: a y limit of 120 is cut to 89 on both sides,
    // about 1.553 radians. Free and locked axes are marked as in the linear case.
    auto angular = [&](JointMotion m, float lo, float hi, float cap, float& outLo, float& outHi) {
        if (m == JointMotion::Locked) outLo = outHi = 0;
        else if (m == JointMotion::Limited) outLo = Clamp(lo, -cap, cap) * kDeg2Rad, outHi = Clamp(hi, -cap, cap) * kDeg2Rad;
        else outLo = 1, outHi = -1;
    };
    btVector3 alo, ahi;
    float lo, hi;
    angular(j->angularXMotion, j->lowAngularXLimit, j->highAngularXLimit, 180, lo, hi);
    alo[0] = lo, ahi[0] = hi;
    // The middle axis of the Euler decomposition cannot pass a quarter turn.
    angular(j->angularYMotion, -j->angularYLimit, j->angularYLimit, 89, lo, hi);
    alo[1] = lo, ahi[1] = hi;
    angular(j->angularZMotion, -j->angularZLimit, j->angularZLimit, 180, lo, hi);
    alo[2] = lo, ahi[2] = hi;
    c->setAngularLowerLimit(alo);
    c->setAngularUpperLimit(ahi);
    Vector3 targetEuler;
    {
        btQuaternion t = ToBt(j->targetRotation.Normalized());
        btScalar ex, ey, ez;
        // The library gives the angles about z, y and x in that order; they are stored as x, y, z
        // to match the axis indices below.
        btMatrix3x3(t).getEulerZYX(ez, ey, ex);
        targetEuler = {static_cast<float>(ex), static_cast<float>(ey), static_cast<float>(ez)};
    }
    for (int i = 0; i < 3; ++i) {
        // A locked axis is already held by its limits and gets no spring. The damper is set only
        // along with a spring, so on its own, with a spring of 0, it does nothing. Axes 0 to 2 are
        // linear, 3 to 5 angular.
        if (j->positionSpring > 0 && lm[i] != JointMotion::Locked) {
            c->enableSpring(i, true);
            c->setStiffness(i, j->positionSpring);
            c->setDamping(i, j->positionDamper);
            c->setEquilibriumPoint(i, j->targetPosition[i]);
        }
        JointMotion am[3] = {j->angularXMotion, j->angularYMotion, j->angularZMotion};
        if (j->rotationSpring > 0 && am[i] != JointMotion::Locked) {
            c->enableSpring(3 + i, true);
            c->setStiffness(3 + i, j->rotationSpring);
            c->setDamping(3 + i, j->rotationDamper);
            c->setEquilibriumPoint(3 + i, targetEuler[i]);
        }
    }
    // The true turns off collisions between the two jointed bodies.
    world.addConstraint(c, true);
    j->constraint_ = c;
    j->builtA_ = a;
    j->builtB_ = b;
    j->dirty_ = false;
}

bool PhysicsImpl::MovingKinematic(const Body* b) {
    const btRigidBody* rb = b->rb_;
    // A sleeping kinematic body does not count, even if it still holds a velocity.
    return b->isKinematic && rb->isActive() &&
           (rb->getLinearVelocity().length2() > 0 || rb->getAngularVelocity().length2() > 0);
}

void PhysicsImpl::StepJoints(float dt) {
    for (ConfigurableJoint* j : joints) {
        if (j->dirty_ || (!j->constraint_ && j->GetObject()->GetComponent<Body>())) BuildJoint(j);
        Body* a = j->builtA_;
        // The library's islands leave out kinematic bodies: a body jointed
        // to a moving kinematic one would sleep on while it is pulled.
        if (a && j->builtB_) {
            if (MovingKinematic(j->builtB_)) Wake(a);
            if (MovingKinematic(a)) Wake(j->builtB_);
        }
        if (!j->constraint_ || !a || j->linearLimit <= 0) continue;
        // The round limit applies only when all three axes are limited; with one free or locked,
        // the library's limits on each axis stand alone.
        if (j->xMotion != JointMotion::Limited || j->yMotion != JointMotion::Limited ||
            j->zMotion != JointMotion::Limited)
            continue;
        // The library limits each axis on its own (a box); the round limit
        // is kept by taking away the outward part of the relative motion.
        Body* b = j->builtB_;
        // The connected side is the constraint's first body, so its anchor is in frame A and this
        // body's is in frame B. Without a connected body, frame A is already in world space.
        const btVector3& onOther = j->constraint_->getFrameOffsetA().getOrigin();
        btVector3 pa = a->rb_->getWorldTransform() * j->constraint_->getFrameOffsetB().getOrigin();
        btVector3 pb = b ? b->rb_->getWorldTransform() * onOther : onOther;
        btVector3 d = pa - pb;
        float len = d.length();
        // With a limit of 1, an offset of (0.9, 0.9, 0) passes on each axis but is about 1.27
        // long, so it goes on to be corrected. The tiny length is skipped because it gives no
        // direction to divide out.
        if (len <= j->linearLimit || len < 1e-6f) continue;
        btVector3 n = d / len;
        btVector3 va = a->rb_->getVelocityInLocalPoint(pa - a->rb_->getCenterOfMassPosition());
        btVector3 vb = b ? b->rb_->getVelocityInLocalPoint(pb - b->rb_->getCenterOfMassPosition()) : btVector3(0, 0, 0);
        // A fifth of the overshoot is to be made up within one step: 0.27 too far at a dt of 0.02
        // asks for 2.7 units per second inward. Zero or less means the anchors already close at
        // least that fast. dt must not be 0.
        float outward = (va - vb).dot(n) + (len - j->linearLimit) * 0.2f / dt;
        if (outward <= 0) continue;
        // A kinematic body counts as infinitely heavy, so the other side takes the whole
        // correction.
        float wa = a->isKinematic ? 0 : a->rb_->getInvMass();
        float wb = (b && !b->isKinematic) ? b->rb_->getInvMass() : 0;
        if (wa + wb <= 0) continue;
        // Shared by inverse mass: for an outward of 3 with wa 1 and wb 0.5 the impulse is 2, which
        // changes the speeds by 2 and 1, together 3.
        btVector3 impulse = n * (outward / (wa + wb));
        Wake(a);
        Wake(b);
        if (wa > 0) a->rb_->applyCentralImpulse(-impulse);
        if (wb > 0) b->rb_->applyCentralImpulse(impulse);
    }
    for (SpringJoint* s : springs) {
        Body* a = s->GetObject()->GetComponent<Body>();
        Body* b = s->connectedBody.Get();
        if (!a || !a->inBullet_ || (b && !b->inBullet_)) continue;
        Vector3 pa = WorldAnchor(a, s->anchor);
        Vector3 pb = b ? WorldAnchor(b, s->connectedAnchor) : s->connectedAnchor;
        Vector3 d = pb - pa;
        float len = d.Magnitude();
        // Anchors in one spot give no direction to push along, so there is no force even when
        // minDistance is above 0.
        if (len < 1e-6f) continue;
        Vector3 n = d / len;
        // Between minDistance and maxDistance the spring is slack. With 1 and 2, a length of 2.5
        // gives 0.5 and pulls together; 0.6 gives -0.4 and pushes apart.
        float stretch = 0;
        if (len > s->maxDistance) stretch = len - s->maxDistance;
        else if (len < s->minDistance) stretch = len - s->minDistance;
        Vector3 rel = (b ? b->PointVelocity(pb) : Vector3{}) - a->PointVelocity(pa);
        // The speed along n is positive while the anchors separate, so the damper then adds to the
        // pull. It is left out in the slack range, where the bodies move freely.
        float f = s->spring * stretch + (stretch != 0 ? s->damper * Vector3::Dot(rel, n) : 0);
        // A NaN or infinite force would spread into the bodies' velocities and poses, so it is
        // dropped.
        if (!std::isfinite(f) || f == 0) continue;
        if (!a->isKinematic) a->AddForceAtPosition(n * f, pa);
        if (b && !b->isKinematic) b->AddForceAtPosition(n * -f, pb);
    }
}

// ---- spring joint ----------------------------------------------------------

void SpringJoint::Fields(FieldVisitor& v) {
    v.Field("connectedBody", connectedBody);
    v.Field("anchor", anchor);
    v.Field("connectedAnchor", connectedAnchor);
    v.Field("spring", spring, {0, 1e9});
    v.Field("damper", damper, {0, 1e9});
    v.Field("minDistance", minDistance, {0, kMaxCoordinate});
    v.Field("maxDistance", maxDistance, {0, kMaxCoordinate});
}

void SpringJoint::OnEnable() {
    PhysicsImpl& p = EnsurePhysics();
    if (registered_) return;
    registered_ = true;
    p.springs.push_back(this);
}

// The flag is cleared even when the world is already gone, so that a later enable lists the spring
// again.
void SpringJoint::OnDisable() {
    if (!registered_) return;
    registered_ = false;
    if (PhysicsImpl* p = ActivePhysics()) std::erase(p->springs, this);
}

// Uses the same anchors as StepJoints, so the result can be compared with minDistance and
// maxDistance. Without a connected body connectedAnchor is a world point; without a Body on its
// own object the distance is 0.
float SpringJoint::CurrentDistance() const {
    const Body* a = GetObject()->GetComponent<Body>();
    if (!a) return 0;
    const Body* b = connectedBody.Get();
    Vector3 pa = WorldAnchor(a, anchor);
    Vector3 pb = b ? WorldAnchor(b, connectedAnchor) : connectedAnchor;
    return Vector3::Distance(pa, pb);
}

}  // namespace engine
