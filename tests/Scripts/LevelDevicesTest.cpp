/*
 * Runs the level devices in small scenes built from JSON text and checks what they do to the bear,
 * the camera, the analytics records and one another. A test loads its scene, sets off the device
 * through a trigger volume or a direct call, steps frames of 0.02 s and then reads the result, so
 * frame counts stand for seconds throughout: 50 are one second. Volumes are entered by a light
 * probe where any player will do, and by the full bear where its controller matters. The attack
 * flag, the running cinematic manager and the analytics records are static, so tests lower, wait
 * for or clear them at set points. Tests that cause reports wait for analytics before the first
 * contact.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "DeviceTestScene.h"
#include "PelliorSDK/FirebaseManager.h"
#include "Scripts/CinematicManager.h"
#include "Scripts/Deathzone.h"
#include "Scripts/FadeMaterial.h"
#include "Scripts/JumpPad.h"
#include "Scripts/Lever.h"
#include "Scripts/Sign.h"
#include "Scripts/SlidingPuzzleManager.h"
#include "Scripts/SlidingTile3D.h"
#include "Scripts/SpawnVehicle.h"
#include "Scripts/TootipTrigger.h"
#include "Scripts/TouchButton.h"
#include "Scripts/TriggerParticle.h"
#include "engine/anim/Animator.h"
#include "engine/anim/LegacyAnimation.h"
#include "engine/physics/Body.h"
#include "engine/platform/AnalyticsService.h"
#include "engine/render/Camera.h"
#include "engine/render/Effects.h"
#include "engine/ui/Graphics.h"
#include "engine/render/Material.h"
#include "engine/scene/SceneManager.h"

using engine::AnalyticsService;
using engine::Object;
using engine::Vector3;

namespace {

// The cinematic manager and the shop popups under the in-play canvas.
std::string GameManagerJson() {
    // Both shops and their panels start inactive, so a test can tell an opened popup from one that
    // was there all along. The names form the paths that OpenPopUp is given, such as
    // GameManager/Canvas/BrannocShop.
    return R"({"name": "GameManager", "components": [{"type": "CinematicManager"}], "children": [
        {"name": "Canvas", "children": [
          {"name": "AdShop", "active": false, "children": [{"name": "Panel", "active": false}]},
          {"name": "BrannocShop", "active": false, "children": [{"name": "Panel", "active": false}]}]}]})";
}

// The blocks start at heights 5 and 2, which the lever tests rely on: one toggle down leaves them
// at 4 and 1. The cinematic text is spliced into the JSON unescaped, so it must hold no quotes or
// backslashes.
std::string LeverScene(const std::string& cinematic) {
    return PlayerTestScene::Camera() + "," + GameManagerJson() + R"(,
        {"name": "Door", "components": [{"type": "Animator"}]},
        {"name": "C1", "position": [0, 5, 0]}, {"name": "C2", "position": [3, 2, 0]},
        {"name": "Lever", "tag": "Lever", "components": [{"type": "Animator"},
          {"type": "Lever", "outputAnimator": "Door", "itemCube": ["C1", "C2"], "cinematic": {"text": ")" +
           cinematic + R"(", "duration": 2}}]})";
}

// True only when the lever's own animator and the door it drives both hold the expected value, so
// a toggle that reaches just one of them fails. Both objects must exist in the scene.
bool BothEnabled(bool expected) {
    return Object::Find("Lever")->GetComponent<engine::Animator>()->GetBool("enabled") == expected &&
           Object::Find("Door")->GetComponent<engine::Animator>()->GetBool("enabled") == expected;
}

float Y(const char* name) { return Object::Find(name)->GetTransform().Position().y; }

// The analytics service made and ready. Made inside a contact callback it
// would add an engine module while the engine walks its module list.
void WaitForAnalytics(PlayerTestScene& s) {
    FirebaseManager* analytics = FirebaseManager::Instance();
    // Gives up after 200 frames, 4 s, so a service that never gets ready fails the assert instead
    // of hanging the test.
    for (int i = 0; i < 200 && !analytics->isFirebaseReady; ++i) s.Frames(1);
    ASSERT_TRUE(analytics->isFirebaseReady);
    // Events recorded while getting ready would upset the tests that compare the whole list, such
    // as the exact count of two in the spiral door test.
    AnalyticsService::ClearRecords();
}

}  // namespace

TEST(Lever, EachTriggerTogglesItMovingTheBlocksFromWhereTheyAre) {
    PlayerTestScene s;
    s.Load(LeverScene(""));
    Lever* lever = Object::Find("Lever")->GetComponent<Lever>();
    lever->Trigger();
    EXPECT_TRUE(lever->isActive);
    EXPECT_TRUE(BothEnabled(true));
    // One second is the full length of a block's move, so the next two checks see the blocks at
    // rest.
    s.Frames(50);
    EXPECT_NEAR(Y("C1"), 4, 1e-3f);
    EXPECT_NEAR(Y("C2"), 1, 1e-3f);

    lever->Trigger();
    EXPECT_TRUE(BothEnabled(false));
    s.Frames(10);  // a fifth of the way up: quartic ease-out is well past half
    float midway = Y("C1");
    // The block rises from 4 towards 5. At a fifth of the time, quartic ease-out has covered 1 -
    // 0.8^4 = 0.59 of the way, so it stands near 4.59; linear motion would give only 4.2.
    EXPECT_GT(midway, 4.5f);
    lever->Trigger();
    s.Frames(50);
    // From about 4.59 the block ends near 3.59. Had the toggle aimed at the fixed lower stop, it
    // would have ended at 4.
    EXPECT_NEAR(Y("C1"), midway - 1, 1e-3f) << "a toggle mid-move starts from where the block is";
    EXPECT_TRUE(lever->isActive);
}

TEST(Lever, ALeverWithACinematicPlaysItAndMovesNoBlocks) {
    PlayerTestScene s;
    s.Load(LeverScene("lever_opens_gate"));
    Object::Find("Lever")->GetComponent<Lever>()->Trigger();
    EXPECT_TRUE(CinematicManager::Running());
    EXPECT_EQ(CinematicManager::instance->cinematicQueue.front().text, "lever_opens_gate");
    EXPECT_TRUE(BothEnabled(true));
    // As long as a block's move takes in the test above, so a move wrongly begun would show. The
    // heights are compared exactly because nothing should have written to them.
    s.Frames(50);
    EXPECT_EQ(Y("C1"), 5);
    EXPECT_EQ(Y("C2"), 2);
}

TEST(Sign, AttackInsideShowsTheCaptionOnceNoCinematicRunsThenOpensItsShop) {
    PlayerTestScene s;
    s.Load(PlayerTestScene::Camera() + "," + GameManagerJson() + "," +
           devices::Volume("Sign", {0, 0, 0}, {2, 2, 2},
                           R"(, {"type": "Sign", "text": "sign_read_me", "name": "sign_owl", "active_UI": true})") +
           "," + devices::ProbeJson());
    WaitForAnalytics(s);
    CinematicManager* cm = CinematicManager::instance.Get();
    devices::PlaceProbe(s, {0, 0, 0});
    EXPECT_EQ(AnalyticsService::EventNames(), std::vector<std::string>{"object_hit"});
    EXPECT_EQ(AnalyticsService::Records()[0].parameters, (engine::TextParameters{{"object_name", "sign"}}));

    // Keeps the manager busy for a second while the probe stands inside the sign, so the press
    // below meets a running cinematic.
    cm->StartCinematic(Cinematic("busy", {}, {}, CameraController::CameraMode::Wait, 1, "", false));
    TouchButton::attack = true;
    s.Frames(1);
    // No bear in this scene takes the press, so the test lowers the flag itself after one frame;
    // left up, it would still count as a press in later frames.
    TouchButton::attack = false;
    EXPECT_EQ(cm->cinematicQueue.front().text, "busy") << "no caption while a cinematic runs";
    // The wait is at most 4 s, shorter than the sign's own 6 s shot. A caption queued behind the
    // busy one would therefore still be running at the assert.
    for (int i = 0; i < 200 && CinematicManager::Running(); ++i) s.Frames(1);
    ASSERT_FALSE(CinematicManager::Running());

    engine::Transform& cam = engine::Camera::Main()->GetTransform();
    // A pose unlike any default, set before the press, so the shot's position and yaw can be shown
    // to come from where the camera stood at that moment.
    cam.SetPositionAndRotation({4, 5, 6}, engine::Quaternion::Euler(20, 30, 0));
    TouchButton::attack = true;
    s.Frames(1);
    TouchButton::attack = false;
    ASSERT_TRUE(CinematicManager::Running());
    // A reference into the queue, good only while this shot is at its front. Its fields are all
    // read before the frames that let it run out.
    const Cinematic& shot = cm->cinematicQueue.front();
    EXPECT_EQ(shot.text, "sign_read_me");
    EXPECT_EQ(shot.characterName, "sign_owl");
    EXPECT_EQ(shot.cameraMode, CameraController::CameraMode::Wait);
    EXPECT_EQ(shot.duration, 6);
    EXPECT_FALSE(shot.usingLine);
    EXPECT_NEAR((shot.position - Vector3{4, 5, 6}).Magnitude(), 0, 1e-3f);
    EXPECT_NEAR(shot.rotation.y, 30, 1e-2f);

    Object* shop = Object::Find("GameManager")->FindChild("Canvas/AdShop");
    // Just short of the 6 s shot, so the shop must still be closed; it may open only once the
    // caption is over. The loop after it allows 2 s more for the end.
    s.Frames(280);  // 5.6 s
    EXPECT_FALSE(shop->ActiveSelf());
    for (int i = 0; i < 100 && CinematicManager::Running(); ++i) s.Frames(1);
    ASSERT_FALSE(CinematicManager::Running());
    EXPECT_TRUE(shop->ActiveSelf());
    Object* panel = shop->Child(0);
    EXPECT_TRUE(panel->ActiveSelf());
    // Read as soon as the shop is open, while the panel is still growing from a small scale. After
    // 1.2 s more it must have reached full size.
    EXPECT_LT(panel->GetTransform().LocalScale().x, 0.5f);
    s.Frames(60);
    EXPECT_NEAR(panel->GetTransform().LocalScale().x, 1, 1e-3f);
    EXPECT_FALSE(Object::Find("GameManager")->FindChild("Canvas/BrannocShop")->ActiveSelf());
}

TEST(Sign, SeesAnAttackPressThatTheBearConsumesInTheSameFrame) {
    PlayerTestScene s;
    s.Load(PlayerTestScene::Ground() + "," + PlayerTestScene::Camera() + "," + GameManagerJson() + "," +
           PlayerTestScene::PlayerJson() + "," +
           devices::Volume("Sign", {0, 1, 0}, {2, 2, 2}, R"(, {"type": "Sign", "text": "sign_read_me"})"));
    WaitForAnalytics(s);
    // Nothing moves the bear here: it already stands in the sign's volume, and the sign must know
    // that before the press for the single frame below to be enough.
    ASSERT_TRUE(Object::Find("Sign")->GetComponent<Sign>()->playerIn);
    TouchButton::attack = true;
    // One frame has to serve both readers. The bear clears the flag during it, so a sign that
    // looked only after the bear's step would miss the press.
    s.Frames(1);
    EXPECT_FALSE(TouchButton::attack) << "the bear's step took the press";
    ASSERT_TRUE(CinematicManager::Running());
    EXPECT_EQ(CinematicManager::instance->cinematicQueue.front().text, "sign_read_me");
}

TEST(Sign, OpenPopUpIgnoresAnEmptyOrUnknownPath) {
    PlayerTestScene s;
    s.Load(GameManagerJson() + R"(, {"name": "Sign", "components": [{"type": "Sign"}]})");
    Sign* sign = Object::Find("Sign")->GetComponent<Sign>();
    sign->OpenPopUp("");
    sign->OpenPopUp("GameManager/Canvas/Nowhere");
    EXPECT_TRUE(engine::Log::Contains("no popup at 'GameManager/Canvas/Nowhere'"));
    sign->OpenPopUp("GameManager/Canvas/BrannocShop");
    EXPECT_TRUE(Object::Find("GameManager/Canvas/BrannocShop"));
}

TEST(JumpPad, ThrowsTheBearAlongThePadsOwnAxis) {
    // A pad type with a rotation, and the throw expected from them at power 12. The vertical speed
    // is to be set only when the throw points straight up.
    struct Case {
        const char* rotation;
        int type;
        Vector3 dash;
        bool setsVerticalSpeed;
    };
    // Each dash is the chosen local axis, turned by the pad's rotation, times 12. A yaw of 90
    // takes forward (0, 0, 1) to (1, 0, 0), giving (12, 0, 0); a pitch of 90 takes up (0, 1, 0) to
    // (0, 0, 1), giving (0, 0, 12).
    const Case cases[] = {
        {"[0, 0, 0]", 0, {0, 12, 0}, true},      // upright, UP: straight up
        {"[0, 90, 0]", 1, {12, 0, 0}, false},    // FORWARD: along its forward axis
        {"[90, 0, 0]", 0, {0, 0, 12}, false},    // tipped forward, UP: its up axis
    };
    // A fresh scene for each case, so no dash or vertical speed is left over from the throw
    // before.
    for (const Case& c : cases) {
        PlayerTestScene s;
        s.Load(PlayerTestScene::Ground() + "," + PlayerTestScene::Camera() + "," + PlayerTestScene::PlayerJson() +
               "," +
               devices::Volume("Pad", {10, 0.5f, 0}, {2, 1, 2},
                               R"(, {"type": "JumpPad", "power": 12, "padType": )" + std::to_string(c.type) + "}",
                               R"(, "rotation": )" + std::string(c.rotation)));
        PlayerController* bear = s.Player();
        // The pad lies 10 units off, so the bear enters it on this very frame, and the dash is
        // read before later frames can change it.
        bear->GetTransform().SetPosition({10, 0.46f, 0});
        s.Frames(1);
        EXPECT_NEAR((bear->dashDirection - c.dash).Magnitude(), 0, 1e-3f) << c.rotation;
        // Compares two truths: the speed must be exactly 12 for the upright pad and anything but
        // 12 for the other two.
        EXPECT_EQ(bear->yVelocity == 12, c.setsVerticalSpeed) << c.rotation;
    }
}

TEST(Deathzone, KillsTheBearAndIgnoresAPlayerWithoutAController) {
    PlayerTestScene s;
    s.Load(PlayerTestScene::Ground() + "," + PlayerTestScene::Camera() + "," + PlayerTestScene::PlayerJson() + "," +
           devices::Volume("Pit", {10, 0.5f, 0}, {2, 1, 2}, R"(, {"type": "Deathzone"})") + "," +
           devices::Volume("Pad", {-10, 0.5f, 0}, {2, 1, 2}, R"(, {"type": "JumpPad", "power": 5})") + "," +
           R"({"name": "Ghost", "tag": "Player", "position": [0, -50, 0], "components": [
              {"type": "Body", "isKinematic": true}, {"type": "SphereCollider", "radius": 0.2}]})");
    // Made before the contact that reports the death (see WaitForAnalytics).
    WaitForAnalytics(s);
    // The ghost carries the Player tag but no PlayerController. It waits far below both volumes,
    // then visits the pit and the jump pad in turn; neither may fail on the absent controller or
    // take it out on the real bear.
    Object* ghost = Object::Find("Ghost");
    ghost->GetTransform().SetPosition({10, 0.5f, 0});
    s.Frames(1);
    ghost->GetTransform().SetPosition({-10, 0.5f, 0});
    s.Frames(1);
    EXPECT_GT(s.Player()->GetPlayerHP(), 0);

    s.Player()->GetTransform().SetPosition({10, 0.46f, 0});
    s.Frames(1);
    EXPECT_EQ(s.Player()->GetPlayerHP(), 0);
}

TEST(SpiralDoor, OpensWhileTheBearIsNearAndReportsBothWays) {
    PlayerTestScene s;
    s.Load(devices::Volume("Door", {0, 0, 0}, {2, 2, 2}, R"(, {"type": "LegacyAnimation", "clips": [
              {"name": "spiral_door_open", "length": 1}, {"name": "spiral_door_close", "length": 1}]},
              {"type": "SpiralDoor"})") +
           "," + devices::ProbeJson());
    WaitForAnalytics(s);
    auto* anim = Object::Find("Door")->GetComponent<engine::LegacyAnimation>();
    devices::PlaceProbe(s, {0, 0, 0});
    EXPECT_TRUE(anim->IsPlaying("spiral_door_open"));
    devices::RemoveProbe(s);
    EXPECT_TRUE(anim->IsPlaying("spiral_door_close"));
    // One report for entering and one for leaving, in that order. A repeat while the probe stays
    // inside would raise the count.
    ASSERT_EQ(AnalyticsService::Records().size(), 2u);
    EXPECT_EQ(AnalyticsService::Records()[0].parameters,
              (engine::TextParameters{{"object_name", "spiral_door_open"}}));
    EXPECT_EQ(AnalyticsService::Records()[1].parameters,
              (engine::TextParameters{{"object_name", "spiral_door_close"}}));
}

TEST(TempleButton, ShowsTheMaterialThreeTimesFasterThanItFadesAndTheNewestFadeWins) {
    PlayerTestScene s;
    s.Load(R"({"name": "Wall", "components": [{"type": "Renderer"}, {"type": "FadeMaterial", "duration": 3}]},)" +
           devices::Volume("Button", {0, 0, 0}, {2, 2, 2}, R"(, {"type": "TempleButton", "fade": "Wall"})") + "," +
           devices::ProbeJson());
    auto* wall = Object::Find("Wall")->GetComponent<engine::Renderer>();
    auto alpha = [&] { return wall->ActiveMaterial()->color.a; };
    s.Frames(25);  // half a second into the fade out that starts with the scene
    // Half a second of a 3 s fade leaves 1 - 0.5 / 3, about 0.83.
    EXPECT_NEAR(alpha(), 1 - 0.5f / 3, 0.02f);

    devices::PlaceProbe(s, {0, 0, 0});
    // The frame run in placing the probe makes up the fiftieth. The fade in takes a third of the 3
    // s duration, so it has just ended.
    s.Frames(49);  // one second: the fade in is done
    EXPECT_NEAR(alpha(), 1, 1e-3f);
    // By now 3.5 s have passed since the scene began. Were the first fade out still writing the
    // colour, the alpha would be 0 here.
    s.Frames(100);  // the earlier fade out would have ended by now
    EXPECT_NEAR(alpha(), 1, 1e-3f) << "the fade begun at the start no longer drives it";

    devices::RemoveProbe(s);
    s.Frames(74);  // 1.5 s of the 3 s fade out
    EXPECT_NEAR(alpha(), 0.5f, 0.02f);
    // Brings the fade out to 151 frames, 3.02 s, just past its end.
    s.Frames(76);
    EXPECT_NEAR(alpha(), 0, 1e-3f);
}

TEST(SpawnVehicle, PutsTheCarBackUprightAndAtRest) {
    PlayerTestScene s;
    s.Load(PlayerTestScene::Ground() + R"(, {"name": "Car", "position": [30, 3, 7], "rotation": [0, 70, 20],
              "components": [{"type": "Body", "mass": 100}, {"type": "BoxCollider", "size": [2, 1, 4]}]},)" +
           devices::Volume("Reset", {0, 1, 0}, {2, 2, 2},
                           R"(, {"type": "SpawnVehicle", "respawnPoint": [-5, 2, 0], "vehicle": "Car"})") +
           "," + devices::ProbeJson());
    Object* car = Object::Find("Car");
    // Gives the car both kinds of speed, on top of its tilted start, so that the zeros below can
    // only come from the reset.
    car->GetComponent<engine::Body>()->SetVelocity({5, 0, 5});
    car->GetComponent<engine::Body>()->SetAngularVelocity({0, 3, 0});
    devices::PlaceProbe(s, {0, 1, 0});
    // Checked with no further frame in between, since the car is put back at height 2, above the
    // ground, where it has room to fall.
    EXPECT_NEAR((car->GetTransform().Position() - Vector3{-5, 2, 0}).Magnitude(), 0, 1e-3f);
    EXPECT_LT(engine::Quaternion::Angle(car->GetTransform().Rotation(), engine::Quaternion::Identity()), 0.01f);
    EXPECT_EQ(car->GetComponent<engine::Body>()->Velocity(), Vector3());
    EXPECT_EQ(car->GetComponent<engine::Body>()->AngularVelocity(), Vector3());
}

TEST(LevelDevices, OneShotTooltipAnimationTriggerAndParticlePlayer) {
    PlayerTestScene s;
    s.Load(R"({"name": "Dodora", "components": [{"type": "Text"}, {"type": "LegacyAnimation", "defaultClip": "pop",
                 "clips": [{"name": "pop", "length": 3}]}, {"type": "DodoraTooltip", "tooltipText": "Dodora",
                 "anima": "Dodora"}]},
              {"name": "Fx", "components": [{"type": "ParticleSystem", "playOnCreate": false}]},
              {"name": "Fx2", "components": [{"type": "ParticleSystem", "playOnCreate": false}]},
              {"name": "Bell", "components": [{"type": "LegacyAnimation", "defaultClip": "ring",
                 "clips": [{"name": "ring", "length": 0.5}]}, {"type": "TriggerParticle", "particle": ["Fx", "Fx2"]}]},)" +
           devices::Volume("Tip", {0, 0, 0}, {2, 2, 2}, R"(, {"type": "TootipTrigger", "tooltipText": "tip_jump"},
              {"type": "AnimationTrigger", "anim": "Bell"})") +
           "," + devices::ProbeJson());
    auto* bell = Object::Find("Bell")->GetComponent<engine::LegacyAnimation>();
    devices::PlaceProbe(s, {0, 0, 0});
    EXPECT_TRUE(Object::Find("Tip")->GetComponent<TootipTrigger>()->isShowed);
    auto* bubble = Object::Find("Dodora")->GetComponent<engine::LegacyAnimation>();
    EXPECT_TRUE(bubble->IsPlaying("pop"));
    EXPECT_EQ(Object::Find("Dodora")->GetComponent<engine::Text>()->text, "tip_jump") << "an unknown key shows as is";
    // Silences the bubble by hand, since its 3 s clip would otherwise still be playing at the
    // second entry and hide whether the tooltip showed again.
    bubble->Stop();
    EXPECT_TRUE(bell->IsPlaying("ring"));
    devices::RemoveProbe(s);
    // 0.6 s outlasts the 0.5 s ring, so the bell is silent before the second entry and playing
    // after it means a new start.
    s.Frames(30);
    EXPECT_FALSE(bell->IsPlaying());
    devices::PlaceProbe(s, {0, 0, 0});
    EXPECT_TRUE(bell->IsPlaying("ring")) << "plays on every entry";
    EXPECT_FALSE(bubble->IsPlaying()) << "the tooltip once per scene load";

    // Called by name, so the result must show that the name was found. Both particle systems are
    // set not to play on creation, so the call is what starts them.
    EXPECT_TRUE(Object::Find("Bell")->GetComponent<TriggerParticle>()->CallMethod("PlayParticle"));
    EXPECT_TRUE(Object::Find("Fx")->GetComponent<engine::ParticleSystem>()->IsPlaying());
    EXPECT_TRUE(Object::Find("Fx2")->GetComponent<engine::ParticleSystem>()->IsPlaying());
}

TEST(LevelDevices, TheDeviceTestSceneLoadsCleanlyAndRuns) {
    PlayerTestScene s;
    // Given as text, as the other scene tests do, from the file the runner uses.
    std::ifstream file(std::string(BEARWORLD_CONTENT_DIR) + "/scenes/test_devices.json");
    ASSERT_TRUE(file.good());
    // The text has to be registered under the scene's name before that name is loaded.
    engine::SceneManager::SetSceneData("test_devices", std::string(std::istreambuf_iterator<char>(file), {}));
    ASSERT_TRUE(engine::SceneManager::LoadFirstScene("test_devices"));
    s.Frames(90);  // 1.8 s
    // Anything above Info, whether logged in loading or in the 1.8 s after it, fails the test and
    // shows its own text.
    for (const engine::LogLine& line : engine::Log::Lines())
        EXPECT_EQ(line.level, engine::LogLevel::Info) << line.text;
    EXPECT_NEAR(Object::Find("Shuttle")->GetTransform().Position().y, 0, 1e-3f) << "still in its first pause";
    // The manager must have placed the scene's T0 tile in cell (0, 0), which shows the board was
    // filled from its children.
    EXPECT_EQ(Object::Find("Puzzle/Tiles")->GetComponent<SlidingPuzzleManager>()->TileAt({0, 0}),
              Object::Find("Puzzle/Tiles/T0")->GetComponent<SlidingTile3D>());
    // The lever's block is named in the scene file; a count of one shows that the list was read.
    EXPECT_EQ(Object::Find("Lever")->GetComponent<Lever>()->itemCube.size(), 1u);
}
