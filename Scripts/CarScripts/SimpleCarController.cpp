/*
 * Adds a single-gear motor to the base chassis. SetUp turns the two speed limits into motor speed
 * limits, and the physics step then works out torque from the throttle and the motor speed. On the
 * ground that torque goes to the base class; in the air it changes the motor speed alone.
 */
#include "Scripts/CarScripts/SimpleCarController.h"

#include <algorithm>
#include <cmath>

#include "Scripts/CarScripts/KelmMath.h"
#include "engine/core/Registry.h"
#include "engine/time/Time.h"

BW_REGISTER_COMPONENT(SimpleCarController);

void SimpleCarController::Fields(engine::FieldVisitor& v) {
    CarControllerBase::Fields(v);
    v.Field("_maxForwardSpeedKPH", _maxForwardSpeedKPH);
    v.Field("_maxBackwardSpeedKPH", _maxBackwardSpeedKPH);
    v.Field("_maxMotorTorque", _maxMotorTorque);
    v.Field("_minMotorFrictionTorque", _minMotorFrictionTorque);
    v.Field("_maxMotorFrictionTorque", _maxMotorFrictionTorque);
    v.Field("_motorInertia", _motorInertia);
    v.Field("_finalGearRatio", _finalGearRatio);
    v.Field("_reverse", _reverse);
}

float SimpleCarController::MaxSpeedKPH() const { return std::max(_maxForwardSpeedKPH, _maxBackwardSpeedKPH); }

float SimpleCarController::MotorRevolutionRate() const {
    // The larger limit serves both directions. With 180 and 60 km/h, top reverse speed is a rate
    // of 0.33, still on the flat part of the torque curve.
    const float top = std::max(_maxMotorForwardRPM, _maxMotorBackwardRPM);
    return top > 0 ? _motorRPM / top : 0;
}

bool SimpleCarController::IsExceedMaxMotorRPM() const {
    return std::fabs(_motorRPM) > (_reverse ? _maxMotorBackwardRPM : _maxMotorForwardRPM);
}

float SimpleCarController::CalcMotorRPMFromSpeedKPH(float speedKPH) const {
    return _finalGearRatio * speedKPH * 1000 / (WheelRadius() * 6.2831855f * 60);
}

float SimpleCarController::GetMotorTorque() const {
    if (IsExceedMaxMotorRPM()) return 0;
    const float r = std::clamp(MotorRevolutionRate(), 0.0f, 1.0f);
    // At a rate of 0.75 the factor is 0.5 * 0.5 = 0.25, so 300 of torque becomes 75.
    const float f = r < 0.5f ? 1.0f : (2 * (1 - r)) * (2 * (1 - r));
    return (_reverse ? -_maxMotorTorque : _maxMotorTorque) * f;
}

float SimpleCarController::GetMotorFrictionTorque() const {
    const float rate = MotorRevolutionRate();
    // Friction grows with the square of the rate: from 15 to 75, half speed gives 15 + 60 * 0.25 =
    // 30.
    return _minMotorFrictionTorque + (_maxMotorFrictionTorque - _minMotorFrictionTorque) * std::min(rate * rate, 1.0f);
}

void SimpleCarController::DecelerateMotor(float torque, float inertia) {
    const float s = _motorRPM < 0 ? -1.0f : 1.0f;
    // Torque over inertia is an angular acceleration in rad/s; the last factor turns the step's
    // change into rpm.
    const float step = -s * torque / inertia * engine::Time::FixedStep() * KelmMath::RPSToRPM;
    // The free motor slows to a stop; friction never spins it the other way.
    if (_motorRPM < std::fabs(step))
        _motorRPM = 0;
    else
        _motorRPM += step;
}

void SimpleCarController::SetUp() {
    CarControllerBase::SetUp();
    // Worked out once, so later changes to the speed limits or the gear ratio do not reach these
    // values.
    _maxMotorForwardRPM = CalcMotorRPMFromSpeedKPH(_maxForwardSpeedKPH);
    _maxMotorBackwardRPM = CalcMotorRPMFromSpeedKPH(_maxBackwardSpeedKPH);
}

void SimpleCarController::PhysicsStep() {
    CarControllerBase::PhysicsStep();
    if (!Rigidbody()) return;
    AddDriveTorque();
}

void SimpleCarController::AddDriveTorque() {
    const float t = IsExceedMaxMotorRPM() ? 0 : ThrottleInput();
    if (IsGrounded()) {
        // Overwrites whatever speed the motor reached in the air, so landing ties it to the car
        // again.
        _motorRPM = CalcMotorRPMFromSpeedKPH(Speed() * KelmMath::MPSToKPH);
        // Qualified because this class's own AddDriveTorque hides the base function that takes a
        // torque.
        CarControllerBase::AddDriveTorque(t * GetMotorTorque() * _finalGearRatio);
        CarControllerBase::AddBrakeTorque(_finalGearRatio * (1 - t) * GetMotorFrictionTorque());
        return;
    }
    const float inertia = _finalGearRatio * _finalGearRatio * _motorInertia;
    // Inertia divides below; written this way the test rejects NaN as well as zero.
    if (!(inertia > 0)) return;
    const float friction = GetMotorFrictionTorque();
    _motorRPM += t * friction * _finalGearRatio / inertia * engine::Time::FixedStep() * KelmMath::RPSToRPM;
    DecelerateMotor(_finalGearRatio * (1 - t) * friction, inertia);
    DecelerateMotor(_finalGearRatio * BrakeInput() * MaxBrakeTorque() * static_cast<float>(Wheels().size()), inertia);
}
