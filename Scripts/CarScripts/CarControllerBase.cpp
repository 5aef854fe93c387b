/*
 * Moves a car as one rigid body. SetUp finds the body, collider and wheels and derives the
 * wheelbase, centre of mass and suspension from them; each PhysicsStep then turns the stored
 * inputs into forces. The step clears the last results, steers, applies drag and downforce, and
 * works out ground axes, speeds and slip only while a wheel touches the ground. Turn and the
 * friction, brake and drive methods read those members instead of taking arguments, so they have
 * to run after that part of the step. The forces of a step are summed in _totalForce.
 */
#include "Scripts/CarScripts/CarControllerBase.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <limits>

#include "engine/core/Object.h"
#include "engine/core/Transform.h"
#include "engine/log/Log.h"
#include "engine/physics/Body.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/time/Time.h"

using engine::Vector3;

namespace {
constexpr float kDegToRad = 0.017453292f;
constexpr float kRadToDeg = 57.29578f;
constexpr float kMPSToKPH = 3.6f;

// The direction laid onto the plane of `normal`, unit length; zero when
// almost nothing of it is left.
Vector3 OntoPlane(const Vector3& direction, const Vector3& normal) {
    Vector3 d = direction;
    const float nn = normal.SqrMagnitude();
    // Subtracting the part along the normal leaves the part in the plane. Dividing by the squared
    // length lets the normal have any length, and a zero normal leaves the direction as it is.
    if (nn >= FLT_MIN) d = direction - normal * (Vector3::Dot(direction, normal) / nn);
    const float len = d.Magnitude();
    return len > 1e-5f ? d / len : Vector3::Zero();
}

// Zero counts as positive, so the result is never 0.
float Sign(float v) { return v < 0 ? -1.0f : 1.0f; }
}  // namespace

// Only settings are visited. References, wheelbase and step results are left out because SetUp and
// PhysicsStep work them out again.
void CarControllerBase::Fields(engine::FieldVisitor& v) {
    v.Field("_steerableWheels", _steerableWheels);
    v.Field("_handleBars", _handleBars);
    v.Field("_maxSteerAngle", _maxSteerAngle);
    v.Field("_maxTurnSpeed", _maxTurnSpeed);
    v.Field("_peakFrictionSlipAngle", _peakFrictionSlipAngle);
    v.Field("_mu", _mu);
    v.Field("_useAddTorque", _useAddTorque);
    v.Field("_wheelRadius", _wheelRadius);
    v.Field("_centerOfMassHeight", _centerOfMassHeight);
    v.Field("_maxBrakeTorque", _maxBrakeTorque);
    v.Field("_rollingResistanceCoef", _rollingResistanceCoef);
    v.Field("_airResistanceCoef", _airResistanceCoef);
    v.Field("_downforceCoef", _downforceCoef);
    v.Field("_airResistanceReduction", _airResistanceReduction);
    v.Field("_autoAdjustSuspension", _autoAdjustSuspension);
    v.Field("_suspensionStroke", _suspensionStroke);
    v.Field("_suspensionNaturalFrequency", _suspensionNaturalFrequency);
    v.Field("_suspensionDampingRatio", _suspensionDampingRatio);
    v.Field("_addForceOffset", _addForceOffset);
}

// Returns the body's mass, not a force, and 0 without a body. The lookup here lets it be called
// before SetUp has run.
float CarControllerBase::Weight() {
    if (!_rigidbody) _rigidbody = GetObject()->GetComponent<engine::Body>();
    engine::Body* body = _rigidbody.Get();
    return body ? body->mass : 0;
}

void CarControllerBase::SetSteerInput(float v) { _steerInput = std::clamp(v, -1.0f, 1.0f); }
void CarControllerBase::SetThrottleInput(float v) { _throttleInput = std::clamp(v, 0.0f, 1.0f); }
void CarControllerBase::SetBrakeInput(float v) { _brakeInput = std::clamp(v, 0.0f, 1.0f); }
void CarControllerBase::SetAirResistanceReduction(float v) { _airResistanceReduction = std::clamp(v, 0.0f, 1.0f); }

