/*
 * Walks the bear into teleport and torch volumes and checks what follows: the fade, the jump of
 * bear and camera, the ad break, the tutorial helper and the cave lighting. TeleportScene builds
 * the shared world and leaves the bear outside every volume; a test then sets its position
 * directly and steps frames so that the entry is noticed. The fade runs on game time, so the frame
 * counts decide whether a check falls before, at or after the black screen. At the 0.02 s step
 * these counts fit, each half of the fade takes about 50 frames.
 */
#include <gtest/gtest.h>

#include "PlayerTestScene.h"
#include "PelliorSDK/AdManager.h"
#include "PelliorSDK/FirebaseManager.h"
#include "Scripts/Joystick.h"
#include "engine/ui/RectTransform.h"
#include "Scripts/CameraController.h"
#include "Scripts/GameData.h"
#include "Scripts/Teleport.h"
#include "Scripts/Torch.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/time/Time.h"
#include "engine/ui/Canvas.h"
#include "support/AnalyticsEvents.h"

using engine::Color;
using engine::Object;
using engine::Vector3;

namespace {

// Clear of the teleport, which spans -1 to 1 in z, and of the torches at -5 and -10. The
// destination is clear of them too, so arriving there does not set off another jump.
const Vector3 kOutside{0, 0.46f, -20};
const Vector3 kDestination{30, 0.46f, 0};

// `fields` must start with its own comma, as it follows the type entry directly. `pose` replaces
// the whole default position, so a test that adds a rotation has to give the position again.
std::string TeleportJson(const std::string& fields, const std::string& pose = R"("position": [0, 1, 0])") {
    return R"({"name": "Teleport", )" + pose + R"(, "components": [
        {"type": "BoxCollider", "isTrigger": true, "size": [2, 2, 2]},
        {"type": "Teleport")" + fields + "}]}";
}

std::string TorchJson(const std::string& name, float z) {
    return R"({"name": ")" + name + R"(", "position": [0, 1, )" + std::to_string(z) + R"(], "components": [
        {"type": "BoxCollider", "isTrigger": true, "size": [1, 2, 1]}, {"type": "Torch"}]})";
}

// The bear waiting outside every volume, the camera under a controller that
// holds still, the sun, and the in-play canvas with its fade panel.
class TeleportScene : public PlayerTestScene {
public:
    void Start(const std::string& objects) {
        Load(Ground() + "," + R"({"name": "Main Camera", "tag": "MainCamera", "position": [0, 3, -8],
               "components": [{"type": "Camera"}, {"type": "CameraController", "mode": 3}]},
             {"name": "Sun"},
             {"name": "GameManager", "children": [{"name": "Canvas", "children": [
                {"name": "Player UI"},
                {"name": "Transition", "active": false, "components": [{"type": "CanvasGroup", "alpha": 0}]}]}]},
             {"name": "Tutorial Helper", "position": [1, 2, 3]},)" +
             PlayerJson() + "," + objects);
        // The panel starts inactive, so it is reached as a child of the canvas and handed to the
        // teleport here, before any entry can need it.
        Teleport::SetTransitionUI(Object::Find("GameManager/Canvas")->FindChild("Transition"));
        // Up before play, as the services are in the game.
        FirebaseManager::Instance();
        Place(kOutside);
        Frames(2);
    }
    void Place(const Vector3& p) { Object::Find("Player")->GetTransform().SetPosition(p); }
    Vector3 PlayerPos() { return Object::Find("Player")->GetTransform().Position(); }
    Object* Panel() { return Object::Find("GameManager/Canvas")->FindChild("Transition"); }
    float Alpha() { return Panel()->GetComponent<engine::CanvasGroup>()->alpha; }
    bool PlayerUIShown() { return Object::Find("GameManager/Canvas")->FindChild("Player UI")->ActiveSelf(); }
};

