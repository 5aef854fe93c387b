/*
 * Feeds a car from touch buttons or keys while the bear sits in it. Drive updates the smoke,
 * releases the inputs once when the bear has left, and on the ground runs the steering step and
 * then the pedal step. Raw inputs are -1, 0 or 1, and MoveTowards ramps the car's current inputs
 * towards them, so the car itself holds the ramp's state. The trigger callback changes who is
 * aboard, and the next Drive picks that up.
 */
#include "Scripts/CarScripts/PlayerCarControl.h"

#include <algorithm>
#include <cmath>

#include "Scripts/PlayerController.h"
#include "Scripts/TouchButton.h"
#include "engine/anim/Animator.h"
#include "engine/core/Object.h"
#include "engine/core/Registry.h"
#include "engine/input/Input.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/time/Time.h"

BW_REGISTER_COMPONENT(PlayerCarControl);

using engine::Input;
using engine::KeyCode;

namespace {
constexpr float kRadToDeg = 57.29578f;

// Steps by at most maxDelta and lands exactly on the target instead of swinging around it. With a
// time of 0.1 s and a frame of 0.016 s the step is 0.16, so 0.2 heading for 1 becomes 0.36.
float MoveTowards(float current, float target, float maxDelta) {
    if (std::fabs(target - current) <= maxDelta) return target;
    return current + (target > current ? maxDelta : -maxDelta);
}

bool Held(const engine::Ref<TouchButton>& button) {
    const TouchButton* b = button.Get();
    return b && b->Pressed;
}
}  // namespace

void PlayerCarControl::Fields(engine::FieldVisitor& v) {
    DriverBase::Fields(v);
    v.Field("player", player);
    v.Field("seat_position", seat_position);
    v.Field("vfxSmoke", vfxSmoke);
    v.Field("_steerTime", _steerTime);
    v.Field("_steerReleaseTime", _steerReleaseTime);
    v.Field("_throttleTime", _throttleTime);
    v.Field("_throttleReleaseTime", _throttleReleaseTime);
    v.Field("_brakeTime", _brakeTime);
    v.Field("_brakeReleaseTime", _brakeReleaseTime);
    v.Field("_steerLimitByFriction", _steerLimitByFriction);
    v.Field("_steerMu", _steerMu);
    v.Field("_autoShiftToReverse", _autoShiftToReverse);
    v.Field("_switchToReverseSpeedKPH", _switchToReverseSpeedKPH);
    v.Field("_leftSteerButton", _leftSteerButton);
    v.Field("_rightSteerButton", _rightSteerButton);
    v.Field("_throttleButton", _throttleButton);
    v.Field("_brakeButton", _brakeButton);
    v.Field("_enableVirtualPad", _enableVirtualPad);
}

float PlayerCarControl::GetRawSteerInput() const {
    // The pad steers when both buttons are assigned; left wins if both are held. With neither held
    // the keyboard is still read.
    if (_enableVirtualPad && _leftSteerButton && _rightSteerButton) {
        if (Held(_leftSteerButton)) return -1;
        if (Held(_rightSteerButton)) return 1;
    }
    if (Input::GetKey(KeyCode::LeftArrow) || Input::GetKey(KeyCode::A)) return -1;
    if (Input::GetKey(KeyCode::RightArrow) || Input::GetKey(KeyCode::D)) return 1;
    return 0;
}

float PlayerCarControl::GetRawThrottleInput() const {
    if (_enableVirtualPad && Held(_throttleButton)) return 1;
    return Input::GetKey(KeyCode::UpArrow) || Input::GetKey(KeyCode::W) || Input::GetKey(KeyCode::C) ? 1 : 0;
}

float PlayerCarControl::GetRawBrakeInput() const {
    if (_enableVirtualPad && Held(_brakeButton)) return 1;
    return Input::GetKey(KeyCode::DownArrow) || Input::GetKey(KeyCode::S) || Input::GetKey(KeyCode::X) ? 1 : 0;
}

void PlayerCarControl::SetAnimBool(const char* name, bool value) const {
    const PlayerController* p = player.Get();
    // With no player or no animator the call does nothing, so the input code need not check for
    // them.
    if (engine::Animator* a = p ? p->anim.Get() : nullptr) a->SetBool(name, value);
}

void PlayerCarControl::Drive() {
    CarControllerBase* car = CarController();
    if (!car) return;
    if (engine::Object* smoke = vfxSmoke.Get()) {
        // This comes before the driver check, so the smoke also follows an empty car that is still
        // rolling.
        const bool moving = car->Speed() > 1;
        if (smoke->ActiveSelf() != moving) smoke->SetActive(moving);
    }
    // An empty car has no driver's inputs: what the last driver held (a
    // pedal held as the pond put the bear out) would drive it on alone.
    const PlayerController* p = player.Get();
    const bool driven = p && p->InCar;
    // Acts on the change alone: the inputs are zeroed in the first Drive after the bear leaves,
    // not on each later frame.
    if (driven != driven_) {
        driven_ = driven;
        if (!driven) {
            car->SetSteerInput(0);
            car->SetThrottleInput(0);
            car->SetBrakeInput(0);
        }
    }
    if (!driven) return;
    // In the air the car keeps its driver's last inputs.
    if (!car->IsGrounded()) return;
    UpdateSteerInput();
    UpdateThrottleAndBrakeInput();
}

