#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "PlayerTestScene.h"
#include "Scripts/AutoDestroy.h"
#include "Scripts/CameraController.h"
#include "Scripts/Joystick.h"
#include "engine/audio/Audio.h"
#include "engine/math/MathUtil.h"
#include "engine/platform/Platform.h"
#include "engine/render/Camera.h"
#include "engine/time/Time.h"
#include "engine/ui/UI.h"

using engine::Object;
using engine::Vector2;

namespace {
const char* kStick = R"({"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
  {"name": "Joystick", "position": [300, 300, 0],
   "components": [{"type": "RectTransform", "size": [384, 384]}, {"type": "Image"}, {"type": "Joystick"}],
   "children": [{"name": "Knob", "position": [300, 300, 0], "components": [{"type": "RectTransform"}]}]},
  {"name": "Cam", "position": [1800, 500, 0],
   "components": [{"type": "RectTransform"}, {"type": "Image"}, {"type": "TouchButton", "buttonType": 2}]},
  {"name": "Jump", "position": [1600, 200, 0],
   "components": [{"type": "RectTransform"}, {"type": "Image"}, {"type": "TouchButton", "buttonType": 0}]}]})";
}  // namespace

TEST(Joystick, DeflectionTable) {
    PlayerTestScene s(1.0f / 60.0f);
    s.Load(kStick);
    Object* stick = Object::Find("Canvas/Joystick");
    auto* j = stick->GetComponent<Joystick>();
    ASSERT_EQ(j->stickSize, 192);
    const Vector2 c(300, 300);
    struct Case {
        bool tap;
        Vector2 offset;
        Vector2 raw;
    } cases[] = {
        {true, {0, 0}, {0, 0}},          // a tap at the very centre
        {true, {1, 0}, {1, 0}},          // any tap off-centre is a full push
        {false, {15, 0}, {0, 0}},        // central tenth of the radius
        {false, {0, 19}, {0, 0}},        // 19 is the tenth of 192, still dead
        {false, {100, 5}, {100.0f / 192, 0}},  // y inside the per-axis dead zone
        {false, {1000, 1000}, {0.70710678f, 0.70710678f}},  // beyond the rim
    };
    for (const Case& k : cases) {
        if (k.tap)
            engine::UI::PointerDown(stick, c + k.offset);
        else
            engine::UI::Drag(stick, c + k.offset, k.offset);
        EXPECT_NEAR(j->rawInput.x, k.raw.x, 1e-4f) << k.offset.x << "," << k.offset.y;
        EXPECT_NEAR(j->rawInput.y, k.raw.y, 1e-4f) << k.offset.x << "," << k.offset.y;
    }
    // The knob stays on the rim.
    engine::Vector3 knob = Joystick::rect->GetTransform().Position();
    EXPECT_NEAR(Vector2::Distance({knob.x, knob.y}, c), 192, 1e-3f);
}

TEST(Joystick, InputLagsAndSnapsToZeroAfterRelease) {
    PlayerTestScene s(1.0f / 60.0f);
    s.Load(kStick);
    Object* stick = Object::Find("Canvas/Joystick");
    engine::UI::PointerDown(stick, {300, 300});
    engine::UI::Drag(stick, {900, 300}, {600, 0});
    s.Frames(1);
    EXPECT_NEAR(Joystick::input.x, 5.0f / 60.0f, 1e-4f);
    s.Frames(120);
    EXPECT_NEAR(Joystick::input.x, 1.0f, 1e-3f);
    engine::UI::PointerUp(stick, {900, 300});
    float last = Joystick::input.x;
    bool snapped = false;
    for (int i = 0; i < 120 && !snapped; ++i) {
        s.Frames(1);
        float x = Joystick::input.x;
        if (x == 0) {
            snapped = true;
            EXPECT_LT(last * (1 - 5.0f / 60.0f), 0.1f) << "snaps once shorter than 0.1";
        } else {
            EXPECT_GE(x * 1.0001f, 0.1f);
        }
        last = x;
    }
    EXPECT_TRUE(snapped);
}

