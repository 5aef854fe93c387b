/*
 * Runs the hub's launch pads, barrier, board and start placement, and a level's opening cinematic,
 * in scenes assembled from JSON strings. Progress is written to the settings or GameData before
 * the scene loads, because the components read it as they start; the tests then advance frames or
 * seconds and look at the objects. Object::Find returns null for an inactive object as well as a
 * removed one, so a null result can simply mean hidden. The pads share one static flag, which
 * blocks further popups from the start of a launch until the level has loaded.
 */
#include <gtest/gtest.h>

#include "MainRoadScene.h"
#include "Scripts/CinematicManager.h"
#include "Scripts/GameData.h"
#include "Scripts/GameManager.h"
#include "Scripts/LaunchPlateform.h"
#include "Scripts/LevelIntro.h"
#include "engine/anim/LegacyAnimation.h"
#include "engine/audio/Audio.h"
#include "engine/physics/Body.h"
#include "engine/render/Camera.h"
#include "engine/ui/Controls.h"
#include "engine/ui/Graphics.h"

using engine::Object;
using engine::Settings;
using engine::Vector3;

namespace {

// Begins with a comma because HubScene appends it to the GameManager's JSON inside one array. The
// popup's Row is an inactive template for the bear rows. Of the two pads, only Pad 3 carries an
// animation, a sound source and a camera, so it is the one the test launches.
const char* kHubObjects = R"(,
  {"name": "Player", "components": [{"type": "Body", "useGravity": false, "interpolate": true}], "children": [
    {"name": "bear", "children": [{"name": "body", "children": [{"name": "dodora"}]}]}]},
  {"name": "tutorial_dodora"},
  {"name": "Hub", "components": [{"type": "HubManager"}]},
  {"name": "Hub UI", "children": [{"name": "Start Level", "active": false, "children": [
    {"name": "Header", "children": [{"name": "Title", "components": [{"type": "Text"}]},
      {"name": "Process", "components": [{"type": "Slider", "maxValue": 8}], "children": [
        {"name": "txtProcess", "components": [{"type": "Text"}]}]}]},
    {"name": "Middle", "children": [{"name": "Preview", "components": [{"type": "Image"}]},
      {"name": "BearInfo Table", "children": [{"name": "Viewport", "children": [{"name": "Content", "children": [
        {"name": "Row", "active": false, "children": [{"name": "Name", "components": [{"type": "Text"}]},
          {"name": "Best", "components": [{"type": "Text"}]}, {"name": "Gold", "components": [{"type": "Text"}]}]}]}]}]}]},
    {"name": "Bottom", "children": [{"name": "GO", "components": [{"type": "Button"}]},
      {"name": "Cancel", "components": [{"type": "Button"}]}]}]}]},
  {"name": "Pad 1", "position": [10, 0, 0], "components": [{"type": "LaunchPlateform", "levelName": "level_1", "ID": 1}]},
  {"name": "Pad 3", "position": [20, 0, 0], "components": [
    {"type": "LaunchPlateform", "levelName": "level_3", "ID": 3, "img": "preview_3"},
    {"type": "LegacyAnimation", "clips": [{"name": "launch", "length": 4}], "defaultClip": "launch"},
    {"type": "AudioSource"}],
   "children": [{"name": "a"}, {"name": "b"}, {"name": "c"},
     {"name": "Pad Camera", "components": [{"type": "Camera", "enabled": false}]}]},
  {"name": "Barrier", "components": [{"type": "LevelUnlock", "UnlockValue": 3}], "children": [
    {"name": "Target Bears", "components": [{"type": "TextMesh"}]}, {"name": "Current Bears", "components": [{"type": "TextMesh"}]}]},
  {"name": "Board", "components": [{"type": "BoardSticker", "key": "3"}], "children": [
    {"name": "s0"}, {"name": "s1"}, {"name": "s2"}, {"name": "s3"}, {"name": "s4"}, {"name": "s5"}, {"name": "s6"}, {"name": "s7"}]})";

