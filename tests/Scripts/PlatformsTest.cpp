#include <gtest/gtest.h>

#include "DeviceTestScene.h"
#include "Scripts/LiftTrigger.h"
#include "Scripts/MotionPlate.h"
#include "Scripts/MovingPlateform.h"
#include "Scripts/PlayerController.h"
#include "Scripts/RotationPlatform.h"
#include "engine/anim/Animator.h"
#include "engine/math/MathUtil.h"

using engine::Object;
using engine::Vector3;

namespace {

std::string Plate(const std::string& name, const Vector3& at, const std::string& plateFields) {
    return R"({"name": ")" + name + R"(", "layer": 9, "position": )" + devices::Vec(at) + R"(, "components": [
        {"type": "Body", "isKinematic": true}, {"type": "BoxCollider", "size": [4, 0.5, 4]},
        {"type": "MotionPlate", )" + plateFields + R"(}], "children": [
        {"name": "Volume", "layer": 9, "position": [0, 1, 0], "components": [
          {"type": "BoxCollider", "isTrigger": true, "size": [3.8, 1.5, 3.8]}]}]})";
}

float Yaw(Object* o) { return engine::math::Repeat(o->GetTransform().EulerAngles().y, 360.0f); }

}  // namespace

TEST(MotionPlate, AShuttleWaitsGoesOutRestsAndComesHomeOnItsCycle) {
    PlayerTestScene s(1.0f / 50.0f);
    s.Load(Plate("Plate", {0, 0, 0}, R"("motion": 0, "direction": 4, "distance": 4, "timeDelay": 2)"));
    Object* plate = Object::Find("Plate");
    // Seconds since start -> height: the first pause, the outward leg half
    // way (cubic ease-out gives 7/8), the rest at the top, the way home half
    // done, the rest at home, and the second cycle's rest at the top.
    const std::pair<float, float> timeline[] = {{1.9f, 0}, {2.5f, 3.5f}, {3.9f, 4}, {4.5f, 0.5f},
                                                {5.9f, 0}, {7.9f, 4},    {9.9f, 0}};
    float now = 0;
    for (auto [t, y] : timeline) {
        s.Frames(static_cast<int>(std::lround((t - now) * 50)));
        now = t;
        EXPECT_NEAR(plate->GetTransform().Position().y, y, 0.1f) << "at " << t << " s";
    }
}

TEST(MotionPlate, AQuarterTurnerTurnsMinusNinetyForEveryDirectionButRight) {
    const std::pair<int, float> cases[] = {{0, 270}, {1, 90}, {2, 270}, {3, 270}, {4, 270}, {5, 270}};
    for (auto [direction, yaw] : cases) {
        PlayerTestScene s(1.0f / 50.0f);
        s.Load(Plate("Plate", {0, 0, 0},
                     R"("motion": 1, "timeDelay": 1, "direction": )" + std::to_string(direction)));
        Object* plate = Object::Find("Plate");
        s.Frames(225);  // 4.5 s: 20 degrees a second
        EXPECT_NEAR(Yaw(plate), yaw, 0.5f) << "direction " << direction;
        EXPECT_NEAR(engine::math::Repeat(plate->GetComponent<MotionPlate>()->euler, 360), yaw, 0.01f)
            << "direction " << direction;
        s.Frames(45);  // in the pause
        EXPECT_NEAR(Yaw(plate), yaw, 0.01f) << "direction " << direction;
        s.Frames(100);  // the next quarter turn is under way
        EXPECT_GT(std::abs(engine::math::DeltaAngle(Yaw(plate), yaw)), 30) << "direction " << direction;
    }
}

TEST(MotionPlate, TheBearStandingOnAShuttleRidesItAndLetsGoWhenItLeaves) {
    PlayerTestScene s(1.0f / 50.0f);
    s.Load(PlayerTestScene::Ground() + "," + PlayerTestScene::Camera() + "," +
           Plate("Plate", {20, 1, 0}, R"("motion": 0, "direction": 1, "distance": 4, "timeDelay": 1)") + "," +
           PlayerTestScene::PlayerJson());
    PlayerController* bear = s.Player();
    Object* plate = Object::Find("Plate");
    bear->GetTransform().SetPosition({20, 1.71f, 0});
    s.Frames(10);
    EXPECT_EQ(bear->GetObject()->Parent(), plate);
    // Every step on the plate stops the bear's own motion: a push or a fall
    // does not carry it off.
    bear->dashDirection = {9, 0, 0};
    bear->yVelocity = -5;
    s.Frames(1);
    EXPECT_EQ(bear->dashDirection, engine::Vector3());
    EXPECT_EQ(bear->yVelocity, 0);

    s.Frames(59);  // the plate has gone 4 to the right
    EXPECT_NEAR(plate->GetTransform().Position().x, 24, 0.05f);
    EXPECT_NEAR(bear->GetTransform().Position().x, 24, 0.3f);
    EXPECT_EQ(bear->GetObject()->Parent(), plate);

    bear->GetTransform().SetPosition({0, 0.46f, 0});
    s.Frames(2);
    EXPECT_EQ(bear->GetObject()->Parent(), nullptr);
}

