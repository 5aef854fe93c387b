/*
 * Plays small scenes of ambient scripts (birds, fish, a clock, a fan, a sign) in a running engine
 * and checks what they do over simulated time. Each test builds a LifeScene, hands its objects as
 * JSON to Load, which also plays the first frame, then steps further frames and reads transforms,
 * animations or script fields. Time is counted in frames of kFrame seconds, so durations are
 * turned into frame counts. Settings, log, platform and scene data are reached through static
 * calls, so two LifeScenes must not be alive at once.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "Scripts/AnimationOffset.h"
#include "Scripts/BirdTrigger.h"
#include "Scripts/Clock.h"
#include "Scripts/FishMovement.h"
#include "Scripts/LookAtCamera.h"
#include "engine/anim/LegacyAnimation.h"
#include "engine/core/Engine.h"
#include "engine/core/Object.h"
#include "engine/log/Log.h"
#include "engine/platform/Platform.h"
#include "engine/scene/SceneManager.h"
#include "engine/store/SettingsStore.h"
#include "engine/store/TempFolder.h"
#include "engine/time/Random.h"

using engine::Object;
using engine::Quaternion;
using engine::Vector3;

namespace {

// Seconds per frame, so 50 frames make one second. LifeScene uses it for the fixed step too, which
// keeps physics and frames in step.
constexpr float kFrame = 0.02f;

class LifeScene {
public:
    // Settings, log and platform are put in a known state before the engine is built on them. The
    // fixed seed makes draws from engine::Random repeat from run to run.
    LifeScene() {
        engine::Settings::Open(folder.Path());
        engine::Log::ClearLines();
        engine::Platform::Reset();
        engine::EngineConfig cfg;
        cfg.frameTime = kFrame;
        cfg.fixedStep = kFrame;
        run = std::make_unique<engine::Engine>(cfg);
        engine::Random::Seed(7);
    }
    // The engine goes first, while the settings are still open for objects torn down with it. The
    // folder is a member, so it outlives this body and is removed after Close.
    ~LifeScene() {
        run.reset();
        engine::Settings::Close();
        engine::Platform::Reset();
    }
    // Takes a comma-separated list of objects and wraps it into a whole scene. The frame at the
    // end lets the scripts start, so a test can look at them straight away.
    void Load(const std::string& objects) {
        engine::SceneManager::SetSceneData("life", R"({"objects": [)" + objects + "]}");
        engine::SceneManager::LoadFirstScene("life");
        run->Frame();
    }
    void Frames(int n) { run->RunFrames(n); }

    TempFolder folder;
    std::unique_ptr<engine::Engine> run;
};

std::string Bird(const std::string& name, float x, bool animated) {
    const std::string anim = animated ? R"({"type": "LegacyAnimation", "clips": [
        {"name": "bird_idle", "length": 1, "loop": true}, {"name": "bird_jump", "length": 0.5},
        {"name": "bird_fly", "length": 0.5, "loop": true}]})"
                                      : "";
    return R"({"name": ")" + name + R"(", "position": [)" + std::to_string(x) + R"(, 0, 0], "components": [)" + anim +
           "]}";
}

// The order of the children matters: B, without clips, is index 1 in the trigger's per-bird lists.
std::string Flock() {
    return R"({"name": "Flock", "tag": "Birds", "components": [
        {"type": "BoxCollider", "isTrigger": true, "size": [4, 2, 4]}, {"type": "BirdTrigger"}],
        "children": [)" +
           Bird("A", -1, true) + "," + Bird("B", 0, false) + "," + Bird("C", 1, true) + "]}";
}

// Degrees between the hand and the wanted dial position, 0 when they match. The 30 about y is the
// turn of the clock's face.
float HandAngle(Object* hand, float dialDegrees) {
    return Quaternion::Angle(hand->GetTransform().Rotation(), Quaternion::Euler(0, 30, dialDegrees));
}

}  // namespace

TEST(BirdTrigger, IdlesUntilFlyAwayThenTheFlockGoesWhenTheShortestFlightEnds) {
    LifeScene s;
    s.Load(Flock());
    auto* flock = Object::Find("Flock")->GetComponent<BirdTrigger>();
    ASSERT_EQ(flock->birdTransforms.size(), 3u);
    EXPECT_FALSE(flock->birdAnimations[1]);
    EXPECT_TRUE(engine::Log::Contains("Missing Animation component on: B"));

    s.Frames(2);
    auto* a = Object::Find("Flock/A")->GetComponent<engine::LegacyAnimation>();
    EXPECT_TRUE(a->IsPlaying("bird_idle"));
    s.Frames(300);  // hops between idles, turning about in place
    EXPECT_EQ(Object::Find("Flock/A")->GetTransform().Position(), Vector3(-1, 0, 0));

    const Vector3 startA = Object::Find("Flock/A")->GetTransform().Position();
    flock->FlyAway();
    EXPECT_TRUE(a->IsPlaying("bird_fly"));
    const float shortest = std::min(flock->flightTimes[0], flock->flightTimes[2]);
    EXPECT_EQ(flock->flightTimes[1], 0) << "a bird without an animation does not fly";
    // Rounded up to whole frames: 1.99 s / 0.02 is 99.5, so 100. The flock is checked two frames
    // before that and one after, which leaves room for rounding.
    const int frames = static_cast<int>(std::ceil(shortest / kFrame));

    s.Frames(frames - 2);
    ASSERT_NE(Object::Find("Flock"), nullptr);
    Object* birdA = Object::Find("Flock/A");
    // The bound is 1.89 units for each second of the shortest flight, well under the 6 * sin 45 =
    // 4.24 of the slowest bird.
    EXPECT_GT(birdA->GetTransform().Position().y - startA.y, 3.0f * shortest * 0.7f * 0.9f)
        << "6..8 units a second, 45 degrees up";
    EXPECT_EQ(Object::Find("Flock/B")->GetTransform().Position(), Vector3(0, 0, 0));

    s.Frames(3);
    EXPECT_EQ(Object::Find("Flock"), nullptr);
    EXPECT_EQ(Object::Find("B"), nullptr);
}

TEST(FishMovement, TargetsStayInTheCircleAndDriftBackToTheHomeHeight) {
    LifeScene s;
    s.Load(R"({"name": "School", "components": [{"type": "FishMovement", "roamRadius": 3}],
               "children": [{"name": "F1", "position": [10, 2, 0]}, {"name": "F2", "position": [-10, 2, 0]}]})");
    auto* school = Object::Find("School")->GetComponent<FishMovement>();
    Object* f1 = Object::Find("School/F1");
    ASSERT_EQ(school->homePos.size(), 2u);
    EXPECT_EQ(school->homePos[0], Vector3(10, 2, 0));

    // Lifted 10 above home. No frame runs during the picks, so each starts from height 12 and
    // should give 12 - (12 - 2) / 5 = 10, while the circle is still measured around home at x =
    // 10.
    f1->GetTransform().SetPosition({10, 12, 0});
    for (int i = 0; i < 200; ++i) {
        const Vector3 t = school->PickNewTarget(0);
        EXPECT_LE(std::hypot(t.x - 10, t.z), 3.0f + 1e-4f);
        EXPECT_NEAR(t.y, 10, 1e-4f) << "a fifth of the way from 12 back to 2";
    }

    f1->GetTransform().SetPosition({10, 2, 0});
    float maxSpeed = 0;
    Vector3 last = f1->GetTransform().Position();
    for (int i = 0; i < 1000; ++i) {
        s.Frames(1);
        const Vector3 p = f1->GetTransform().Position();
        // One frame passes per turn of the loop, so distance / 0.02 is the speed: a step of 0.048
        // is 2.4 units a second.
        maxSpeed = std::max(maxSpeed, Vector3::Distance(p, last) / kFrame);
        last = p;
        // Turning at 180 degrees a second at 2.4 a second overshoots by under a unit.
        ASSERT_LE(std::hypot(p.x - 10, p.z), 3.0f + 1.6f) << "frame " << i;
    }
    EXPECT_GT(Vector3::Distance(last, {10, 2, 0}), 0.0f);
    EXPECT_LE(maxSpeed, 2.4f + 1e-3f);
    EXPECT_GT(maxSpeed, 1.2f - 1e-3f);
}

TEST(Clock, HandsShowTheDeviceTimeOnAFaceTurnedThirtyDegrees) {
    LifeScene s;
    engine::Platform::SetNow({2026, 5, 1, 23, 0, 0});
    s.Load(R"({"name": "H"}, {"name": "M"}, {"name": "S"},
              {"name": "Clock", "components": [{"type": "Clock", "hour": "H", "minute": "M", "second": "S"}]})");
    // 23 hours at 30 degrees each make 690, the same rotation as 690 - 360 = 330.
    EXPECT_LT(HandAngle(Object::Find("H"), 690), 0.01f);
    EXPECT_LT(HandAngle(Object::Find("H"), 330), 0.01f) << "23:00 reads as 11 o'clock";

    engine::Platform::SetNow({2026, 5, 1, 10, 15, 30});
    // 51 frames are 1.02 s, enough even for hands that are refreshed once a second.
    s.Frames(51);
    // A gliding hour hand would stand at 307.5 by 10:15.
    EXPECT_LT(HandAngle(Object::Find("H"), 300), 0.01f) << "whole hours only";
    EXPECT_LT(HandAngle(Object::Find("M"), 90), 0.01f);
    // 30 seconds at 6 degrees each make 180; 6.5 lets the hand be one second off.
    EXPECT_NEAR(HandAngle(Object::Find("S"), 180), 0, 6.5f);
}

TEST(AnimationOffset, StartsTheDefaultClipPartWayAtItsOwnSpeed) {
    LifeScene s;
    s.Load(R"({"name": "Fan", "components": [
        {"type": "LegacyAnimation", "defaultClip": "spin", "playOnCreate": true,
         "clips": [{"name": "spin", "length": 4, "loop": true}]},
        {"type": "AnimationOffset", "startTime": 1.5, "speed": 2}]})");
    auto* anim = Object::Find("Fan")->GetComponent<engine::LegacyAnimation>();
    EXPECT_FLOAT_EQ(anim->speed, 2);
    EXPECT_GE(anim->Time(), 1.5f);
    // Room for two frames of play at speed 2: 1.5 + 2 * 2 * 0.02 = 1.58.
    EXPECT_LE(anim->Time(), 1.5f + 2 * 2 * kFrame + 1e-4f);
}

TEST(LookAtCamera, FacesTheMainCamera) {
    LifeScene s;
    s.Load(R"({"name": "Main Camera", "tag": "MainCamera", "position": [10, 0, 0], "components": [{"type": "Camera"}]},
              {"name": "Sign", "components": [{"type": "LookAtCamera"}]})");
    s.Frames(1);
    // The camera is 10 along +x from the sign, so the direction to it is (1, 0, 0).
    const Vector3 f = Object::Find("Sign")->GetTransform().Forward();
    EXPECT_NEAR(f.x, 1, 1e-4f);
    EXPECT_NEAR(f.z, 0, 1e-4f);
}