// Taken from the body's present velocity along the car's nose, so it also works in the air, where
// _forwardSpeed stays 0.
float CarControllerBase::ForwardSpeed() const { return Vector3::Dot(Velocity(), GetTransform().Forward()); }
float CarControllerBase::ForwardSpeedKPH() const { return ForwardSpeed() * kMPSToKPH; }
// Uses the speed stored at the last physics step: 10 m/s reads as 36 km/h.
float CarControllerBase::SpeedKPH() const { return _speed * kMPSToKPH; }

Vector3 CarControllerBase::Velocity() const {
    engine::Body* body = _rigidbody.Get();
    return body ? body->Velocity() : Vector3::Zero();
}

bool CarControllerBase::IsGrounded() const {
    for (const auto& w : _wheels)
        if (Wheel* wheel = w.Get(); wheel && wheel->Grounded()) return true;
    return false;
}

void CarControllerBase::SetUp() {
    engine::Object* self = GetObject();
    _rigidbody = self->GetComponent<engine::Body>();
    _collider = self->GetComponentInChildren<engine::Collider>();
    // Emptied first so that a second SetUp does not list the wheels twice. The three adjustments
    // below need this list, and the suspension also needs the body's mass.
    _wheels.clear();
    for (Wheel* w : self->GetComponentsInChildren<Wheel>()) _wheels.emplace_back(w);
    CalcWheelbase();
    if (_wheels.size() > 0 && !(_wheelbase > 0))
        engine::Log::Warning("CarControllerBase: the wheels of " + self->Path() +
                             " stand at one z position; the car will not steer");
    AdjustCenterOfMass();
    if (_autoAdjustSuspension) AdjustSuspension();
}

// The wheelbase is the spread of the wheels' local z: wheels at 1.3 and -1.2 give 2.5. With no
// wheel found, lo stays above hi and the result is infinity, which Turn rejects.
void CarControllerBase::CalcWheelbase() {
    float lo = std::numeric_limits<float>::infinity();
    float hi = -lo;
    for (const auto& w : _wheels) {
        if (!w) continue;
        const float z = w->GetTransform().LocalPosition().z;
        lo = std::min(lo, z);
        hi = std::max(hi, z);
    }
    _wheelbase = lo <= hi ? std::fabs(lo - hi) : std::numeric_limits<float>::infinity();
}

// Puts the centre of mass at the wheels' average x and z, at the configured height, so that the
// weight sits midway between them.
void CarControllerBase::AdjustCenterOfMass() {
    engine::Body* body = _rigidbody.Get();
    if (!body || _wheels.empty()) return;
    float x = 0, z = 0;
    for (const auto& w : _wheels) {
        if (!w) continue;
        x += w->GetTransform().LocalPosition().x;
        z += w->GetTransform().LocalPosition().z;
    }
    const float n = static_cast<float>(_wheels.size());
    body->SetCenterOfMass(Vector3(x / n, _centerOfMassHeight, z / n));
}

// Treats each wheel as a spring carrying an equal share m of the mass: stiffness is (2 pi f)
// squared times m, damping is 2 times the ratio times the root of m k. A car of 1000 on four
// wheels at 2 Hz and ratio 0.35 gets m = 250, k of about 39478 and c of about 2199.
void CarControllerBase::AdjustSuspension() {
    if (_wheels.empty()) return;
    const float m = Weight() / static_cast<float>(_wheels.size());
    const float f = _suspensionNaturalFrequency;
    const float k = 39.47842f * f * f * m;
    const float c = _suspensionDampingRatio * 2 * std::sqrt(m * k);
    for (const auto& w : _wheels) {
        if (!w) continue;
        w->SetSuspensionStroke(_suspensionStroke);
        w->SetSuspensionSpring(k);
        w->SetSuspensionDamper(c);
    }
}

