/*
 * Holds a car's settings, driver inputs, found components and step results, and fixes the order in
 * which subclasses join in. OnCreate and OnPhysicsStep are final and only forward to the virtual
 * SetUp and PhysicsStep, which a subclass extends. Inputs are clamped by their setters and stay in
 * force until written again, so a driver need not run in time with the physics. A subclass also
 * supplies top speed, reverse and motor rate.
 */
#pragma once
// The chassis of a car: a whole-car model rather than per-wheel tyre forces.
// Each physics step it applies air drag and downforce and, with a wheel on
// the ground, a yaw torque towards a bicycle-model turn rate, one sideways
// friction force, rolling resistance and brakes, all at one point below the
// centre of mass. The motor lives in a subclass; a driver writes the inputs.
#include <vector>

#include "Scripts/CarScripts/Wheel.h"
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/math/Vector3.h"
#include "engine/physics/Body.h"
#include "engine/physics/Collider.h"

class CarControllerBase : public engine::Component {
public:
    // These wheels are only shown the steer angle. Turn works from the input and the wheelbase, so
    // the car turns even when the list is empty.
    std::vector<engine::Ref<Wheel>> _steerableWheels;
    engine::ObjectRef _handleBars;
    float _maxSteerAngle = 30;
    // In degrees per second; Turn converts it to radians.
    float _maxTurnSpeed = 60;
    float _peakFrictionSlipAngle = 5;
    // Scales the limits of side friction, drive, braking, yaw torque and turn rate alike.
    float _mu = 2;
    // True pushes the body with a torque; false integrates the yaw rate here and writes it to the
    // body.
    bool _useAddTorque = false;
    // Torques are divided by this, which is why its setter keeps it at 0.001 or more.
    float _wheelRadius = 0.3f;
    float _centerOfMassHeight = 0.3f;
    float _maxBrakeTorque = 1000;
    float _rollingResistanceCoef = 0.015f;
    float _airResistanceCoef = 1.5f;
    float _downforceCoef = 0;
    // From 0 to 1; it weakens the downforce as well as the drag.
    float _airResistanceReduction = 0;
    bool _autoAdjustSuspension = true;
    float _suspensionStroke = 0.1f;
    float _suspensionNaturalFrequency = 2;
    float _suspensionDampingRatio = 0.35f;
    // Measured along the car's up axis from the centre of mass; negative is below it.
    float _addForceOffset = -0.1f;

    engine::Ref<engine::Body> _rigidbody;
    engine::Ref<engine::Collider> _collider;
    std::vector<engine::Ref<Wheel>> _wheels;
    // 0 when the wheels share one z, infinity when there are none; Turn does nothing in either
    // case.
    float _wheelbase = 0;
    float _steerInput = 0;
    float _throttleInput = 0;
    float _brakeInput = 0;
    // In radians per second and kept from step to step, unlike the results below.
    float _angularVelocity = 0;
    engine::Vector3 _groundNormal;
    engine::Vector3 _groundForward;
    engine::Vector3 _groundSideways;
    float _forwardSpeed = 0;
    float _sidewaysSpeed = 0;
    float _speed = 0;
    float _normalForce = 0;
    engine::Vector3 _addForcePosition;
    float _slipAngle = 0;
    // Degrees between the ground normal and the car's up, updated only on the ground.
    float _tiltAngle = 0;
    engine::Vector3 _totalForce;

    void Fields(engine::FieldVisitor& v) override;
    void OnCreate() final { SetUp(); }
    void OnPhysicsStep() final { PhysicsStep(); }

    virtual float MaxSpeedKPH() const = 0;
    virtual bool Reverse() const = 0;
    virtual void SetReverse(bool reverse) = 0;
    virtual float MotorRevolutionRate() const = 0;

    float Weight();
    const std::vector<engine::Ref<Wheel>>& SteerableWheels() const { return _steerableWheels; }
    void SetSteerableWheels(std::vector<engine::Ref<Wheel>> wheels) { _steerableWheels = std::move(wheels); }
    float Wheelbase() const { return _wheelbase; }
    float SlipAngle() const { return _slipAngle; }
    float SteerInput() const { return _steerInput; }
    void SetSteerInput(float v);
    float ThrottleInput() const { return _throttleInput; }
    void SetThrottleInput(float v);
    float BrakeInput() const { return _brakeInput; }
    void SetBrakeInput(float v);
    float ForwardSpeed() const;
    float ForwardSpeedKPH() const;
    float Speed() const { return _speed; }
    float SpeedKPH() const;
    engine::Vector3 Velocity() const;
    float MaxSteerAngle() const { return _maxSteerAngle; }
    float MaxBrakeTorque() const { return _maxBrakeTorque; }
    float MaxTurnSpeed() const { return _maxTurnSpeed; }
    void SetMaxTurnSpeed(float v) { _maxTurnSpeed = v < 0 ? 0 : v; }
    float PeakFrictionSlipAngle() const { return _peakFrictionSlipAngle; }
    void SetPeakFrictionSlipAngle(float v) { _peakFrictionSlipAngle = v < 0 ? 0 : v; }
    float Mu() const { return _mu; }
    void SetMu(float v) { _mu = v < 0 ? 0 : v; }
    float RollingResistanceCoef() const { return _rollingResistanceCoef; }
    void SetRollingResistanceCoef(float v) { _rollingResistanceCoef = v < 0 ? 0 : v; }
    float WheelRadius() const { return _wheelRadius; }
    void SetWheelRadius(float v) { _wheelRadius = v < 0.001f ? 0.001f : v; }
    float AirResistanceReduction() const { return _airResistanceReduction; }
    void SetAirResistanceReduction(float v);
    const std::vector<engine::Ref<Wheel>>& Wheels() const { return _wheels; }
    engine::Body* Rigidbody() const { return _rigidbody.Get(); }
    engine::Collider* CarCollider() const { return _collider.Get(); }

    bool IsGrounded() const;

protected:
    // A subclass that overrides these calls the base version first.
    virtual void SetUp();
    // Motor torque belongs after the base call, which clears and then refills the normal force and
    // ground direction that AddDriveTorque uses.
    virtual void PhysicsStep();

    void AddDriveTorque(float driveTorque);
    void AddBrakeTorque(float brakeTorque);

private:
    void CalcWheelbase();
    void AdjustCenterOfMass();
    void AdjustSuspension();
    void UpdateSteerAngle();
    void AddAirResistanceForce();
    void AddDownforce();
    engine::Vector3 GetGroundNormal() const;
    void Turn();
    void AddFrictionForce();
    void AddRollingResistanceForce();
    void AddBrakeForce();
    void ApplyForce(const engine::Vector3& force, const engine::Vector3& point);
};