// Checks on the bear pass a wider tolerance of 0.05, as physics may shift it slightly; placed
// cameras and computed points keep the tight default.
void ExpectNear(const Vector3& a, const Vector3& b, float eps = 1e-3f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

void ExpectColor(const Color& a, const Color& b) {
    EXPECT_NEAR(a.r, b.r, 1e-5f);
    EXPECT_NEAR(a.g, b.g, 1e-5f);
    EXPECT_NEAR(a.b, b.b, 1e-5f);
}

}  // namespace

// After 25 frames, or 0.5 s, the panel is about half dark and the bear has not moved. The frames
// with time stopped do not count, so 30 more make 55, just past black, when bear and camera have
// jumped. Another 60 finish the fade back.
TEST(Teleport, FadesToBlackThenMovesBearAndCameraThenFadesBack) {
    TeleportScene s;
    s.Start(TeleportJson(R"(, "playerPos": [30, 0.46, 0], "cameraPos": [30, 3, -8], "newCameraMode": 1)"));
    s.Place({0, 0.46f, 0});
    s.Frames(25);
    EXPECT_TRUE(s.Panel()->ActiveSelf());
    EXPECT_FALSE(s.PlayerUIShown());
    EXPECT_GT(s.Alpha(), 0.3f);
    EXPECT_LT(s.Alpha(), 0.7f);
    ExpectNear(s.PlayerPos(), {0, 0.46f, 0}, 0.05f);

    // The ad-break panel stops game time: the fade holds meanwhile.
    const float held = s.Alpha();
    engine::Time::SetTimeScale(0);
    s.Frames(20);
    EXPECT_FLOAT_EQ(s.Alpha(), held);
    engine::Time::SetTimeScale(1);

    s.Frames(30);
    ExpectNear(s.PlayerPos(), kDestination, 0.05f);
    ExpectNear(engine::Camera::Main()->GetTransform().Position(), {30, 3, -8});
    EXPECT_EQ(CameraController::Instance()->mode, CameraController::CameraMode::Fixed);

    s.Frames(60);
    EXPECT_FALSE(s.Panel()->ActiveSelf());
    EXPECT_TRUE(s.PlayerUIShown());
    ExpectNear(s.PlayerPos(), kDestination, 0.05f);
}

TEST(Teleport, EnteringRecentresTheStickOffersTheTeleportAdBreakAndReportsTheHit) {
    TeleportScene s;
    s.Start(TeleportJson(R"(, "playerPos": [30, 0.46, 0], "cameraPos": [30, 3, -8])") + R"(,
        {"name": "PanelLoadAds", "components": [{"type": "PanelLoadAds"}], "children": [{"name": "Panel", "active": false}]},
        {"name": "Knob", "components": [{"type": "RectTransform"}]})");
    GameData::Instance()->SetTutorial(2);
    AdManager* ads = AdManager::Instance();
    ads->Init();
    // Gives the ad time to load after Init. The break depends on an ad being ready, so the next
    // line stops the test if none is.
    s.Frames(30);
    ASSERT_TRUE(ads->IsAdReady(AdManager::AdType::Interstitial));
    auto* knob = Object::Find("Knob")->GetComponent<engine::RectTransform>();
    Joystick::rect = knob;
    Joystick::stickPos = {300, 300};
    // Moved away from the stick's rest point at (300, 300), so that finding it there again proves
    // the recentring.
    knob->SetPosition({420, 260});

    s.Place({0, 0.46f, 0});
    s.Frames(2);
    EXPECT_EQ(knob->Position(), engine::Vector2(300, 300));
    EXPECT_TRUE(Object::Find("PanelLoadAds")->FindChild("Panel")->ActiveSelf());
    // The open panel has stopped game time. It is started again by hand, or the fade would stay
    // where it is for the next 120 frames.
    engine::Time::SetTimeScale(1);
    s.Frames(120);
    std::vector<engine::TextParameters> breaks = EventParameters("panel_load_ads"), hits = EventParameters("object_hit");
    ASSERT_EQ(breaks.size(), 1u);
    EXPECT_EQ(breaks[0][0], (std::pair<std::string, std::string>{"position", "teleport"}));
    ASSERT_FALSE(hits.empty());
    EXPECT_EQ(hits[0], (engine::TextParameters{{"object_name", "teleport"}}));
    // `rect` points at a knob owned by this scene, so it is cleared before the scene goes away.
    Joystick::ResetStatics();
}

