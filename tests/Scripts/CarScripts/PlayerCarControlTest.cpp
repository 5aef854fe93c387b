/*
 * Tests how button and key presses become throttle, brake and steer inputs on the chassis, and how
 * the bear gets into and out of the car. Most tests load the settled car, put the bear in it by
 * setting InCar, hold a TouchButton and step frames, then read the chassis inputs, the bear's
 * animator flags or the car's motion. The inputs move by 0.2 per frame of 0.02 s, which is where
 * most of the frame counts come from. Buttons, bear and chassis exist only once the scene has
 * loaded, so all of that comes after the load.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "Scripts/CarScripts/CarTestScene.h"
#include "engine/anim/Animator.h"
#include "engine/core/Object.h"
#include "engine/input/Input.h"
#include "engine/physics/Body.h"
#include "engine/physics/Collider.h"

using engine::Input;
using engine::KeyCode;
using engine::Object;
using engine::Vector3;

namespace {
// The car settled on the ground with the bear set behind the wheel.
void LoadDriven(CarTestScene& s) {
    // Setting the flag alone skips the boarding hit, so the bear is not made a child of the seat
    // here.
    s.LoadSettled();
    s.Player()->InCar = true;
}

// The driving poses are flags on the bear's animator, not on the car.
bool Anim(CarTestScene& s, const char* name) { return s.Player()->anim->GetBool(name); }
}  // namespace

TEST(PlayerCarControl, PedalsAndSteeringMoveAtTheirRates) {
    CarTestScene s;
    LoadDriven(s);
    CarControllerBase* car = s.Chassis();
    s.Button("Accel")->Pressed = true;
    // Three frames at 0.2 each give 0.6, and two more reach the full 1; letting go takes the same
    // five frames back to zero.
    s.Frames(3);
    EXPECT_NEAR(car->ThrottleInput(), 0.6f, 1e-4f);
    s.Frames(2);
    EXPECT_NEAR(car->ThrottleInput(), 1, 1e-4f);
    s.Button("Accel")->Pressed = false;
    s.Frames(5);
    EXPECT_NEAR(car->ThrottleInput(), 0, 1e-4f);

    s.Button("Left")->Pressed = true;
    s.Frames(5);
    EXPECT_NEAR(car->SteerInput(), -1, 1e-4f);
    EXPECT_TRUE(Anim(s, "drive_L"));
    // A swing to the other side starts from the centre.
    s.Button("Left")->Pressed = false;
    s.Button("Right")->Pressed = true;
    s.Frames(1);
    // Continuing from -1 at the normal rate would give -0.8 after this frame; 0.2 shows that the
    // old side was dropped at once.
    EXPECT_NEAR(car->SteerInput(), 0.2f, 1e-4f);
    EXPECT_FALSE(Anim(s, "drive_L"));
    EXPECT_TRUE(Anim(s, "drive_R"));
    s.Frames(4);
    EXPECT_NEAR(car->SteerInput(), 1, 1e-4f);
    s.Button("Right")->Pressed = false;
    s.Frames(5);
    EXPECT_NEAR(car->SteerInput(), 0, 1e-4f);
    EXPECT_FALSE(Anim(s, "drive_R")) << "straight on, no turning pose";
    EXPECT_FALSE(Anim(s, "drive_L"));
}

TEST(PlayerCarControl, BrakeAtStandstillShiftsToReverseAndThrottleShiftsBack) {
    CarTestScene s;
    LoadDriven(s);
    CarControllerBase* car = s.Chassis();
    s.Button("Break")->Pressed = true;
    // At rest, one frame of the brake pedal is enough to change direction.
    s.Frames(1);
    EXPECT_TRUE(car->Reverse());
    EXPECT_TRUE(Anim(s, "drive_r"));
    s.Seconds(1);
    // The brake pedal drives backwards.
    EXPECT_EQ(car->BrakeInput(), 0);
    // In reverse the pedals swap roles: the brake button feeds the throttle input and the throttle
    // button feeds the brake input.
    EXPECT_EQ(car->ThrottleInput(), 1);
    EXPECT_LT(car->ForwardSpeed(), -2);

    // Rolling backwards, the throttle pedal first brakes in reverse.
    s.Button("Break")->Pressed = false;
    s.Button("Accel")->Pressed = true;
    // Five frames swap the two inputs fully at 0.2 per frame, yet are too short to stop the car:
    // ramping up to 13.3 m/s^2, the brake takes off only about 0.8 m/s of the more than 2 m/s it
    // rolls at.
    s.Frames(5);
    EXPECT_TRUE(car->Reverse());
    EXPECT_NEAR(car->BrakeInput(), 1, 1e-4f);
    EXPECT_NEAR(car->ThrottleInput(), 0, 1e-4f);
    // Two seconds cover the rest of the stop, the shift out of reverse and the pull away forwards,
    // all with the same button held.
    s.Seconds(2);
    EXPECT_FALSE(car->Reverse());
    EXPECT_GT(car->ForwardSpeed(), 1);
}

TEST(PlayerCarControl, WithoutAutoShiftTheBrakeOnlyBrakes) {
    CarTestScene s;
    s.Component("Car", "PlayerCarControl")["_autoShiftToReverse"] = false;
    LoadDriven(s);
    s.Button("Break")->Pressed = true;
    // The same press that shifts to reverse in the test above keeps its meaning as a brake for the
    // whole second, and the car stays put.
    s.Seconds(1);
    EXPECT_FALSE(s.Chassis()->Reverse());
    EXPECT_EQ(s.Chassis()->BrakeInput(), 1);
    EXPECT_NEAR(s.Chassis()->ForwardSpeed(), 0, 0.05f);
}

TEST(PlayerCarControl, InTheAirInputsHoldAndSmokeFollowsSpeed) {
    CarTestScene s;
    s.Object("Car")["position"] = {0, 20, 0};
    s.Component("Car", "Body")["useGravity"] = false;
    s.Load();
    s.Player()->InCar = true;
    // Set on the chassis directly, so there is a value to hold: with Left pressed on the ground it
    // would run to -1 within a few frames.
    s.Chassis()->SetSteerInput(0.3f);
    s.Button("Accel")->Pressed = true;
    s.Button("Left")->Pressed = true;
    s.Body()->SetVelocity(Vector3(0, 0, 2));
    s.Frames(5);
    EXPECT_FLOAT_EQ(s.Chassis()->SteerInput(), 0.3f);
    EXPECT_EQ(s.Chassis()->ThrottleInput(), 0);
    Object* smoke = s.Car()->FindChild("Smoke");
    EXPECT_TRUE(smoke->ActiveSelf());
    // Still airborne and with the pedal still held, only the speed changes, so the smoke must
    // depend on that.
    s.Body()->SetVelocity(Vector3(0, 0, 0.5f));
    s.Frames(1);
    EXPECT_FALSE(smoke->ActiveSelf());
}

// InCar is never set here, so the smoke has to follow the car's speed alone.
TEST(PlayerCarControl, SmokeShowsWithoutADriverToo) {
    CarTestScene s;
    s.LoadSettled();
    s.Body()->SetVelocity(Vector3(0, 0, 3));
    s.Frames(1);
    EXPECT_TRUE(s.Car()->FindChild("Smoke")->ActiveSelf());
    EXPECT_EQ(s.Chassis()->ThrottleInput(), 0);
}

// The rows show which source wins: left beats right among keys and among buttons, a steering
// button beats the opposite key, and with the pad off the held buttons count for nothing while the
// keys still work.
TEST(PlayerCarControl, RawInputsFromPadAndKeys) {
    // Keys held, buttons held (L, R, accel, brake), pad on, and raw steer,
    // throttle and brake.
    const struct {
        std::vector<KeyCode> keys;
        bool left, right, accel, brake, pad;
        float steer, throttle, brakeRaw;
    } cases[] = {
        {{}, false, false, false, false, true, 0, 0, 0},
        {{KeyCode::A, KeyCode::RightArrow}, false, false, false, false, true, -1, 0, 0},
        {{KeyCode::D, KeyCode::C, KeyCode::X}, false, false, false, false, true, 1, 1, 1},
        {{KeyCode::D}, true, false, false, false, true, -1, 0, 0},
        {{}, true, true, true, false, true, -1, 1, 0},
        {{}, false, true, false, true, true, 1, 0, 1},
        {{KeyCode::W}, true, false, false, true, false, 0, 1, 0},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        const auto& c = cases[i];
        SCOPED_TRACE(i);
        CarTestScene s;
        s.Load();
        // Keys and buttons are set after the load, whose first frame therefore runs with nothing
        // pressed.
        for (KeyCode k : c.keys) Input::SetKey(k, true);
        s.Button("Left")->Pressed = c.left;
        s.Button("Right")->Pressed = c.right;
        s.Button("Accel")->Pressed = c.accel;
        s.Button("Break")->Pressed = c.brake;
        s.Driver()->SetEnableVirtualPad(c.pad);
        s.Frames(1);
        // Raw values jump straight to full within one frame, unlike the chassis inputs, which
        // would have moved by only 0.2.
        EXPECT_EQ(s.Driver()->GetRawSteerInput(), c.steer);
        EXPECT_EQ(s.Driver()->GetRawThrottleInput(), c.throttle);
        EXPECT_EQ(s.Driver()->GetRawBrakeInput(), c.brakeRaw);
        // Keys are pressed through static calls and do not belong to the scene object, so they are
        // let go of before the next case.
        Input::ReleaseAll();
    }
}

TEST(PlayerCarControl, SteeringIsLimitedByFrictionAtSpeed) {
    CarTestScene s;
    s.Component("Car", "PlayerCarControl")["_steerLimitByFriction"] = true;
    LoadDriven(s);
    s.Body()->SetVelocity(Vector3(0, 0, 10));
    s.Button("Right")->Pressed = true;
    // Without the limit five frames would reach full steer, so a sixth frame at 0.77, which is 23
    // of 30 degrees, shows the input is being held back.
    s.Frames(6);
    // R = v^2 / (mu g) = 5.1 m; asin(2 / 5.1) = 23 deg of the 30.
    EXPECT_NEAR(s.Chassis()->SteerInput(), 0.77f, 0.03f);
}

TEST(PlayerCarControl, StoppingHoldsTheBrakeAndLeavesTheSteering) {
    CarTestScene s;
    s.LoadSettled();
    CarControllerBase* car = s.Chassis();
    car->SetSteerInput(0.4f);
    s.Driver()->SetStopping(true);
    s.Button("Accel")->Pressed = true;
    // After two frames a ramped brake would stand at 0.4, as the throttle does; the full 1 shows
    // that stopping applies it at once. The steer input keeps its 0.4 and does not return to the
    // centre.
    s.Frames(2);
    EXPECT_EQ(car->BrakeInput(), 1);
    EXPECT_NEAR(car->ThrottleInput(), 0.4f, 1e-4f);
    EXPECT_FLOAT_EQ(car->SteerInput(), 0.4f);
}

TEST(PlayerCarControl, BearBoardsByAttackAndIsPutOutByWater) {
    CarTestScene s;
    s.LoadSettled();
    PlayerController* bear = s.Player();
    Object* player = bear->GetObject();
    player->GetTransform().SetPosition(Vector3(2.2f, 0.46f, 0));
    // Standing beside the car is not enough to board; the attack is what does it.
    s.Frames(1);
    ASSERT_FALSE(bear->InCar);
    TouchButton::attack = true;
    // Half a second leaves time for the swing to reach the car.
    s.Seconds(0.5f);
    ASSERT_TRUE(bear->InCar);
    Object* seat = s.Car()->FindChild("Seat");
    EXPECT_EQ(player->Parent(), seat);
    EXPECT_TRUE(s.Ui("Vehicle Inputs")->ActiveSelf());

    // A second hit while driving changes nothing: the bear is not seated again.
    seat->GetTransform().SetLocalPosition(Vector3(0, 2, 0));
    // Read after the seat has moved, so that the comparison below measures only what the second
    // hit does.
    const Vector3 seated = player->GetTransform().Position();
    s.Driver()->OnTriggerEnter(*player->FindChild("bear/Attack Trigger")->GetComponent<engine::Collider>());
    EXPECT_TRUE(bear->InCar);
    EXPECT_TRUE(Vector3::Approximately(player->GetTransform().Position(), seated, 1e-4f));

    s.Button("Accel")->Pressed = true;
    // The limit of 300 frames is 6 s; the loop ends as soon as the water puts the bear out.
    for (int i = 0; i < 300 && bear->InCar; ++i) s.Frames(1);
    ASSERT_FALSE(bear->InCar);
    EXPECT_EQ(player->Parent(), nullptr);
    EXPECT_NEAR(player->GetTransform().Up().y, 1, 1e-5f) << "out of the tilted seat upright";
    EXPECT_GT(s.Car()->GetTransform().Position().z, 20);
    EXPECT_FALSE(s.Ui("Vehicle Inputs")->ActiveSelf());
    // Put out with the pedal still held: the empty car lets go of it and
    // rolls to a stop.
    s.Frames(5);
    // Five frames at 0.2 are just enough to bring a full throttle back to zero.
    EXPECT_EQ(s.Chassis()->ThrottleInput(), 0);
    EXPECT_EQ(s.Chassis()->SteerInput(), 0);
    s.Seconds(8);
    EXPECT_LT(s.Body()->Velocity().Magnitude(), 0.5f);
    EXPECT_EQ(s.Chassis()->ThrottleInput(), 0);
    s.Button("Accel")->Pressed = false;
}

TEST(PlayerCarControl, WaterWithoutADriverDoesNothing) {
    CarTestScene s;
    s.Object("Car")["position"] = {0, 0.4, 22};
    s.LoadSettled();
    // At 5 m/s the car passes z = 25 within the second, so it has driven on through the water and
    // was not stopped by it, while the bear keeps its place at the top level and its own inputs on
    // screen.
    s.Body()->SetVelocity(Vector3(0, 0, 5));
    s.Seconds(1);
    EXPECT_GT(s.Car()->GetTransform().Position().z, 25);
    EXPECT_FALSE(s.Player()->InCar);
    EXPECT_EQ(s.Player()->GetObject()->Parent(), nullptr);
    EXPECT_TRUE(s.Ui("Inputs")->ActiveSelf());
}
