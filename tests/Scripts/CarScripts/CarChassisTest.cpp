/*
 * Runs the car's chassis in the physics engine and compares its yaw rate, speed and summed force
 * with values worked out by hand. Each test builds its own CarTestScene, edits the scene data
 * where needed, loads it, then sets velocities and inputs directly on the body and the chassis. A
 * frame is one physics step of 0.02 s, so frame counts stand for exact times. Edits to the scene
 * data have to come before the load, which hands the engine a text copy of it.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "Scripts/CarScripts/CarTestScene.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"
#include "engine/physics/Body.h"

using engine::Vector3;

namespace {
// Radians per degree: the 60 deg/s floor becomes 60 * 0.0174533 = 1.047 rad/s.
constexpr float kDeg = 0.0174533f;

// The car settled on the ground with the motor's engine braking switched
// off, so that only the chassis' own forces act.
void LoadBareChassis(CarTestScene& s) {
    // Both bounds go to zero, so that no motor friction mixes into the speeds and yaw rates the
    // tests predict.
    auto& chassis = s.Component("Car", "SimpleCarController");
    chassis["_minMotorFrictionTorque"] = 0;
    chassis["_maxMotorFrictionTorque"] = 0;
    s.LoadSettled();
}
}  // namespace

TEST(CarChassis, YawRateFollowsTheBicycleModelWithTheTurnSpeedAsFloor) {
    for (float speed : {3.0f, 30.0f}) {
        SCOPED_TRACE(speed);
        CarTestScene s;
        LoadBareChassis(s);
        s.Body()->SetVelocity(Vector3(0, 0, speed));
        s.Chassis()->SetSteerInput(1);
        // The yaw rate starts near zero and needs these 0.4 s to climb to its target.
        s.Frames(20);
        // Slow: v sin(30 deg) / wheelbase, well under the grip limit. Fast:
        // the bicycle model asks 7.5 rad/s and grip allows 0.65 rad/s; the
        // 60 deg/s floor wins.
        const float yawRate = speed < 10 ? s.Chassis()->_forwardSpeed * 0.5f / 2.0f : 60 * kDeg;
        // The slow case uses the speed the car has now, which may have dropped since the start: 3
        // m/s would give 3 * 0.5 / 2 = 0.75 rad/s.
        EXPECT_NEAR(s.Chassis()->_angularVelocity, yawRate, 0.05f * yawRate);
        EXPECT_NEAR(s.Body()->AngularVelocity().y, s.Chassis()->_angularVelocity, 0.02f);
        // Steering right turns the nose towards +x.
        EXPECT_GT(s.Car()->GetTransform().Forward().x, 0);
    }
}

TEST(CarChassis, WithoutSteerTheYawRateIsDrivenToZero) {
    CarTestScene s;
    LoadBareChassis(s);
    // Seeding the chassis' own yaw rate, not the body's, gives the decay something to work on
    // without steering first.
    s.Chassis()->_angularVelocity = 1;
    float previous = 1;
    for (int i = 0; i < 40; ++i) {
        s.Frames(1);
        const float now = s.Chassis()->_angularVelocity;
        // Checked on every frame, so a rate that swings past zero and comes back fails even if it
        // ends at zero.
        EXPECT_LE(now, previous + 1e-6f);
        EXPECT_GE(now, -1e-3f);
        previous = now;
    }
    EXPECT_NEAR(previous, 0, 1e-3f);
}

// The turn speed floor must not spin a parked car: the front wheels swing to the full 30 degrees
// while the yaw rate stays at zero and the rear wheels stay straight.
TEST(CarChassis, AtStandstillFullSteerTurnsNothing) {
    CarTestScene s;
    LoadBareChassis(s);
    s.Chassis()->SetSteerInput(-1);
    s.Seconds(0.5f);
    EXPECT_NEAR(s.Chassis()->_angularVelocity, 0, 1e-4f);
    EXPECT_NEAR(s.Car()->GetTransform().Forward().x, 0, 1e-3f);
    EXPECT_FLOAT_EQ(s.WheelAt("Wheel FL")->SteerAngle(), -30);
    EXPECT_FLOAT_EQ(s.WheelAt("Wheel RL")->SteerAngle(), 0);
}

TEST(CarChassis, KeptYawRateOutlivesAnOutsideResetOfTheBody) {
    CarTestScene s;
    LoadBareChassis(s);
    s.Chassis()->_angularVelocity = 0.5f;
    s.Frames(1);
    const float kept = s.Chassis()->_angularVelocity;
    // The kept rate must still be clearly above zero here, or the comparison after the reset would
    // prove little.
    ASSERT_GT(kept, 0.1f);
    s.Body()->SetVelocity(Vector3());
    s.Body()->SetAngularVelocity(Vector3());
    EXPECT_FLOAT_EQ(s.Chassis()->_angularVelocity, kept);
    // One step is enough for the chassis to write its kept rate back to the body that was just
    // zeroed.
    s.Frames(1);
    EXPECT_GT(s.Body()->AngularVelocity().y, 0.5f * kept);
}

TEST(CarChassis, SidewaysGripCancelsSlideUnlessPeakSlipIsZero) {
    for (float peak : {5.0f, 0.0f}) {
        SCOPED_TRACE(peak);
        CarTestScene s;
        s.Component("Car", "SimpleCarController")["_peakFrictionSlipAngle"] = peak;
        s.LoadSettled();
        s.Body()->SetVelocity(Vector3(2, 0, 0));
        s.Frames(1);
        // 45 deg of slip: full grip, at most mu g of sideways deceleration.
        if (peak > 0) {
            EXPECT_NEAR(s.Body()->Velocity().x, 2 - 2 * 9.81f * 0.02f, 0.03f);
        }
        // At about 19.6 m/s^2 the 2 m/s slide is gone in roughly 0.1 s, so half a second is ample;
        // with a peak of zero there is no sideways grip and the slide keeps its speed.
        s.Seconds(0.5f);
        EXPECT_NEAR(s.Body()->Velocity().x, peak > 0 ? 0.0f : 2.0f, 0.03f);
    }
}

// Let go of at 10 m/s, the car coasts to a stop: rolling resistance (0.015
// of the weight) takes about 0.15 m/s off each second on top of the air's drag.
TEST(CarChassis, ACoastingCarSlowsByItsRollingResistance) {
    auto coast = [](float coefficient) {
        CarTestScene s;
        LoadBareChassis(s);
        s.Chassis()->SetRollingResistanceCoef(coefficient);
        s.Body()->SetVelocity(Vector3(0, 0, 10));
        s.Frames(100);  // 2 s
        return s.Chassis()->ForwardSpeed();
    };
    // Both runs feel nearly the same air drag, so subtracting them leaves the rolling part: 2 s *
    // 0.015 * 9.81 = 0.29 m/s.
    const float rolling = coast(0.015f), free = coast(0);
    EXPECT_LT(rolling, 10);
    EXPECT_NEAR(free - rolling, 2 * 0.015f * 9.81f, 0.05f);
}

TEST(CarChassis, BrakesStopTheCarButNeverPushItBackwards) {
    // Speed when the brake goes on, and the speed 0.2 s later.
    const struct {
        float speed;
        float after;
    } cases[] = {
        {0, 0},
        {1, 0},
        // Four wheels of 1000 N m over a 0.3 m radius: 13.3 m/s^2, plus
        // rolling resistance.
        {10, 10 - 0.2f * (4000 / 0.3f + 0.015f * 9810) / 1000},
    };
    // For 10 m/s the deceleration is (13333 + 147) / 1000 = 13.5 m/s^2, which leaves about 7.3 m/s
    // after 0.2 s. From 1 m/s the car stops within 0.08 s, so the remaining frames test that the
    // brake then holds it.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.speed);
        CarTestScene s;
        LoadBareChassis(s);
        s.Body()->SetVelocity(Vector3(0, 0, c.speed));
        s.Chassis()->SetBrakeInput(1);
        float lowest = c.speed;
        for (int i = 0; i < 10; ++i) {
            s.Frames(1);
            // The lowest speed of all frames is kept, because a brief push backwards could be gone
            // again by the last one.
            lowest = std::min(lowest, s.Chassis()->ForwardSpeed());
        }
        EXPECT_NEAR(s.Chassis()->ForwardSpeed(), c.after, 0.1f);
        EXPECT_GT(lowest, -0.01f);
    }
}

TEST(CarChassis, InTheAirOnlyDragAndDownforceActAndSteeringStillShows) {
    // Drag, downforce and reduction, and the force they make at 10 m/s.
    const struct {
        float drag, downforce, reduction;
        Vector3 force;
    } cases[] = {
        {1.5f, 0, 0, {0, 0, -150}},
        {0, 2, 0, {0, -200, 0}},
        {1.5f, 2, 0.5f, {0, -100, -75}},
        {1.5f, 2, 1, {0, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reduction);
        CarTestScene s;
        auto& chassis = s.Component("Car", "SimpleCarController");
        chassis["_airResistanceCoef"] = c.drag;
        chassis["_downforceCoef"] = c.downforce;
        chassis["_airResistanceReduction"] = c.reduction;
        // High up and without gravity, the car touches nothing and no weight enters the force.
        s.Object("Car")["position"] = {0, 20, 0};
        s.Component("Car", "Body")["useGravity"] = false;
        s.Load();
        s.Chassis()->SetSteerInput(0.5f);
        s.Body()->SetVelocity(Vector3(0, 0, 10));
        // A single frame, so the force is still the one for 10 m/s. Both forces grow with the
        // square of speed: 1.5 * 100 = 150 and 2 * 100 = 200, and a reduction of 0.5 halves each.
        s.Frames(1);
        CarControllerBase* car = s.Chassis();
        EXPECT_FALSE(car->IsGrounded());
        EXPECT_TRUE(Vector3::Approximately(car->_totalForce, c.force, 0.5f));
        EXPECT_EQ(car->_groundNormal, Vector3());
        EXPECT_EQ(car->_normalForce, 0);
        EXPECT_NEAR(s.Car()->FindChild("Handle Bars")->GetTransform().LocalEulerAngles().y, 15, 1e-3f);
        // Half steer of the 30 degree maximum is 15, and the handle bars turn by the same angle.
        EXPECT_FLOAT_EQ(s.WheelAt("Wheel FR")->SteerAngle(), 15);
    }
}

TEST(CarChassis, InputsAndSettingsAreClampedOnWrite) {
    CarTestScene s;
    s.Load();
    CarControllerBase* car = s.Chassis();
    car->SetSteerInput(-3);
    car->SetThrottleInput(2);
    car->SetBrakeInput(-1);
    // The radius stops just above zero because torque is divided by it to get a force.
    car->SetWheelRadius(0);
    car->SetMu(-1);
    car->SetAirResistanceReduction(4);
    // No frame runs between the writes and these reads, so the limits must be applied by the
    // setters themselves.
    EXPECT_EQ(car->SteerInput(), -1);
    EXPECT_EQ(car->ThrottleInput(), 1);
    EXPECT_EQ(car->BrakeInput(), 0);
    EXPECT_FLOAT_EQ(car->WheelRadius(), 0.001f);
    EXPECT_EQ(car->Mu(), 0);
    EXPECT_EQ(car->AirResistanceReduction(), 1);
}

TEST(CarChassis, WheelsInOneRowLeaveTheCarUnsteeredButSound) {
    CarTestScene s;
    for (const char* name : {"Wheel RL", "Wheel RR"}) {
        // Taken by reference, so that moving the wheels changes the scene itself and not a copy.
        auto& wheels = s.Object("Car")["children"];
        for (auto& w : wheels)
            if (w["name"] == name) w["position"][2] = 1.0;
    }
    s.LoadSettled();
    // With both axles at z = 1 the wheelbase is zero, and the bicycle model's v sin(angle) /
    // wheelbase would divide by it; the finite checks below catch an infinity or NaN reaching the
    // body.
    EXPECT_EQ(s.Chassis()->Wheelbase(), 0);
    s.Body()->SetVelocity(Vector3(0, 0, 3));
    s.Chassis()->SetSteerInput(1);
    s.Frames(10);
    EXPECT_TRUE(std::isfinite(s.Body()->AngularVelocity().y));
    EXPECT_TRUE(std::isfinite(s.Car()->GetTransform().Position().z));
    EXPECT_TRUE(engine::Log::Contains("stand at one z position"));
}