// Put away (the pause menu opening), the knob goes back to the middle of the
// stick where it is drawn now: a resized window lays the stick out elsewhere,
// and the knob stood where the stick had been until the next touch.
TEST(Joystick, PutAwayTheKnobGoesBackToWhereTheStickIsNow) {
    PlayerTestScene s(1.0f / 60.0f);
    s.Load(kStick);
    s.Frames(1);
    Object* stick = Object::Find("Canvas/Joystick");
    stick->GetTransform().SetPosition({500, 420, 0});
    stick->SetActive(false);
    const engine::Vector3 knob = stick->Child(0)->GetTransform().Position();
    EXPECT_NEAR(knob.x, 500, 1e-3f);
    EXPECT_NEAR(knob.y, 420, 1e-3f);
}

TEST(TouchButton, CameraTapPulsesTwiceAndJumpOutlivesRelease) {
    PlayerTestScene s(1.0f / 60.0f);
    s.Load(kStick);
    Object* cam = Object::Find("Canvas/Cam");
    engine::UI::PointerDown(cam, {1800, 500});
    EXPECT_TRUE(TouchButton::_camera);
    s.Frames(1);
    EXPECT_FALSE(TouchButton::_camera);
    engine::UI::PointerUp(cam, {1800, 500});
    EXPECT_TRUE(TouchButton::_camera);
    s.Frames(1);
    EXPECT_FALSE(TouchButton::_camera);

    // A jump press stays until the bear takes it, whatever the release.
    Object* jump = Object::Find("Canvas/Jump");
    EXPECT_FALSE(TouchButton::jump);
    engine::UI::PointerDown(jump, {1600, 200});
    EXPECT_TRUE(TouchButton::jump);
    engine::UI::PointerUp(jump, {1600, 200});
    s.Frames(2);
    EXPECT_TRUE(TouchButton::jump);
    EXPECT_FALSE(TouchButton::_camera) << "a jump is not a camera tap";
}

TEST(AutoDestroy, PitchRangeExcludesMaxAndLifetimeIsGameTime) {
    PlayerTestScene s(0.1f);
    s.Load(R"({"name": "Blip", "components": [{"type": "AudioSource"}, {"type": "AutoDestroy", "time": 2}]})");
    Object* blip = Object::Find("Blip");
    auto* fx = blip->GetComponent<AutoDestroy>();
    auto* source = blip->GetComponent<engine::AudioSource>();
    for (int i = 0; i < 200; ++i) {
        fx->SoundFX(90, 110);
        int hundredths = static_cast<int>(source->pitch * 100 + 0.5f);
        EXPECT_GE(hundredths, 90);
        EXPECT_LT(hundredths, 110);
    }
    engine::Time::SetTimeScale(0);
    s.Frames(40);
    EXPECT_NE(Object::Find("Blip"), nullptr);
    engine::Time::SetTimeScale(1);
    s.Frames(21);
    EXPECT_EQ(Object::Find("Blip"), nullptr);
}

TEST(CameraController, WallPullsInAtOnceHoldsThenBacksOutSlowly) {
    PlayerTestScene s(1.0f / 60.0f);
    s.Load(R"({"name": "Bear", "position": [0, 1, 0]},
              {"name": "Cam", "position": [0, 1, 0], "components": [{"type": "CameraController", "player": "Bear", "wallCheckLayers": 1}]},
              {"name": "Wall", "position": [0, 1, -3], "components": [{"type": "BoxCollider", "size": [20, 20, 0.2]}]})");
    auto* cam = Object::Find("Cam")->GetComponent<CameraController>();
    Object* wall = Object::Find("Wall");
    wall->SetActive(false);
    const float dt = 1.0f / 60.0f;
    // From the bear outwards at 5 per second.
    float prev = cam->CurrentDistance();
    s.Frames(1);
    EXPECT_NEAR(cam->CurrentDistance() - prev, 5 * dt, 1e-4f);
    s.Frames(120);
    ASSERT_NEAR(cam->CurrentDistance(), 7, 0.05f);
    wall->SetActive(true);
    s.Frames(1);
    // In the very frame the wall comes between, the camera stands in front
    // of it: 0.15 short of it, the sphere's radius 0.2 in front of it.
    float held = cam->CurrentDistance();
    EXPECT_NEAR(held, 2.9f - 0.2f - 0.15f, 0.05f);
    EXPECT_GT(Object::Find("Cam")->GetTransform().Position().z, -2.9f + 0.2f);
    s.Frames(60);
    EXPECT_FLOAT_EQ(cam->CurrentDistance(), held);
    wall->SetActive(false);
    s.Frames(8);  // 0.133 s: still held
    EXPECT_FLOAT_EQ(cam->CurrentDistance(), held);
    s.Frames(2);
    prev = cam->CurrentDistance();
    s.Frames(1);
    EXPECT_NEAR(cam->CurrentDistance() - prev, 5 * dt, 1e-4f);
}