std::string HubScene() { return PlayerTestScene::Camera() + "," + mainroad::GameManagerJson() + kHubObjects; }

// The empty intro scene has to be registered, since a run without tutorial progress switches to
// it. No frame is run here, so a caller can inspect the state straight after loading.
void LoadHub(PlayerTestScene& s) {
    engine::SceneManager::SetSceneData("hub", R"({"objects": [)" + HubScene() + "]}");
    engine::SceneManager::SetSceneData("intro", R"({"objects": []})");
    engine::SceneManager::LoadFirstScene("hub");
}

std::string TextAt(const std::string& path) { return Object::Find(path)->GetComponent<engine::Text>()->text; }

LaunchPlateform* Pad(const char* name) { return Object::Find(name)->GetComponent<LaunchPlateform>(); }

}  // namespace

TEST(HubManager, PlacesTheBearByTheTutorialState) {
    {
        // Nothing sets the tutorial value here, so it stands at its default. The braces destroy
        // one test scene before the next is built.
        PlayerTestScene s(1.0f / 60.0f);
        LoadHub(s);
        s.Frames(1);
        EXPECT_EQ(engine::SceneManager::ActiveScene().name, "intro") << "a first run sees the intro";
    }
    {
        PlayerTestScene s(1.0f / 60.0f);
        // Value 1 puts the bear in the tutorial area with the camera 3 up and 5 back along z: (70,
        // -8, -51) plus (0, 3, -5) gives (70, -5, -56). The checks run before any frame, so the
        // placement must happen during loading.
        GameData::Instance()->SetTutorial(1);
        LoadHub(s);
        Object* player = Object::Find("Player");
        EXPECT_EQ(player->GetTransform().Position(), Vector3(70, -8, -51));
        // The scene JSON turns interpolate on, so false here comes from the placement.
        EXPECT_FALSE(player->GetComponent<engine::Body>()->interpolate);
        EXPECT_EQ(engine::Camera::Main()->GetTransform().Position(), Vector3(70, -5, -56));
        EXPECT_EQ(Object::Find("Player/bear/body/dodora"), nullptr);
        EXPECT_NE(Object::Find("tutorial_dodora"), nullptr);
    }
    PlayerTestScene s(1.0f / 60.0f);
    // With value 2 the bear starts at the hub's own spot and the two dodora objects swap roles:
    // the one on its body stays and the standalone one goes.
    GameData::Instance()->SetTutorial(2);
    GameData::Instance()->SetBestCoin(42);
    LoadHub(s);
    EXPECT_EQ(Object::Find("Player")->GetTransform().Position(), Vector3(0, 3, 0));
    EXPECT_EQ(Object::Find("tutorial_dodora"), nullptr);
    EXPECT_NE(Object::Find("Player/bear/body/dodora"), nullptr);
    s.Frames(1);
    EXPECT_EQ(engine::SceneManager::ActiveScene().name, "hub");
    EXPECT_EQ(TextAt("GameManager/Canvas/Player UI/Coins UI/Text"), "x42");
    EXPECT_NE(Object::Find("GameManager/Canvas/Player UI/Health"), nullptr);
}

