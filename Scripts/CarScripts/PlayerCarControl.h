#pragma once
// The bear's driver. It turns the four car buttons (or the keyboard) into
// rate-limited steer, throttle and brake inputs, shifts into and out of
// reverse by the pedal held and the car's speed, shows the smoke and sets
// the bear's driving animation. It is also where the bear boards: a hit of
// its attack gets it in, water puts it out.
#include "Scripts/CarScripts/DriverBase.h"
#include "engine/core/Handle.h"

class PlayerController;
class TouchButton;

class PlayerCarControl : public DriverBase {
public:
    engine::Ref<PlayerController> player;
    engine::ObjectRef seat_position;
    engine::ObjectRef vfxSmoke;
    float _steerTime = 0.1f;
    float _steerReleaseTime = 0.1f;
    float _throttleTime = 0.1f;
    float _throttleReleaseTime = 0.1f;
    float _brakeTime = 0.1f;
    float _brakeReleaseTime = 0.1f;
    bool _steerLimitByFriction = false;
    float _steerMu = 2;
    bool _autoShiftToReverse = true;
    float _switchToReverseSpeedKPH = 1;
    engine::Ref<TouchButton> _leftSteerButton;
    engine::Ref<TouchButton> _rightSteerButton;
    engine::Ref<TouchButton> _throttleButton;
    engine::Ref<TouchButton> _brakeButton;
    bool _enableVirtualPad = true;

    void Fields(engine::FieldVisitor& v) override;
    void OnTriggerEnter(engine::Collider& other) override;

    bool SteerLimitByFriction() const { return _steerLimitByFriction; }
    void SetSteerLimitByFriction(bool v) { _steerLimitByFriction = v; }
    bool AutoSwitchToReverse() const { return _autoShiftToReverse; }
    void SetAutoSwitchToReverse(bool v) { _autoShiftToReverse = v; }
    bool EnableVirtualPad() const { return _enableVirtualPad; }
    void SetEnableVirtualPad(bool v) { _enableVirtualPad = v; }

    float GetRawSteerInput() const;
    float GetRawThrottleInput() const;
    float GetRawBrakeInput() const;

protected:
    void Drive() override;
    void Stop() override;
    void UpdateSteerInput();
    void UpdateThrottleAndBrakeInput();

private:
    void SetAnimBool(const char* name, bool value) const;
    // The bear sat in the car at the last drive: its inputs are let go of
    // once as it gets out.
    bool driven_ = false;
};