// Pulled in by a wall close behind the bear (a doorway's), the risen camera
// frames the whole bear, from its feet to the top of its head and ears,
// inside the picture's inner nine tenths (looking at its pivot, the head
// ran up to the picture's top edge).
TEST(CameraController, PulledInCloseItFramesTheWholeBear) {
    PlayerTestScene s(1.0f / 60.0f);
    engine::Platform::SetScreenSize(1920, 1080);
    s.Load(R"({"name": "Bear", "position": [0, 1, 0]},
              {"name": "Cam", "position": [0, 1, 0], "components": [{"type": "Camera"}, {"type": "CameraController", "player": "Bear", "wallCheckLayers": 1}]},
              {"name": "Wall", "position": [0, 1, -2.9], "components": [{"type": "BoxCollider", "size": [20, 20, 0.2]}]})");
    s.Frames(120);
    auto* view = Object::Find("Cam")->GetComponent<engine::Camera>();
    const float away = engine::Vector3::Distance(Object::Find("Cam")->GetTransform().Position(), {0, 1, 0});
    ASSERT_LT(away, 4.0f) << "pulled in";
    for (float up : {-0.45f, 1.75f}) {
        const engine::Vector3 at = view->WorldToScreenPoint({0, 1 + up, 0});
        EXPECT_GT(at.z, 0);
        EXPECT_GT(at.y, 1080 * 0.05f) << up;
        EXPECT_LT(at.y, 1080 * 0.95f) << up;
    }
}

// An enemy that comes between the bear and the camera is seen past, as the
// cage's bars are: the camera neither snaps in nor rises over the bear's head.
TEST(CameraController, AnEnemyBetweenTheBearAndTheCameraDoesNotPullItIn) {
    PlayerTestScene s(1.0f / 60.0f);
    s.Load(R"({"name": "Bear", "position": [0, 1, 0]},
              {"name": "Cam", "position": [0, 1, 0], "components": [{"type": "CameraController", "player": "Bear", "wallCheckLayers": 1}]},
              {"name": "Rabbit", "position": [0, 1, -3], "components": [{"type": "BoxCollider", "size": [1.5, 1.5, 1]}, {"type": "Enemy"}]})");
    auto* cam = Object::Find("Cam")->GetComponent<CameraController>();
    s.Frames(120);
    EXPECT_NEAR(cam->CurrentDistance(), 7, 0.05f);
    EXPECT_LT(Object::Find("Cam")->GetTransform().Position().z, -6.5f);
}

// Pulled in by a wall right behind the bear, the camera rises over it, but
// never through a ceiling above: it stops below one, however low.
TEST(CameraController, PulledInCloseItRisesOverTheBearUpToTheCeiling) {
    struct Case {
        const char* name;
        float ceiling;  // the underside's height, 0 for none
        float lowest, highest;
    };
    for (const Case& c : {Case{"open sky", 0, 3.5f, 4.6f}, Case{"a ceiling at 2.6", 2.6f, 1.5f, 2.45f}}) {
        SCOPED_TRACE(c.name);
        PlayerTestScene s(1.0f / 60.0f);
        std::string ceiling;
        if (c.ceiling > 0)
            ceiling = R"(,{"name": "Ceiling", "position": [0, )" + std::to_string(c.ceiling + 0.1f) +
                      R"(, -0.5], "components": [{"type": "BoxCollider", "size": [20, 0.2, 2]}]})";
        s.Load(R"({"name": "Bear", "position": [0, 1, 0]},
                  {"name": "Cam", "position": [0, 1, 0], "components": [{"type": "CameraController", "player": "Bear", "wallCheckLayers": 1}]},
                  {"name": "Wall", "position": [0, 1, -0.8], "components": [{"type": "BoxCollider", "size": [20, 20, 0.2]}]})" +
               ceiling);
        s.Frames(120);
        const engine::Vector3 at = Object::Find("Cam")->GetTransform().Position();
        EXPECT_GT(at.y, c.lowest);
        EXPECT_LT(at.y, c.highest);
        EXPECT_GT(at.z, -0.7f) << "in front of the wall";
    }
}