TEST(LaunchPlateform, PopupShowsThePadsBearsThenGoThrowsTheBearIntoTheLevel) {
    PlayerTestScene s(1.0f / 60.0f);
    Settings::SetInt("tutorial", 2);
    // The keys read as bear, then row, then level: bear03 and bear33 free rows 0 and 3 of level 3,
    // while bear11 belongs to level 1 and must not show on this pad. The best time of 75 s appears
    // as 01:15.
    Settings::SetInt("bear03", 1);
    Settings::SetInt("bear33", 1);
    Settings::SetInt("bear11", 1);
    Settings::SetInt("bestTime0", 75);
    Settings::SetInt("Bear_lv3", 2);
    Settings::SetInt("bear", 2);
    LoadHub(s);
    s.Frames(1);
    engine::SceneManager::SetSceneData("level_3", R"({"objects": []})");

    // Another pad is opened and cancelled first so that the shared table has been filled once: if
    // rows piled up, the count below would be 17, not 9.
    Pad("Pad 1")->EnablePopup();
    Object::Find("Hub UI/Start Level/Bottom/Cancel")->GetComponent<engine::Button>()->Click();
    EXPECT_EQ(Object::Find("Hub UI/Start Level"), nullptr);
    EXPECT_NE(Object::Find("GameManager/Canvas/Player UI"), nullptr);

    Pad("Pad 3")->EnablePopup();
    const std::string popup = "Hub UI/Start Level/";
    Object* content = Object::Find(popup + "Middle/BearInfo Table/Viewport/Content");
    ASSERT_EQ(content->ChildCount(), 9) << "the template and eight rows, those of the first pad replaced";
    EXPECT_FALSE(content->Child(0)->ActiveSelf());
    const char* names[] = {"Dovra", "???", "???", "Grisby", "???", "???", "???", "???"};
    // Gold times repeat after four rows, so row 4 has row 0's 01:30. A bear not yet freed still
    // shows its gold time, though its name is hidden.
    const char* golds[] = {"01:30", "00:22", "00:28", "07:30", "01:30", "00:22", "00:28", "07:30"};
    for (int i = 0; i < 8; ++i) {
        Object* row = content->Child(i + 1);
        EXPECT_TRUE(row->ActiveSelf());
        EXPECT_EQ(row->Child(0)->GetComponent<engine::Text>()->text, names[i]) << i;
        EXPECT_EQ(row->Child(1)->GetComponent<engine::Text>()->text, i == 0 ? "01:15" : "00:00") << i;
        EXPECT_EQ(row->Child(2)->GetComponent<engine::Text>()->text, golds[i]) << i;
    }
    EXPECT_EQ(TextAt(popup + "Header/Title"), "Level 3");
    EXPECT_EQ(TextAt(popup + "Header/Process/txtProcess"), "2/8");
    EXPECT_EQ(Object::Find(popup + "Header/Process")->GetComponent<engine::Slider>()->Value(), 2);
    EXPECT_EQ(Object::Find(popup + "Middle/Preview")->GetComponent<engine::Image>()->sprite, "preview_3");
    EXPECT_EQ(Object::Find("GameManager/Canvas/Player UI"), nullptr);
    // Opening the popup also moves the bear onto the pad, one unit above its position of (20, 0,
    // 0).
    EXPECT_EQ(Object::Find("Player")->GetTransform().Position(), Vector3(20, 1, 0));

    Object::Find(popup + "Bottom/GO")->GetComponent<engine::Button>()->Click();
    EXPECT_TRUE(LaunchPlateform::animateActive);
    EXPECT_EQ(Object::Find("Hub UI/Start Level"), nullptr);
    // Found by tag even after the click: the camera's object stays active and only its Camera
    // component is off, so its AudioSource can still be checked for the fade.
    Object* mainCamera = Object::FindWithTag("MainCamera");
    EXPECT_FALSE(mainCamera->GetComponent<engine::Camera>()->Enabled());
    EXPECT_TRUE(Object::Find("Pad 3/Pad Camera")->GetComponent<engine::Camera>()->Enabled());
    EXPECT_TRUE(Object::Find("Pad 3")->GetComponent<engine::LegacyAnimation>()->IsPlaying("launch"));
    // animateActive is static, so a launch from Pad 3 blocks Pad 1 as well.
    Pad("Pad 1")->EnablePopup();
    EXPECT_EQ(Object::Find("Hub UI/Start Level"), nullptr) << "no popup during a launch";

    s.run->RunSeconds(1.5f);
    EXPECT_EQ(mainCamera->GetComponent<engine::AudioSource>()->volume, 0) << "the music faded out";
    // At 3.3 s the bear has risen 50 from its height of 1 on the pad, and the hub is still loaded.
    // After 1.4 s more, 4.7 s in total, the level must have replaced it.
    s.run->RunSeconds(1.8f);
    EXPECT_NEAR(Object::Find("Player")->GetTransform().Position().y, 51, 0.5f);
    s.run->RunSeconds(1.4f);
    EXPECT_EQ(engine::SceneManager::ActiveScene().name, "level_3");
    // The flag outlives the hub scene, so it must be cleared on the way out or no pad would open a
    // popup later.
    EXPECT_FALSE(LaunchPlateform::animateActive);
    EXPECT_TRUE(engine::Log::Contains("start_level_level_3"));
}