// Ten frames are 0.2 s, well before black. The fade cannot be called off, but the jump depends on
// the bear still being there. `teleported` ends up true all the same, so it does not prove that
// the bear was moved.
TEST(Teleport, LeavingBeforeTheScreenIsBlackMeansNoJump) {
    TeleportScene s;
    s.Start(TeleportJson(R"(, "playerPos": [30, 0.46, 0], "cameraPos": [30, 3, -8])"));
    s.Place({0, 0.46f, 0});
    s.Frames(10);
    s.Place(kOutside);
    s.Frames(150);
    ExpectNear(s.PlayerPos(), kOutside, 0.05f);
    EXPECT_FALSE(s.Panel()->ActiveSelf()) << "the fade still completes";
    EXPECT_TRUE(s.PlayerUIShown());
    EXPECT_TRUE(Object::Find("Teleport")->GetComponent<Teleport>()->teleported);
}

// A turn of 90 degrees about y takes +z to +x, so (0, 0, 5) becomes (5, 0, 0) and, added to (10,
// 0, 0), gives 15. The camera's (0, 2, -1) becomes (-1, 2, 0) and ends at (9, 2, 0). If the scale
// of 3 counted, they would be at 25 and at (7, 6, 0). The fields themselves hold the world
// positions after the start.
TEST(Teleport, RelativeDestinationsTurnWithTheTeleportButIgnoreItsScale) {
    TeleportScene s;
    s.Start(TeleportJson(R"(, "absolute": false, "playerPos": [0, 0, 5], "cameraPos": [0, 2, -1])",
                         R"("position": [10, 0, 0], "rotation": [0, 90, 0], "scale": [3, 3, 3])"));
    auto* t = Object::Find("Teleport")->GetComponent<Teleport>();
    ExpectNear(t->playerPos, {15, 0, 0});
    ExpectNear(t->cameraPos, {9, 2, 0});
}

TEST(Teleport, DuringTheHubTutorialEveryEntryCallsTheHelper) {
    TeleportScene s;
    // The destination is the waiting place itself, so the jump carries the bear out of the volume
    // and the next Place is a new entry.
    s.Start(TeleportJson(R"(, "playerPos": [0, 0.46, -20], "cameraPos": [0, 3, -8])"));
    GameData::Instance()->SetTutorial(1);
    Object* helper = Object::Find("Tutorial Helper");
    for (int entry = 0; entry < 2; ++entry) {
        // Put back each time, so that the second entry has to move the helper again to pass.
        helper->GetTransform().SetPosition({1, 2, 3});
        s.Place({0, 0.46f, 0});
        s.Frames(2);
        ExpectNear(helper->GetTransform().Position(), {70, -5, -8});
        s.Frames(120);
    }
    EXPECT_EQ(engine::Log::Count("Spawn Tutorial Helper"), 2u);

    GameData::Instance()->SetTutorial(0);
    helper->GetTransform().SetPosition({1, 2, 3});
    s.Place({0, 0.46f, 0});
    s.Frames(2);
    ExpectNear(helper->GetTransform().Position(), {1, 2, 3});
}