void PlayerCarControl::UpdateSteerInput() {
    CarControllerBase* car = CarController();
    float limit = 1;
    if (_steerLimitByFriction) {
        // The tightest turn the tyres can hold is v * v / (mu * g). At 10 m/s with mu 2 and
        // gravity 9.81 that is about 5.1 m; a 2.5 m wheelbase then needs about 29.4 degrees, which
        // is 0.73 of a 40 degree maximum.
        const float radius = car->Speed() * car->Speed() / (_steerMu * engine::PhysicsWorld::Get().Gravity().Magnitude());
        if (radius > 0) {
            const float ratio = car->Wheelbase() / radius;
            // A ratio above 1 has no arcsine. It means the car is slow enough for any turn, so the
            // limit stays 1.
            if (ratio <= 1 && car->MaxSteerAngle() != 0)
                limit = std::min(std::asin(ratio) * kRadToDeg / car->MaxSteerAngle(), 1.0f);
        }
    }
    const float raw = std::clamp(GetRawSteerInput(), -limit, limit);
    const float rateTime = raw == 0 ? _steerReleaseTime : _steerTime;
    // A change of direction starts from the centre.
    const bool rawRight = raw >= 0;
    // Zero counts as right. Steering at -0.6 with right pressed is set to 0 first and then ramps
    // up, while letting go glides back from -0.6.
    const bool inputRight = car->SteerInput() >= 0;
    if (raw != 0 && rawRight != inputRight) car->SetSteerInput(0);
    SetAnimBool("drive_L", raw < 0);
    SetAnimBool("drive_R", raw > 0);
    car->SetSteerInput(MoveTowards(car->SteerInput(), raw, engine::Time::DeltaTime() / rateTime));
}

void PlayerCarControl::UpdateThrottleAndBrakeInput() {
    CarControllerBase* car = CarController();
    float throttle = GetRawThrottleInput();
    float brake = GetRawBrakeInput();
    // Read before the pedals may swap, so it follows the brake pedal itself. The name differs from
    // the steering flag drive_R by case alone.
    SetAnimBool("drive_r", brake > 0 && throttle == 0);
    if (_autoShiftToReverse) {
        if (car->IsGrounded()) {
            const float v = car->ForwardSpeed() * 3.6f;
            // At the default 1 km/h, the brake pedal at 30 km/h only brakes; below 1 km/h it
            // selects reverse. Backing at 20 km/h, the throttle pedal brakes until the speed is
            // within 1 km/h of rest, then selects forward.
            if (car->Reverse() && throttle > 0 && v > -_switchToReverseSpeedKPH)
                car->SetReverse(false);
            else if (brake > 0 && v < _switchToReverseSpeedKPH)
                car->SetReverse(true);
        }
        // In reverse the brake pedal drives and the throttle pedal brakes. Swapping after the
        // shift makes a new direction count in the same frame.
        if (car->Reverse()) std::swap(throttle, brake);
    }
    const float dt = engine::Time::DeltaTime();
    car->SetThrottleInput(
        MoveTowards(car->ThrottleInput(), throttle, dt / (throttle == 0 ? _throttleReleaseTime : _throttleTime)));
    car->SetBrakeInput(MoveTowards(car->BrakeInput(), brake, dt / (brake == 0 ? _brakeReleaseTime : _brakeTime)));
}

void PlayerCarControl::Stop() {
    CarControllerBase* car = CarController();
    if (!car) return;
    // Full braking is applied at once, without the ramp that Drive uses, while the throttle goes
    // on ramping towards its pedal.
    car->SetBrakeInput(1);
    const float throttle = GetRawThrottleInput();
    const float dt = engine::Time::DeltaTime();
    car->SetThrottleInput(
        MoveTowards(car->ThrottleInput(), throttle, dt / (throttle == 0 ? _throttleReleaseTime : _throttleTime)));
}

void PlayerCarControl::OnTriggerEnter(engine::Collider& other) {
    PlayerController* p = player.Get();
    if (!p) return;
    engine::Object* o = other.GetObject();
    // The InCar test makes boarding happen once, however many attack hits follow.
    if (o->CompareTag("PlayerAttack") && !p->InCar) {
        p->InCar = true;
        p->GetTransformInCar(seat_position.Get());
    }
    if (o->CompareTag("Swim") && p->InCar) {
        // The car's inputs are not touched here: the next Drive sees the cleared flag and releases
        // them.
        p->InCar = false;
        p->ExitCar();
    }
}