TEST(LevelUnlock, BarrierStaysUntilEnoughBearsAndTheBoardHidesFreedOnes) {
    // The values lie either side of what the barrier's UnlockValue of 3 demands: with 2 it stays
    // and shows both numbers, with 3 it is gone. The board's result is the same for both, as it
    // goes by the individual bear keys.
    for (int bears : {2, 3}) {
        PlayerTestScene s(1.0f / 60.0f);
        Settings::SetInt("tutorial", 2);
        Settings::SetInt("bear", bears);
        Settings::SetInt("bear13", 1);
        Settings::SetInt("bear63", 1);
        Settings::SetInt("bear24", 1);
        LoadHub(s);
        s.Frames(1);
        Object* barrier = Object::Find("Barrier");
        EXPECT_EQ(barrier != nullptr, bears < 3) << bears;
        if (barrier) {
            EXPECT_EQ(Object::Find("Barrier/Current Bears")->GetComponent<engine::TextMesh>()->text, "2");
            EXPECT_EQ(Object::Find("Barrier/Target Bears")->GetComponent<engine::TextMesh>()->text, "3");
        }
        // The board's key is 3, so bear13 and bear63 remove stickers 1 and 6, while bear24 belongs
        // to level 4 and leaves s2 in place.
        for (int i = 0; i < 8; ++i)
            EXPECT_EQ(Object::Find("Board/s" + std::to_string(i)) == nullptr, i == 1 || i == 6) << i;
    }
}

TEST(LevelIntro, PlaysOnTheFirstVisitOnly) {
    const std::string level = PlayerTestScene::Camera() + "," + mainroad::GameManagerJson() + R"(,
        {"name": "Intro", "components": [{"type": "LevelIntro", "id": 1,
          "introCinematic": [{"text": "welcome", "duration": 0.5}, {"text": "go", "duration": 0.5}]}]})";
    PlayerTestScene s(1.0f / 60.0f);
    s.Load(level);
    CinematicManager* m = CinematicManager::instance.Get();
    EXPECT_TRUE(m->isRunning);
    EXPECT_EQ(Object::Find("Intro")->GetComponent<LevelIntro>()->manager.Get(), m);
    EXPECT_EQ(Object::Find("GameManager/Canvas/Player UI"), nullptr);
    // The visit is recorded while the intro is still running, not when it ends, under a key that
    // ends in the component's id.
    EXPECT_EQ(Settings::GetInt("intro_level_1"), 1);
    // Two lines of 0.5 s end at 1.0 s, so 1.1 s is enough to finish and bring the player UI back.
    s.run->RunSeconds(1.1f);
    EXPECT_FALSE(m->isRunning);
    EXPECT_NE(Object::Find("GameManager/Canvas/Player UI"), nullptr);

    // Drops the first visit's lines, which the check on "Show Cinematic" below could otherwise
    // match. The manager is also fetched anew after the reload, since m belongs to the first load.
    engine::Log::ClearLines();
    engine::SceneManager::LoadScene("test");
    s.Frames(2);
    EXPECT_FALSE(CinematicManager::instance->isRunning) << "the second visit plays no intro";
    EXPECT_NE(Object::Find("GameManager/Canvas/Player UI"), nullptr);
    EXPECT_FALSE(engine::Log::Contains("Show Cinematic"));
}