void CarControllerBase::PhysicsStep() {
    engine::Body* body = _rigidbody.Get();
    if (!body) return;
    // Cleared before the early return below, so in the air the ground axes, slip and normal force
    // read 0 and not the last grounded values. _tiltAngle and _angularVelocity are not cleared and
    // carry over.
    _groundNormal = _groundForward = _groundSideways = Vector3::Zero();
    _forwardSpeed = _sidewaysSpeed = _slipAngle = _normalForce = 0;
    _addForcePosition = _totalForce = Vector3::Zero();
    _speed = body->Velocity().Magnitude();

    UpdateSteerAngle();
    AddAirResistanceForce();
    AddDownforce();
    // Steering, drag and downforce above also act in the air; all that follows needs ground under
    // a wheel.
    if (!IsGrounded()) return;

    const engine::Transform& t = GetTransform();
    const Vector3 up = t.Up();
    _groundNormal = GetGroundNormal();
    _groundForward = OntoPlane(t.Forward(), _groundNormal);
    _groundSideways = OntoPlane(t.Right(), _groundNormal);

    const Vector3 v = body->Velocity();
    _forwardSpeed = Vector3::Dot(v, _groundForward);
    _sidewaysSpeed = Vector3::Dot(v, _groundSideways);
    // The forward speed counts as at least 1 m/s, which keeps the angle calm near standstill: 1
    // sideways and 0.1 forward give 45 degrees, not 84. Its absolute value keeps reversing within
    // the same range of plus or minus 90.
    _slipAngle = std::atan2(_sidewaysSpeed, std::max(std::fabs(_forwardSpeed), 1.0f)) * kRadToDeg;

    const float lengths = _groundNormal.Magnitude() * up.Magnitude();
    if (lengths >= 1e-15f) {
        // Rounding can push the cosine just past 1, where acos would return NaN.
        const float cosine = std::clamp(Vector3::Dot(_groundNormal, up) / lengths, -1.0f, 1.0f);
        _tiltAngle = std::acos(cosine) * kRadToDeg;
    } else {
        _tiltAngle = 0;
    }

    // The whole weight, whatever the slope, the downforce or the number of wheels touching. The
    // force caps below scale with it.
    _normalForce = body->mass * engine::PhysicsWorld::Get().Gravity().Magnitude();
    _addForcePosition = body->WorldCenterOfMass() + up * _addForceOffset;

    Turn();
    AddFrictionForce();
    AddRollingResistanceForce();
    AddBrakeForce();
}

// Half input with a 30 degree maximum gives 15 degrees. The handlebars' local x and z angles are
// set to 0 each step.
void CarControllerBase::UpdateSteerAngle() {
    const float angle = _maxSteerAngle * _steerInput;
    if (engine::Object* bars = _handleBars.Get()) bars->GetTransform().SetLocalEulerAngles(Vector3(0, angle, 0));
    for (const auto& w : _steerableWheels)
        if (Wheel* wheel = w.Get()) wheel->SetSteerAngle(angle);
}

// Drag grows with the square of the speed: at 20 m/s a coefficient of 1.5 gives 600, and a
// reduction of 1 removes it. It uses _rigidbody unchecked, relying on PhysicsStep's test.
void CarControllerBase::AddAirResistanceForce() {
    const Vector3 v = Velocity();
    const float speed = v.Magnitude();
    const Vector3 dir = speed > 1e-5f ? v / speed : Vector3::Zero();
    const Vector3 drag = -dir * (speed * speed) * _airResistanceCoef * (1 - _airResistanceReduction);
    _rigidbody->AddForce(drag);
    _totalForce += drag;
}

void CarControllerBase::AddDownforce() {
    const engine::Transform& t = GetTransform();
    const float along = Vector3::Dot(Velocity(), t.Forward());
    const Vector3 down = -t.Up() * (along * along) * _downforceCoef * (1 - _airResistanceReduction);
    _rigidbody->AddForce(down);
    _totalForce += down;
}

// Averages the contact normals of the grounded wheels. It is zero when none touches or when they
// cancel out.
Vector3 CarControllerBase::GetGroundNormal() const {
    Vector3 sum;
    for (const auto& w : _wheels)
        if (Wheel* wheel = w.Get(); wheel && wheel->Grounded()) sum += wheel->HitInfo().normal;
    const float len = sum.Magnitude();
    return len > 1e-5f ? sum / len : Vector3::Zero();
}

