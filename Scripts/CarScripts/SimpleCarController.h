#pragma once
// The chassis with a one-gear motor: on the ground the motor speed follows
// the car's speed, the torque curve is flat to half the top motor speed and
// falls to nothing at the top, and the throttle blends drive torque with
// engine braking. In the air the motor spins freely with its inertia.
#include "Scripts/CarScripts/CarControllerBase.h"

class SimpleCarController : public CarControllerBase {
public:
    float _maxForwardSpeedKPH = 180;
    float _maxBackwardSpeedKPH = 60;
    float _maxMotorTorque = 300;
    float _minMotorFrictionTorque = 15;
    float _maxMotorFrictionTorque = 75;
    float _motorInertia = 0.1f;
    float _finalGearRatio = 8;
    float _maxMotorForwardRPM = 0;
    float _maxMotorBackwardRPM = 0;
    float _motorRPM = 0;
    bool _reverse = false;

    void Fields(engine::FieldVisitor& v) override;

    float MaxSpeedKPH() const override;
    bool Reverse() const override { return _reverse; }
    void SetReverse(bool reverse) override { _reverse = reverse; }
    float MotorRevolutionRate() const override;

    float MotorRPM() const { return _motorRPM; }
    bool IsExceedMaxMotorRPM() const;

    float CalcMotorRPMFromSpeedKPH(float speedKPH) const;
    float GetMotorTorque() const;
    float GetMotorFrictionTorque() const;
    void DecelerateMotor(float torque, float inertia);

protected:
    void SetUp() override;
    void PhysicsStep() override;
    void AddDriveTorque();
};
