#include <gtest/gtest.h>

#include <cmath>

#include "Scripts/CarScripts/Wheel.h"
#include "Scripts/CarScripts/CarTestScene.h"
#include "engine/core/Object.h"
#include "engine/physics/Body.h"
#include "engine/physics/Collider.h"

using engine::Vector3;

TEST(Wheel, CarSettlesOnItsTunedSprings) {
    CarTestScene s;
    s.Load();
    // Tuned from the car's mass: 250 kg per wheel at 2 Hz, damping 0.35.
    Wheel* fl = s.WheelAt("Wheel FL");
    EXPECT_NEAR(fl->SuspensionSpring(), 157.91f * 250, 1);
    EXPECT_NEAR(fl->SuspensionDamper(), 0.35f * 2 * std::sqrt(250 * 157.91f * 250), 1);
    EXPECT_NEAR(s.Body()->LocalCenterOfMass().y, 0.3f, 1e-4f);
    EXPECT_NEAR(s.Chassis()->Wheelbase(), 2.0f, 1e-5f);

    s.Seconds(3);
    // At rest each spring carries a quarter of the weight: x = g / (4 pi^2 f^2).
    const float rest = 9.81f / 157.91f;
    for (const char* name : {"Wheel FL", "Wheel FR", "Wheel RL", "Wheel RR"}) {
        Wheel* w = s.WheelAt(name);
        EXPECT_TRUE(w->Grounded()) << name;
        EXPECT_NEAR(w->_suspensionCompression, rest, 0.005f) << name;
        // The model sits on the ground, a radius above the contact.
        EXPECT_NEAR(w->Model()->GetTransform().Position().y, 0.3f, 0.01f) << name;
    }
    EXPECT_LT(s.Body()->Velocity().Magnitude(), 0.01f);
    EXPECT_NEAR(s.Car()->GetTransform().Position().y, 0.1f - rest + 0.3f, 0.01f);
}

// A lone wheel on a body held at a height over flat ground.
Wheel* PlaceLoneWheel(CarTestScene& s, float height, Wheel::HitDetectionType type = Wheel::HitDetectionType::Ray) {
    s.scene["objects"].push_back({{"name", "Probe"},
                                  {"position", {50, height, 0}},
                                  {"components", {{{"type", "Body"}, {"isKinematic", true}}}},
                                  {"children", {{{"name", "W"},
                                                 {"components", {{{"type", "Wheel"},
                                                                  {"_hitDetectionType", static_cast<int>(type)}}}}}}}});
    s.Load();
    s.Frames(2);
    return engine::Object::Find("Probe")->FindChild("W")->GetComponent<Wheel>();
}

TEST(Wheel, CompressionSpansStrokePlusRadiusAlongTheRay) {
    // Height of the wheel's mount above the ground, and the compression.
    const struct {
        float height;
        bool grounded;
        float compression;
    } cases[] = {{0.39f, true, 0.01f}, {0.3f, true, 0.1f}, {0.1f, true, 0.3f}, {0.45f, false, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.height);
        CarTestScene s;
        Wheel* wheel = PlaceLoneWheel(s, c.height);
        EXPECT_EQ(wheel->Grounded(), c.grounded);
        EXPECT_NEAR(wheel->_suspensionCompression, c.compression, 1e-3f);
        EXPECT_NEAR(wheel->SuspensionLength(), 0.1f - c.compression, 1e-3f);
    }
}

TEST(Wheel, SphereCastMeasuresFromTheWheelCentre) {
    CarTestScene s;
    Wheel* wheel = PlaceLoneWheel(s, 0.3f, Wheel::HitDetectionType::Sphere);
    ASSERT_TRUE(wheel->Grounded());
    EXPECT_NEAR(wheel->_suspensionCompression, 0.1f, 2e-3f);
}

TEST(Wheel, SpinFollowsTheSpeedOverTheGroundBeneath) {
    // The ground itself moves (a free body) or stands still.
    for (bool groundMoves : {false, true}) {
        SCOPED_TRACE(groundMoves);
        CarTestScene s;
        auto& ground = s.Object("Ground");
        ground["components"].push_back({{"type", "Body"}, {"mass", 1e6}, {"useGravity", false},
                                        {"freezePositionY", true}, {"freezeRotationX", true},
                                        {"freezeRotationY", true}, {"freezeRotationZ", true}});
        // One wheel without a model: it carries the car but never spins.
        s.Component("Car/Wheel RR", "Wheel").erase("_model");
        s.LoadSettled();
        const Vector3 v(0, 0, 2);
        s.Body()->SetVelocity(v);
        if (groundMoves) engine::Object::Find("Ground")->GetComponent<engine::Body>()->SetVelocity(v);
        s.Frames(2);
        Wheel* fl = s.WheelAt("Wheel FL");
        EXPECT_NEAR(fl->_angularVelocity, groundMoves ? 0.0f : 2 / 0.3f, 0.15f);
        EXPECT_TRUE(s.WheelAt("Wheel RR")->Grounded());
        EXPECT_EQ(s.WheelAt("Wheel RR")->_angle, 0);
        EXPECT_EQ(s.WheelAt("Wheel RR")->_angularVelocity, 0);
    }
}

TEST(Wheel, ModelIsPlacedSteeredAndCambered) {
    CarTestScene s;
    s.Component("Car/Wheel FL", "Wheel")["_camberAngle"] = 5;
    s.Component("Car/Wheel FR", "Wheel")["_camberAngle"] = 5;
    s.LoadSettled();
    Wheel* left = s.WheelAt("Wheel FL");
    Wheel* right = s.WheelAt("Wheel FR");
    EXPECT_FLOAT_EQ(left->FixedCamberAngle(), 5);
    EXPECT_FLOAT_EQ(right->FixedCamberAngle(), -5);
    // The right wheel's model leans so that its axle tips down outboard.
    const Vector3 rightAxle = right->Model()->GetTransform().Rotation() * Vector3::Right();
    EXPECT_NEAR(rightAxle.y, -std::sin(5 * 0.0174533f), 1e-3f);

    left->SetSteerAngle(30);
    EXPECT_NEAR(left->Forward().x, 0.5f, 1e-4f);
    EXPECT_TRUE(Vector3::Approximately(left->Center(), left->GetTransform().Position() -
                                                           Vector3::Up() * left->SuspensionLength(), 1e-4f));
}