// The plate holds its rider as a child, so the bear turns with it once: by
// the plate's quarter turn, not twice that.
TEST(MotionPlate, TheBearOnAQuarterTurnerTurnsOnceWithIt) {
    PlayerTestScene s(1.0f / 50.0f);
    s.Load(PlayerTestScene::Ground() + "," + PlayerTestScene::Camera() + "," +
           Plate("Plate", {20, 1, 0}, R"("motion": 1, "direction": 1, "timeDelay": 2)") + "," +
           PlayerTestScene::PlayerJson());
    PlayerController* bear = s.Player();
    Object* plate = Object::Find("Plate");
    bear->GetTransform().SetPosition({21, 1.71f, 0});
    s.Frames(10);
    ASSERT_EQ(bear->GetObject()->Parent(), plate);
    const float bearStart = Yaw(bear->GetObject());
    const float plateStart = Yaw(plate);
    s.Frames(250);  // the quarter turn takes 4.5 s; then the plate rests 2 s
    ASSERT_NEAR(Yaw(plate), 90, 0.01f);
    EXPECT_NEAR(engine::math::DeltaAngle(bearStart, Yaw(bear->GetObject())), 90 - plateStart, 0.5f);
    // Carried round the plate's centre: from 1 east of it to 1 south.
    EXPECT_NEAR(bear->GetTransform().Position().x, 20, 0.1f);
    EXPECT_NEAR(bear->GetTransform().Position().z, -1, 0.1f);
}

TEST(MovingPlateform, TheVolumeCarriesItsRiderAndLetsGoOnlyOfItsOwn) {
    PlayerTestScene s;
    s.Load(devices::Volume("A", {0, 0, 0}, {2, 2, 2}, R"(, {"type": "MovingPlateform"})") + "," +
           devices::Volume("B", {1.5f, 0, 0}, {2, 2, 2}, R"(, {"type": "MovingPlateform"})") + "," +
           devices::ProbeJson());
    Object* probe = devices::Probe();
    devices::PlaceProbe(s, {-0.5f, 0, 0});
    EXPECT_EQ(probe->Parent(), Object::Find("A"));
    devices::PlaceProbe(s, {0.75f, 0, 0});  // inside both: B takes it
    EXPECT_EQ(probe->Parent(), Object::Find("B"));
    devices::PlaceProbe(s, {2, 0, 0});  // out of A only
    EXPECT_EQ(probe->Parent(), Object::Find("B"));
    devices::RemoveProbe(s);
    EXPECT_EQ(probe->Parent(), nullptr);
}

TEST(RotationPlatform, SpinsAtItsSpeedThroughThePhysicsEngine) {
    PlayerTestScene s;
    s.Load(R"({"name": "Spinner", "rotation": [0, 10, 0], "components": [{"type": "Body", "isKinematic": true},
        {"type": "BoxCollider", "size": [4, 0.5, 4]}, {"type": "RotationPlatform", "rotationSpeed": 50}]})");
    Object* spinner = Object::Find("Spinner");
    float before = Yaw(spinner);
    s.Frames(50);  // one second of 0.02 s steps
    EXPECT_NEAR(engine::math::DeltaAngle(before, Yaw(spinner)), 50, 0.5f);
}

TEST(LiftTrigger, TheFirstEntryStartsTheLiftAndNothingStopsIt) {
    PlayerTestScene s;
    s.Load(R"({"name": "Lift", "components": [{"type": "Animator"}]},)" +
           devices::Volume("Step", {0, 0, 0}, {2, 2, 2}, R"(, {"type": "LiftTrigger", "liftAnimator": "Lift"})") +
           "," + devices::ProbeJson());
    auto* lift = Object::Find("Lift")->GetComponent<engine::Animator>();
    devices::PlaceProbe(s, {0, 0, 0});
    EXPECT_FLOAT_EQ(lift->GetFloat("speed"), 1.2f);
    devices::RemoveProbe(s);
    s.Frames(10);
    EXPECT_FLOAT_EQ(lift->GetFloat("speed"), 1.2f);
}
