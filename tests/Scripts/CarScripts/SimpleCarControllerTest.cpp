#include <gtest/gtest.h>

#include <cmath>

#include "Scripts/CarScripts/CarTestScene.h"
#include "Scripts/CarScripts/KelmMath.h"
#include "engine/physics/Body.h"

using engine::Vector3;

TEST(SimpleCarController, TopMotorSpeedsComeFromTheTopSpeeds) {
    CarTestScene s;
    s.Load();
    SimpleCarController* car = s.Chassis();
    EXPECT_NEAR(car->_maxMotorForwardRPM, 12732.4f, 0.5f);
    EXPECT_NEAR(car->_maxMotorBackwardRPM, 4244.1f, 0.5f);
    EXPECT_FLOAT_EQ(car->MaxSpeedKPH(), 180);
}

TEST(SimpleCarController, FullThrottleFromRestIsLimitedByGrip) {
    // Mass, and the acceleration of the first 0.4 s: 2400 N m over the
    // 0.3 m wheel is 8000 N, capped at mu m g; rolling resistance takes
    // 0.015 g.
    const struct {
        float mass;
        float accel;
    } cases[] = {{1000, 8000 / 1000.0f - 0.015f * 9.81f}, {300, 2 * 9.81f - 0.015f * 9.81f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mass);
        CarTestScene s;
        s.Component("Car", "Body")["mass"] = c.mass;
        s.LoadSettled();
        s.Chassis()->SetThrottleInput(1);
        s.Seconds(0.4f);
        EXPECT_NEAR(s.Chassis()->ForwardSpeed(), c.accel * 0.4f, 0.05f * c.accel * 0.4f);
        EXPECT_NEAR(s.Chassis()->MotorRPM(), s.Chassis()->CalcMotorRPMFromSpeedKPH(s.Chassis()->SpeedKPH()), 60);
    }
}

TEST(SimpleCarController, TopSpeedHoldsForwardsAndInReverse) {
    // Reverse flag, speed at the start (m/s), and the top speed (5 m/s
    // forwards, 2.5 backwards).
    const struct {
        bool reverse;
        float start, top;
    } cases[] = {{false, 0, 5}, {false, 8, 5}, {true, 0, -2.5f}, {true, -4, -2.5f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reverse + c.start);
        CarTestScene s;
        auto& motor = s.Component("Car", "SimpleCarController");
        motor["_maxForwardSpeedKPH"] = 18;
        motor["_maxBackwardSpeedKPH"] = 9;
        s.LoadSettled();
        s.Body()->SetVelocity(Vector3(0, 0, c.start));
        s.Chassis()->SetReverse(c.reverse);
        s.Chassis()->SetThrottleInput(1);
        s.Seconds(4);
        // Forwards the torque curve fades out near the top, so drag and
        // rolling resistance hold the car a little below it; backwards the
        // full torque is cut at the top, which lets one step of drive
        // (0.16 m/s) through.
        const float speed = s.Chassis()->ForwardSpeed();
        EXPECT_LE(std::fabs(speed), std::fabs(c.top) + 0.17f);
        EXPECT_GE(std::fabs(speed), 0.9f * std::fabs(c.top));
        EXPECT_EQ(speed < 0, c.reverse);
        EXPECT_EQ(s.Chassis()->GetMotorTorque() == 0, s.Chassis()->IsExceedMaxMotorRPM());
        // The motor speed follows |v|: never negative, in reverse too.
        EXPECT_GT(s.Chassis()->MotorRPM(), 0);
    }
}

TEST(SimpleCarController, MotorSpinsFreelyInTheAirAndNeverBelowZero) {
    // Motor speed at take-off, throttle, brake, and the speed after 1 s.
    const struct {
        float rpm, throttle, brake, after;
    } cases[] = {
        // Spun up by its friction torque: 1 x 15 x 8 / 6.4 x 9.55 per second.
        {0, 1, 0, 15 * 8 / 6.4f * KelmMath::RPSToRPM},
        // Slowed by friction: 15 + 60 x rate^2, about 15.4 N m here.
        {1000, 0, 0, 1000 - 15.37f * 8 / 6.4f * KelmMath::RPSToRPM},
        // The brakes of four wheels stop it within a step or two.
        {1000, 0, 1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rpm + c.throttle + c.brake);
        CarTestScene s;
        s.Object("Car")["position"] = {0, 20, 0};
        s.Component("Car", "Body")["useGravity"] = false;
        s.Load();
        SimpleCarController* car = s.Chassis();
        car->_motorRPM = c.rpm;
        car->SetThrottleInput(c.throttle);
        car->SetBrakeInput(c.brake);
        s.Seconds(1);
        EXPECT_FALSE(car->IsGrounded());
        EXPECT_NEAR(car->MotorRPM(), c.after, 2);
        EXPECT_GE(car->MotorRPM(), 0);
    }
}

TEST(SimpleCarController, LandingMatchesTheMotorToTheCarsSpeed) {
    CarTestScene s;
    s.Object("Car")["position"] = {0, 1.2, 0};
    s.Load();
    SimpleCarController* car = s.Chassis();
    car->_motorRPM = 6000;
    s.Frames(2);
    EXPECT_GT(car->MotorRPM(), 5000);
    s.Seconds(2);
    ASSERT_TRUE(car->IsGrounded());
    EXPECT_NEAR(car->MotorRPM(), car->CalcMotorRPMFromSpeedKPH(car->SpeedKPH()), 1);
    EXPECT_LT(car->MotorRPM(), 100);
}

TEST(KelmMath, CarMathHelpers) {
    EXPECT_NEAR(KelmMath::SpeedKPHToEngineRPM(180, 1, 8, 0.3f), 12732.4f, 0.5f);
    EXPECT_NEAR(KelmMath::EngineRPMToSpeedKPH(12732.4f, 1, 8, 0.3f), 180, 0.01f);
    float t = -1;
    EXPECT_EQ(KelmMath::GetClosestPointOnLineSegment(Vector3(0, 0, 0), Vector3(0, 0, 4), Vector3(1, 0, 9), t),
              Vector3(0, 0, 4));
    EXPECT_EQ(t, 1);
    EXPECT_EQ(KelmMath::GetClosestPointOnLineSegment(Vector3(1, 1, 1), Vector3(1, 1, 1), Vector3(5, 0, 0), t),
              Vector3(1, 1, 1));
    EXPECT_EQ(t, 0);
    EXPECT_EQ(KelmMath::Modulo(-1, 3), 2);
    EXPECT_EQ(KelmMath::Modulo(7, 0), 0);
    EXPECT_NEAR(KelmMath::Modulo(-0.5f, 2.0f), 1.5f, 1e-6f);
    EXPECT_NEAR(KelmMath::CalcSignedDistance(350, 10, 360), -20, 1e-4f);
    EXPECT_NEAR(KelmMath::CalcDistance(10, 350, 360), 20, 1e-4f);
}