TEST(Torch, CarryingATorchDarkensTheCaveAndATeleportGivesTheLightBack) {
    TeleportScene s;
    s.Start(TorchJson("Torch A", -5) + "," + TorchJson("Torch B", -10) + "," +
            TeleportJson(R"(, "playerPos": [30, 0.46, 0], "cameraPos": [30, 3, -8])"));
    // Remembered while it still stands: the teleport can put it back.
    Object* torchA = Object::Find("Torch A");
    Object* torchB = Object::Find("Torch B");
    // This first call makes the torch class look for a torch and remember it. It has to come
    // before the pickup hides Torch A, or the teleport would have nothing to put back.
    ASSERT_EQ(Torch::Instance(), torchA->GetComponent<Torch>());

    Object* player = Object::Find("Player");
    auto* controller = player->GetComponent<PlayerController>();
    // Sets up the cave by hand, with the flag on and the sun off, so that the teleport's undoing
    // of both can be seen below.
    controller->Incave = true;
    controller->Sun->SetActive(false);

    s.Place({0, 0.46f, -5});
    s.Frames(2);
    Object* light = player->FindChild("TorchLight");
    ASSERT_NE(light, nullptr);
    auto* l = light->GetComponent<engine::Light>();
    EXPECT_EQ(l->type, engine::LightType::Point);
    EXPECT_FLOAT_EQ(l->range, 15);
    EXPECT_FLOAT_EQ(l->intensity, 1.5f);
    ExpectColor(l->color, Color(1, 0.7439581f, 0.01568627f, 1));
    ExpectNear(light->GetTransform().LocalPosition(), {0, 1.5f, 0.5f});
    ExpectColor(engine::RenderSettings::AmbientSky(), Color(0.01f, 0.01f, 0.01f, 1));
    EXPECT_FALSE(torchA->ActiveSelf());
    EXPECT_TRUE(torchA->GetComponent<Torch>()->isLight);

    // A second torch while one is carried: its stand goes, nothing else.
    const Color marker(0.3f, 0.2f, 0.1f, 1);
    // A colour that no torch sets. If the second pickup darkened the cave again, it would
    // overwrite this marker with 0.01 grey.
    engine::RenderSettings::SetAmbientSky(marker);
    s.Place({0, 0.46f, -10});
    s.Frames(2);
    EXPECT_FALSE(torchB->ActiveSelf());
    int lights = 0;
    for (Object* c : player->Children()) lights += c->Name() == "TorchLight";
    EXPECT_EQ(lights, 1);
    ExpectColor(engine::RenderSettings::AmbientSky(), marker);

    s.Place({0, 0.46f, 0});
    // 60 frames are 1.2 s, past the black screen where the jump happens; the carried light is
    // taken away and the sun and the ambient colours are restored by then.
    s.Frames(60);
    ExpectNear(s.PlayerPos(), kDestination, 0.05f);
    EXPECT_EQ(player->FindChild("TorchLight"), nullptr);
    EXPECT_FALSE(controller->Incave);
    EXPECT_TRUE(controller->Sun->ActiveSelf());
    ExpectColor(engine::RenderSettings::AmbientSky(), Color(0.5849056f, 0.5849056f, 0.5849056f, 1));
    ExpectColor(engine::RenderSettings::AmbientEquator(), Color(0.4556486f, 0.5246862f, 0.55f, 1));
    ExpectColor(engine::RenderSettings::AmbientGround(), Color(0.2523723f, 0.317f, 0.222851f, 1));
    EXPECT_TRUE(torchA->ActiveSelf()) << "the remembered torch is back on its stand";
    EXPECT_FALSE(torchA->GetComponent<Torch>()->isLight);
    EXPECT_FALSE(torchB->ActiveSelf()) << "only the remembered torch returns";
}

// Nothing asks for the remembered torch before the pickup, so the first look comes when Torch A is
// already inactive and finds none. The teleport must cope with that and still take the light off
// the bear.
TEST(Torch, ATorchAlreadyHiddenAtTheFirstLookIsNotFound) {
    TeleportScene s;
    s.Start(TorchJson("Torch A", -5) + "," +
            TeleportJson(R"(, "playerPos": [30, 0.46, 0], "cameraPos": [30, 3, -8])"));
    s.Place({0, 0.46f, -5});
    s.Frames(2);
    s.Place({0, 0.46f, 0});
    s.Frames(60);
    EXPECT_EQ(Object::Find("Player")->FindChild("TorchLight"), nullptr);
    EXPECT_EQ(Torch::Instance(), nullptr);
}