// Steers the yaw rate towards forward speed times the sine of the steer angle over the wheelbase.
// At 10 m/s, 30 degrees and a wheelbase of 2.5 that is 2 rad/s; in reverse the sign flips with the
// speed.
void CarControllerBase::Turn() {
    engine::Body* body = _rigidbody.Get();
    const float N = _normalForce;
    const float L = _wheelbase;
    // Wheels all at one z give no lever for the yaw torque; dividing by that
    // wheelbase would poison the body's spin with NaN.
    if (!(L > 0) || !std::isfinite(L)) return;
    const float angle = _maxSteerAngle * _steerInput;
    float target = 0;
    if (angle != 0) {
        target = _forwardSpeed / (L / std::sin(angle * kDegToRad));
        // With _mu 2 and gravity 9.81, grip allows 1.96 rad/s at 10 m/s. At 30 m/s it allows only
        // 0.65, so a floor of 60 degrees per second, 1.05, takes over.
        const float floor = _maxTurnSpeed * kDegToRad;
        // The maximum turn speed is a floor of the grip limit, not a cap.
        const float limit =
            _speed > 0 ? std::max(_mu * engine::PhysicsWorld::Get().Gravity().Magnitude() / _speed, floor) : floor;
        target = std::clamp(target, -limit, limit);
    }
    const float current = _useAddTorque ? body->AngularVelocity().y : _angularVelocity;
    const float cap = N * _mu;
    // Proportional to the missing yaw rate and capped by grip, so a large error is worked off over
    // several steps.
    const float torque = std::clamp(N * (target - current) * L / 2, -cap, cap);
    if (_useAddTorque) {
        body->AddTorque(GetTransform().Up() * torque);
        _angularVelocity = body->AngularVelocity().y;
    } else {
        const float inertia = body->InertiaTensor().y;
        // Integrates the torque by hand and writes the result as the body's y spin, replacing yaw
        // that came from elsewhere. An inertia of 0 is skipped to avoid the division.
        if (inertia > 0) _angularVelocity += engine::Time::FixedStep() * torque / inertia;
        Vector3 w = body->AngularVelocity();
        w.y = _angularVelocity;
        body->SetAngularVelocity(w);
    }
}

void CarControllerBase::AddFrictionForce() {
    engine::Body* body = _rigidbody.Get();
    // Grip rises linearly up to the peak slip angle and stays full beyond it: 2.5 degrees of a
    // peak of 5 gives half. A peak of 0 means no side friction.
    const float grip =
        _peakFrictionSlipAngle == 0 ? 0 : std::clamp(std::fabs(_slipAngle) / _peakFrictionSlipAngle, 0.0f, 1.0f);
    const float limit = _normalForce * _mu * grip * std::cos(_tiltAngle * kDegToRad);
    // The force that would stop the sideways slide in exactly one step: mass 1000 at 0.1 m/s with
    // a 0.02 s step needs 5000. Clamping to the limit lets the car drift when grip is short.
    const float cancel = -_sidewaysSpeed * body->mass / engine::Time::FixedStep();
    ApplyForce(_groundSideways * std::clamp(cancel, -limit, limit), _addForcePosition);
}

// AddBrakeTorque divides by the radius again, so the force is simply the weight times the
// coefficient.
void CarControllerBase::AddRollingResistanceForce() {
    AddBrakeTorque(_normalForce * _rollingResistanceCoef * _wheelRadius);
}

void CarControllerBase::AddBrakeForce() {
    AddBrakeTorque(_brakeInput * _maxBrakeTorque * static_cast<float>(_wheels.size()));
}

// In the air _normalForce is 0, so the cap is 0 and the motor has no effect.
void CarControllerBase::AddDriveTorque(float driveTorque) {
    const float cap = _normalForce * _mu;
    const float force = std::clamp(driveTorque / _wheelRadius, -cap, cap);
    ApplyForce(_groundForward * force, _addForcePosition);
}

void CarControllerBase::AddBrakeTorque(float brakeTorque) {
    engine::Body* body = _rigidbody.Get();
    // Always against the motion, whatever the torque's sign. At standstill Sign gives 1, but the
    // cap below is 0 and no force results.
    const float force = -Sign(_forwardSpeed) * std::fabs(brakeTorque / _wheelRadius);
    // Never past standstill within one step.
    const float cap = std::min(body->mass * std::fabs(_forwardSpeed) / engine::Time::FixedStep(), _normalForce * _mu);
    ApplyForce(_groundForward * std::clamp(force, -cap, cap), _addForcePosition);
}

void CarControllerBase::ApplyForce(const Vector3& force, const Vector3& point) {
    _rigidbody->AddForceAtPosition(force, point);
    _totalForce += force;
}