// The focus mode places the camera behind the bear, facing the target; close
// to the target it keeps the facing it had, so the stick keeps its meaning
// while the bear steps round the target. Placed at once, it stands there on
// the spot, with no sweep from where it was.
TEST(CameraController, FocusHoldsItsFacingCloseToTheTargetAndCanBePlacedAtOnce) {
    PlayerTestScene s(1.0f / 60.0f);
    s.Load(R"({"name": "Bear", "position": [0, 0, -10]},
              {"name": "Boss", "position": [0, 0, 0]},
              {"name": "Cam", "position": [50, 1, 50], "components": [{"type": "CameraController", "player": "Bear",
                "focusTarget": "Boss", "mode": 2}]})");
    auto* cam = Object::Find("Cam")->GetComponent<CameraController>();
    engine::Transform& camera = cam->GetTransform();
    engine::Transform& bear = Object::Find("Bear")->GetTransform();
    cam->PlaceAtFocus();
    // 2 above and 6 behind the bear, on the far side from the boss.
    EXPECT_LT(engine::Vector3::Distance(camera.Position(), {0, 2, -16}), 1e-3f);
    s.Frames(60);
    EXPECT_LT(engine::Vector3::Distance(camera.Position(), {0, 2, -16}), 0.01f);

    // Round the boss at 3: the camera keeps looking north over the bear.
    for (float a : {90.0f, 180.0f, 270.0f}) {
        const float r = a * engine::math::Deg2Rad;
        bear.SetPosition({3 * std::sin(r), 0, -3 * std::cos(r)});
        s.Frames(60);
        const engine::Vector3 behind = bear.Position() + engine::Vector3(0, 2, -6);
        EXPECT_LT(engine::Vector3::Distance(camera.Position(), behind), 0.05f) << a;
    }
    // Clear of the boss to its east: the camera turns to face it again.
    bear.SetPosition({10, 0, 0});
    s.Frames(60);
    EXPECT_LT(engine::Vector3::Distance(camera.Position(), {16, 2, 0}), 0.05f);
}

// A boss whose drawn body is known, lying still between the held camera and
// the bear a step beyond it, has the camera turn round the bear, a little a
// frame, until the bear is seen beside it. Sliding through the view, it
// leaves the camera where it was.
TEST(CameraController, FocusTurnsRoundTheBearPastABossLyingStillInTheWay) {
    for (const bool still : {true, false}) {
        SCOPED_TRACE(still ? "lying still" : "sliding");
        PlayerTestScene s(1.0f / 60.0f);
        s.Load(R"({"name": "Bear", "position": [0, 0, -10]},
                  {"name": "Boss", "position": [0, 0, 0], "components": [{"type": "BossCamera", "drawnRadius": 2.9,
                    "drawnHeight": 2.5}]},
                  {"name": "Cam", "position": [0, 2, -16], "components": [{"type": "Camera"}, {"type": "CameraController",
                    "player": "Bear", "focusTarget": "Boss", "mode": 2}]})");
        auto* cam = Object::Find("Cam")->GetComponent<CameraController>();
        engine::Transform& camera = cam->GetTransform();
        engine::Transform& boss = Object::Find("Boss")->GetTransform();
        const engine::Vector3 bear{0, 0, 3.5f};
        cam->PlaceAtFocus();
        Object::Find("Bear")->GetTransform().SetPosition(bear);
        // Where the held facing puts it: 6 south of the bear, the boss between.
        const engine::Vector3 held = bear + engine::Vector3(0, 2, -6);
        auto aroundTheBear = [&] {
            const engine::Vector3 off = camera.Position() - bear;
            return std::atan2(std::abs(off.x), -off.z) * engine::math::Rad2Deg;
        };
        float widest = 0, last = 0;
        for (int i = 0; i < 120; ++i) {
            if (!still) boss.SetPosition(boss.Position() + engine::Vector3(i % 2 ? 0.2f : -0.2f, 0, 0));
            s.Frames(1);
            if (i > 10) widest = std::max(widest, std::abs(aroundTheBear() - last));
            last = aroundTheBear();
        }
        if (still) {
            EXPECT_GT(aroundTheBear(), 45) << "still behind the boss";
            EXPECT_LT(widest, 3) << "degrees in a frame";
            EXPECT_NEAR(engine::Vector3::Distance(camera.Position(), bear), engine::Vector3(0, 2, -6).Magnitude(), 0.1f);
        } else {
            EXPECT_LT(engine::Vector3::Distance(camera.Position(), held), 0.05f);
        }
    }
}
