/*
 * Simulates one wheel's suspension by casting down from the top of its travel. Each physics step
 * goes in a fixed order: the cast fills the hit, the hit gives the compression, the compression
 * gives the force on the parent body, and the model is posed from the result. The previous
 * compression carries over between steps for the damper, and the spin carries over for the model.
 */
#include "Scripts/CarScripts/Wheel.h"

#include <cmath>

#include "engine/core/Object.h"
#include "engine/core/Registry.h"
#include "engine/core/Transform.h"
#include "engine/physics/Body.h"
#include "engine/physics/Collider.h"
#include "engine/time/Time.h"

BW_REGISTER_COMPONENT(Wheel);

using engine::Quaternion;
using engine::Vector3;

namespace {
constexpr float kDegToRad = 0.017453292f;
constexpr float kRadToDeg = 57.29578f;
}  // namespace

void Wheel::Fields(engine::FieldVisitor& v) {
    v.Field("_hitDetectionType", _hitDetectionType);
    // The bounds span the whole int range because a mask with its top bit set is negative, as the
    // default -5 is.
    v.Field("_layerMask", _layerMask, {-2147483648.0, 2147483647.0});
    v.Field("_queryTriggerInteraction", _queryTriggerInteraction);
    v.Field("_suspensionStroke", _suspensionStroke);
    v.Field("_suspensionSpring", _suspensionSpring);
    v.Field("_suspensionDamper", _suspensionDamper);
    v.Field("_radius", _radius);
    v.Field("_width", _width);
    v.Field("_camberAngle", _camberAngle);
    v.Field("_groundOffset", _groundOffset);
    v.Field("_model", _model);
}

void Wheel::OnCreate() { _rigidbody = GetObject()->GetComponentInParent<engine::Body>(); }

Vector3 Wheel::Forward() const {
    const engine::Transform& t = GetTransform();
    return Quaternion::AngleAxis(_steerAngle, t.Up()) * t.Forward();
}

Vector3 Wheel::Center() const {
    const engine::Transform& t = GetTransform();
    // The wheel hangs below the mount by the unused travel: a stroke of 0.1 compressed by 0.04
    // puts it 0.06 down.
    return t.Position() - t.Up() * SuspensionLength();
}

float Wheel::FixedCamberAngle() const {
    // Mirrors the camber by side, so one positive setting tilts left and right wheels in opposite
    // directions.
    const float side = GetTransform().LocalPosition().x >= 0 ? 1.0f : -1.0f;
    return -side * _camberAngle;
}

Quaternion Wheel::Rotation() const {
    // Read from the right: the wheel rolls about its own axle first, then that axle is tilted by
    // camber and turned by steering. Another order would make a steered wheel wobble as it rolls.
    return GetTransform().Rotation() * Quaternion::Euler(0, _steerAngle, 0) *
           Quaternion::Euler(0, 0, FixedCamberAngle()) * Quaternion::Euler(_angle, 0, 0);
}

void Wheel::OnPhysicsStep() {
    _totalForce = Vector3::Zero();
    CheckGrounded();
    UpdateSuspensionCompression();
    AddSuspensionForce();
    UpdateModel();
}

void Wheel::CheckGrounded() {
    const engine::Transform& t = GetTransform();
    const Vector3 up = t.Up();
    const uint32_t mask = static_cast<uint32_t>(_layerMask);
    // Cleared so that a miss leaves no collider from an earlier step.
    _hitInfo = {};
    if (_hitDetectionType == HitDetectionType::Sphere) {
        // Starting one radius higher puts the sphere's lowest point at the mount; the extra radius
        // in the cast length makes up for it.
        _grounded = engine::Physics::SphereCast(t.Position() + up * _radius, _radius, -up, _hitInfo,
                                                _suspensionStroke + _radius, mask, _queryTriggerInteraction);
    } else {
        _grounded = engine::Physics::Raycast(t.Position(), -up, _hitInfo,
                                             _suspensionStroke + _radius * std::cos(_camberAngle * kDegToRad), mask,
                                             _queryTriggerInteraction);
    }
}

void Wheel::UpdateSuspensionCompression() {
    _prevSuspensionCompression = _suspensionCompression;
    if (!_grounded) {
        _suspensionCompression = 0;
        return;
    }
    // A tilted wheel's centre stands radius * cos(camber) above the ground, which the ray has to
    // allow for.
    const float r = _hitDetectionType == HitDetectionType::Ray ? _radius * std::cos(_camberAngle * kDegToRad) : _radius;
    // With a stroke of 0.1, a radius of 0.3, no offset and a hit at 0.35, the compression is 0.1 -
    // 0.05 = 0.05.
    _suspensionCompression = _suspensionStroke - (_hitInfo.distance + _groundOffset - r);
}

void Wheel::AddSuspensionForce() {
    if (!_grounded) return;
    // At 0.05 the default spring gives 2000. Landing from 0 to 0.05 within a 0.02 s step adds 2000
    // * 0.05 / 0.02 = 5000 from the damper.
    float force = _suspensionSpring * _suspensionCompression +
                  _suspensionDamper * (_suspensionCompression - _prevSuspensionCompression) / engine::Time::FixedStep();
    // A spring only pushes: a wheel leaving the ground does not suck the car down.
    if (force < 0) force = 0;
    const Vector3 f = GetTransform().Up() * force;
    if (engine::Body* body = _rigidbody.Get()) body->AddForceAtPosition(f, _hitInfo.point);
    _totalForce += f;
}

void Wheel::UpdateModel() {
    engine::Object* model = _model.Get();
    if (!model) return;
    // In the air this is skipped, so the wheel keeps spinning at its last speed.
    if (_grounded) {
        Vector3 v;
        if (engine::Body* body = _rigidbody.Get()) v = body->PointVelocity(_hitInfo.point);
        engine::Body* groundBody = _hitInfo.collider ? _hitInfo.collider->AttachedBody() : nullptr;
        // On a moving body the wheel rolls by the speed relative to it, so a car at rest on a
        // platform shows still wheels.
        if (groundBody) v -= groundBody->PointVelocity(_hitInfo.point);
        _angularVelocity = Vector3::Dot(v, Forward()) / _radius;
    }
    _angle += _angularVelocity * engine::Time::FixedStep() * kRadToDeg;
    model->GetTransform().SetPositionAndRotation(Center(), Rotation());
}
