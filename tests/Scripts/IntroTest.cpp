/*
 * Plays the intro from its language list to the hub, first in a small scene written as JSON, then
 * in the shipped scenes as they are drawn. The fixture's helpers form a chain: turn a language
 * toggle on, click the confirm button, run frames until captions show, then tap through them.
 * Nothing moves on unless frames are run, so each step waits for the state that the next one
 * needs. The shipped-scene tests look at pixels instead: how much of the picture an object covers,
 * or what changes when it is hidden.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "DrawnShippedScene.h"
#include "FrameworkTestEnv.h"
#include "Scripts/CinematicManager.h"
#include "Scripts/GameData.h"
#include "Scripts/IntroCamera.h"
#include "Scripts/LanguageManager.h"
#include "Scripts/LanguageSelected.h"
#include "Scripts/StudioManager.h"
#include "engine/anim/LegacyAnimation.h"
#include "engine/audio/Audio.h"
#include "engine/render/Camera.h"
#include "engine/input/Input.h"
#include "engine/scene/SceneManager.h"
#include "engine/store/SettingsStore.h"
#include "engine/ui/Controls.h"
#include "engine/ui/Graphics.h"

using engine::Input;
using engine::Object;

namespace {

// One language toggle as JSON. The index goes in twice, as the object's name and as the text
// argument of OnSelectLanguage, so Toggle(3) gives "T3", which passes "3".
std::string Toggle(int i) {
    return R"({"name": "T)" + std::to_string(i) +
           R"(", "components": [{"type": "Toggle", "group": "Canvas/LanguageSelect",
       "onValueChanged": [{"target": "Canvas/LanguageSelect", "method": "OnSelectLanguage", "argument": ")" +
           std::to_string(i) + R"("}]}]})";
}

// The smallest scene the intro's scripts run in. The object paths inside the JSON strings must
// match the hierarchy below them, and the helpers of the fixture look objects up by the same
// paths. Each camera clip lasts one second, so a test can outwait it.
std::string Scene() {
    return R"({"objects": [
  {"name": "Language", "components": [{"type": "LanguageManager"}]},
  {"name": "Main Camera", "tag": "MainCamera", "components": [{"type": "Camera"}, {"type": "AudioSource", "clip": "intro_music"}]},
  {"name": "Rig", "components": [
     {"type": "LegacyAnimation", "clips": [{"name": "intro_cam_0", "length": 1}, {"name": "intro_cam_1", "length": 1},
       {"name": "intro_cam_2", "length": 1}, {"name": "intro_cam_3", "length": 1}]},
     {"type": "IntroCamera", "transition": "Canvas/Transition"}]},
  {"name": "Cinematics", "components": [{"type": "CinematicManager", "intro": true, "cinematicUI": "Canvas/Cinematic"}]},
  {"name": "Canvas", "children": [
    {"name": "LanguageSelect", "components": [{"type": "ToggleGroup", "allowSwitchOff": true}, {"type": "LanguageSelected",
       "toggleGroup": "Canvas/LanguageSelect"}],
     "children": [
       {"name": "Viewport", "children": [{"name": "Content", "children": [)" +
           Toggle(0) + "," + Toggle(1) + "," + Toggle(2) + "," + Toggle(3) + "," + Toggle(4) + R"(]}]},
       {"name": "Header", "children": [{"name": "Comfirm", "components": [{"type": "Button",
          "onClick": [{"target": "Rig", "method": "StartIntro"}]}]}]}]},
    {"name": "Transition", "active": false, "components": [{"type": "Image", "color": [0, 0, 0, 0]}]},
    {"name": "Cinematic", "active": false, "children": [
      {"name": "Text Background", "children": [{"name": "Text", "components": [{"type": "Text"}]}]}]}]}]})";
}

// Loads the small intro scene with known texts, so a test can tell from a caption such as "e7"
// which key it came from.
class Intro : public ::testing::Test {
protected:
    Intro() {
        std::string keys;
        // Twelve keys for four scenes, three to each: the scene with index 2 starts at 2 * 3 + 1 =
        // 7 and shows e7, e8 and e9.
        for (int i = 1; i <= 12; ++i) keys += "intro_" + std::to_string(i) + ";e" + std::to_string(i) + "\n";
        env.PutLanguage("english", keys);
        // The resource is called "german", while the name stored in the settings for the same
        // language is "germany".
        env.PutLanguage("german", "intro_1;Es war einmal\n");
        engine::AudioClip::Register("intro_music", 60);
        engine::SceneManager::SetSceneData("intro", Scene());
        // The hub needs no objects: the tests only ask whether it became the active scene.
        engine::SceneManager::SetSceneData("hub", R"({"objects": []})");
        engine::SceneManager::LoadFirstScene("intro");
        env.Run().RunFrames(2);
    }
    // A test that stops halfway through a tap would otherwise leave its touch down for the next
    // test, since the input is shared.
    ~Intro() override { Input::ReleaseAll(); }

    static Object* Canvas(const std::string& path) { return Object::Find("Canvas")->FindChild(path); }
    static engine::Toggle* LanguageToggle(int i) {
        return Canvas("LanguageSelect/Viewport/Content/T" + std::to_string(i))->GetComponent<engine::Toggle>();
    }
    static IntroCamera* Rig() { return Object::Find("Rig")->GetComponent<IntroCamera>(); }
    static engine::LegacyAnimation* Clip() { return Object::Find("Rig")->GetComponent<engine::LegacyAnimation>(); }
    // A press and a release, each given its own frame so that the scripts see both. One tap
    // therefore moves the game on by two frames.
    void Tap() {
        Input::BeginTouch(1, {100, 100});
        env.Run().Frame();
        Input::EndTouch(1);
        env.Run().Frame();
    }
    // Picks english and confirms, then waits for the first scene's captions.
    void Confirm(int language = 0) {
        LanguageToggle(language)->SetIsOn(true);
        Canvas("LanguageSelect/Header/Comfirm")->GetComponent<engine::Button>()->Click();
        WaitForCaptions();
    }
    // Runs frames until the intro has started, its fade is over and a caption is up. It gives up
    // silently after 600 frames, so a hang shows as a failed expectation in the caller rather than
    // as an endless test.
    void WaitForCaptions() {
        for (int i = 0; i < 600 && !(Rig()->started && !Rig()->InTransition() && CinematicManager::Running()); ++i)
            env.Run().Frame();
    }
    // Taps through the scene's captions; answers the caption texts seen.
    std::vector<std::string> TapThroughCaptions() {
        std::vector<std::string> seen;
        CinematicManager* m = CinematicManager::instance.Get();
        // The limit of 20 taps ends the loop even if the captions never close.
        for (int i = 0; i < 20 && CinematicManager::Running(); ++i) {
            env.Run().RunFrames(40);
            std::string caption = m->cinematicText->text;
            // A caption still up after a tap is listed once, so the result holds the changes of
            // text and not the number of taps.
            if (seen.empty() || seen.back() != caption) seen.push_back(caption);
            Tap();
        }
        env.Run().RunFrames(2);
        return seen;
    }

    FrameworkTestEnv env;
};

}  // namespace

// Toggles are switched directly, without frames between, so the button and the ID must follow
// within the callbacks themselves. The last step, with no language on, is possible because the
// group allows switching off.
TEST_F(Intro, TheConfirmButtonShowsOnlyWhileALanguageIsOn) {
    Object* confirm = Canvas("LanguageSelect/Header/Comfirm");
    EXPECT_FALSE(confirm->ActiveSelf());
    LanguageToggle(3)->SetIsOn(true);
    EXPECT_TRUE(confirm->ActiveSelf());
    EXPECT_EQ(IntroCamera::ID, 3);
    // Moving from 3 to 1 changes two toggles. The ID and the button come out right only if turning
    // 1 on has the last word over turning 3 off.
    LanguageToggle(1)->SetIsOn(true);
    EXPECT_EQ(IntroCamera::ID, 1) << "the group turns the old one off first";
    EXPECT_TRUE(confirm->ActiveSelf());
    LanguageToggle(1)->SetIsOn(false);
    EXPECT_FALSE(confirm->ActiveSelf());
}

// Index 4 is German. Its file holds only intro_1, which is enough to show that the table was
// really replaced.
TEST_F(Intro, ConfirmingGermanLoadsItStoresItAndStartsTheMusic) {
    Confirm(4);
    EXPECT_EQ(engine::Settings::GetString("lang"), "germany");
    EXPECT_EQ(LanguageManager::instance->languageId, 4);
    EXPECT_EQ(LanguageManager::instance->GetText("intro_1"), "Es war einmal");
    EXPECT_FALSE(Canvas("LanguageSelect")->ActiveSelf());
    EXPECT_TRUE(engine::Camera::Main()->GetObject()->GetComponent<engine::AudioSource>()->IsPlaying());
    EXPECT_EQ(GameData::Instance()->GetTutorial(), 0) << "the tutorial state waits for the end";
}

// Covers the three moments when a tap must not change the scene: during the opening fade, while
// captions are up, and during the fade between scenes. Only a tap after the last caption has
// closed moves from scene 0 to scene 1.
TEST_F(Intro, TapsDuringAFadeOrACaptionNeverSkipAScene) {
    LanguageToggle(0)->SetIsOn(true);
    Canvas("LanguageSelect/Header/Comfirm")->GetComponent<engine::Button>()->Click();
    // Tapping through the whole fade.
    for (int i = 0; i < 60 && !Rig()->started; ++i) Tap();
    EXPECT_EQ(Rig()->currentScene, 0);
    WaitForCaptions();
    TapThroughCaptions();
    EXPECT_EQ(Rig()->currentScene, 0) << "the tap closing the last caption is the caption's";
    Tap();
    EXPECT_EQ(Rig()->currentScene, 1);
    EXPECT_TRUE(Rig()->InTransition());
    for (int i = 0; i < 30; ++i) Tap();
    EXPECT_EQ(Rig()->currentScene, 1);
}

// Walks all four scenes in order, noting for each the clip and the captions. The clip's name is
// taken as soon as the captions run, before the taps and the wait that lets it end.
TEST_F(Intro, EachSceneShowsItsOwnCaptionsAndClipAndTheLastTapLeadsToTheHub) {
    Confirm();
    std::vector<std::vector<std::string>> captions;
    std::vector<std::string> clips;
    for (int scene = 0; scene < 4; ++scene) {
        WaitForCaptions();
        clips.push_back(Clip()->Current());
        captions.push_back(TapThroughCaptions());
        env.Run().RunFrames(70);  // the clip ends
        // No tap after the last scene: the tutorial state must still be 0 when it is checked
        // below, and the next tap is what changes it.
        if (scene < 3) Tap();
    }
    EXPECT_EQ(clips, (std::vector<std::string>{"intro_cam_0", "intro_cam_1", "intro_cam_2", "intro_cam_3"}));
    EXPECT_EQ(captions[2], (std::vector<std::string>{"e7", "e8", "e9"}));
    EXPECT_EQ(captions[3].back(), "e12");
    EXPECT_EQ(GameData::Instance()->GetTutorial(), 0);

    Tap();
    EXPECT_EQ(GameData::Instance()->GetTutorial(), 1);
    // The tutorial state changes at once but the hub comes later: still the intro after 0.9
    // seconds, the hub after 1.1. Together the two checks pin the delay to about one second.
    env.Run().RunSeconds(0.9f);
    EXPECT_EQ(engine::SceneManager::ActiveScene().name, "intro");
    env.Run().RunSeconds(0.2f);
    EXPECT_EQ(engine::SceneManager::ActiveScene().name, "hub");
    EXPECT_TRUE(engine::Log::Contains("LoadHub..........."));
}

// Each scene gets its own settings folder and its own engine, so nothing saved or loaded by the
// first reaches the second.
TEST(ShippedScenes, TheIntroAndTheHatViewerLoadWithoutErrors) {
    for (const char* name : {"intro", "Studio"}) {
        SCOPED_TRACE(name);
        TempFolder folder;
        engine::Settings::Open(folder.Path());
        engine::EngineConfig cfg;
        cfg.contentDir = BEARWORLD_CONTENT_DIR;
        engine::Engine run(cfg);
        // Emptied just before the load, so that the lines checked below come from this scene
        // alone.
        engine::Log::ClearLines();
        ASSERT_TRUE(engine::SceneManager::LoadFirstScene(name));
        run.RunFrames(3);
        for (const auto& line : engine::Log::Lines())
            EXPECT_EQ(line.text.find("error"), std::string::npos) << line.text;
        EXPECT_FALSE(engine::Log::Contains("no object at"));
        // A scene that loaded without its scripts could also log nothing, so one of the two main
        // scripts has to be there.
        EXPECT_TRUE(engine::Object::FindFirst<IntroCamera>() || engine::Object::FindFirst<StudioManager>());
    }
    engine::Settings::Close();
}

// The shipped intro as a player sees it: each of its four scenes ends its
// camera move looking at its own part of the set, more of it on the screen
// than of any other part.
TEST(ShippedScenes, EachIntroSceneEndsLookingAtItsOwnPlace) {
    DrawnShippedScene shipped("intro", 320, 180);
    ASSERT_TRUE(shipped.Ready()) << shipped.error;
    engine::Engine& run = *shipped.run;
    run.RunFrames(3);
    // The same two-frame tap as the fixture's, at the middle of the 320 by 180 picture.
    auto tap = [&] {
        Input::BeginTouch(1, {160, 90});
        run.Frame();
        Input::EndTouch(1);
        run.Frame();
    };
    // Whichever language comes first will do: the test looks at places, not at texts.
    engine::Object::FindFirst<engine::Toggle>()->SetIsOn(true);
    engine::Object::Find("Canvas")->FindChild("LanguageSelect/Header/Comfirm")->GetComponent<engine::Button>()->Click();
    IntroCamera* rig = engine::Object::FindFirst<IntroCamera>();
    Object* set = engine::Object::Find("Intro Set");
    ASSERT_TRUE(rig && set);
    const std::vector<std::string> places = {"Village", "Cages", "Tracks", "Lands"};
    for (int scene = 0; scene < 4; ++scene) {
        SCOPED_TRACE(places[scene]);
        for (int i = 0; i < 600 && !(rig->started && !rig->InTransition() && CinematicManager::Running()); ++i)
            run.Frame();
        run.RunSeconds(6.2f);  // the camera's move ends
        shipped.Draw();
        std::vector<int64_t> pixels;
        // Counts belong to the picture just drawn, in the order of the places, so pixels[scene] is
        // the scene's own place.
        for (const std::string& p : places) pixels.push_back(shipped.renderer->PixelsOf(set->FindChild(p)));
        // A tenth of the picture, 5760 of 57600 pixels. Without this floor a place could win with
        // a handful of pixels while all four are nearly out of sight.
        EXPECT_GT(pixels[scene], 320 * 180 / 10);
        for (int other = 0; other < 4; ++other) {
            if (other == scene) continue;
            EXPECT_GT(pixels[scene], pixels[other]) << places[other];
        }
        // The captions must be closed first, as a tap during one is taken by the caption. The tap
        // after the loop then starts the next scene.
        for (int i = 0; i < 20 && CinematicManager::Running(); ++i) {
            run.RunFrames(40);
            tap();
        }
        run.RunFrames(2);
        if (scene < 3) tap();
    }
    Input::ReleaseAll();
}

// The caged friends of the intro's second scene stand on their cages'
// floors (0.1 thick). Seen from inside a floor, whose faces hide all outside
// it, nothing of a bear shows; seen side on, its lowest pixel lies on the
// floor's top.
TEST(ShippedScenes, TheIntrosCagedBearsStandOnTheirCageFloors) {
    DrawnShippedScene shipped("intro", 320, 240);
    ASSERT_TRUE(shipped.Ready()) << shipped.error;
    shipped.run->RunFrames(3);
    Object::Find("Canvas")->SetActive(false);  // the language list over the set
    for (int i = 0; i < 8; ++i) {
        SCOPED_TRACE("Cage " + std::to_string(i));
        Object* bear = Object::Find("Intro Set")->FindChild("Cages/Cage " + std::to_string(i) + "/Bear");
        ASSERT_NE(bear, nullptr);
        const engine::Vector3 at = bear->GetTransform().Position();
        const engine::Vector3 floorTop(at.x, 0.1f, at.z);
        // Both the eye and its target lie 0.05 below the floor's top, the middle of its 0.1
        // thickness, so the camera looks level through the inside of the floor.
        engine::Camera* camera = shipped.Aim(floorTop + engine::Vector3(0.8f, -0.05f, 0), floorTop + engine::Vector3(0, -0.05f, 0));
        ASSERT_NE(camera, nullptr);
        // Near enough that the floor's faces, 0.05 above and below the eye, are not cut away and
        // still hide what is outside.
        camera->nearClip = 0.01f;
        DrawnShippedScene::WithAndWithout inside = shipped.DrawnWithAndWithout(bear);
        int shown = 0;
        // Four bytes make a pixel, so the size divided by 4 is the number of pixels. Each one that
        // changes when the bear is hidden counts as bear.
        for (size_t p = 0; p < inside.with.size() / 4; ++p) shown += inside.Differs(p);
        // Where the feet meet the floor's top a line of pixels may go either way.
        EXPECT_LE(shown, 320) << "into the floor";

        camera->nearClip = 0.3f;
        const engine::Vector3 eye(0, 0.5f, 0);
        // From behind the cages: the captors stand before them.
        shipped.Aim(floorTop + engine::Vector3(0, 0, 4) + eye, floorTop + eye);
        const DrawnShippedScene::WithAndWithout side = shipped.DrawnWithAndWithout(bear);
        int lowest = -1;
        // Pixels run row by row from the top, so the last one that differs lies in the lowest row.
        // With a width of 320, pixel 40000 is in row 125.
        for (size_t p = 0; p < side.with.size() / 4; ++p)
            if (side.Differs(p)) lowest = static_cast<int>(p) / shipped.width;
        // -1 means that no pixel changed, and then the comparison of rows would say nothing about
        // the feet.
        ASSERT_GE(lowest, 0) << "in view";
        EXPECT_NEAR(lowest, DrawnShippedScene::PixelOf(*camera, floorTop, shipped.height).second, 3.0f)
            << "over the floor";
    }
}

// Wherever the intro's camera stands and turns, the ground below the
// horizon is drawn to the picture's edge: no sky shows under it where the
// meadow ends.
TEST(ShippedScenes, TheIntrosMeadowReachesTheHorizonEveryWay) {
    // The sky is drawn alone first, then with the meadow and the set in place. A pixel below the
    // horizon that is the same in both pictures is a gap in the ground.
    const int w = 160, h = 90;
    DrawnShippedScene shipped("intro", w, h);
    ASSERT_TRUE(shipped.Ready()) << shipped.error;
    shipped.run->RunFrames(3);
    Object* world[] = {Object::Find("Meadow"), Object::Find("Intro Set")};
    ASSERT_TRUE(world[0] && world[1]);
    Object::Find("Canvas")->SetActive(false);
    // Where each of the four scenes' camera moves ends, at its height.
    const engine::Vector3 places[] = {{0, 4.2f, -3}, {68, 4, -64}, {-46.5f, 3, -45}, {-6, 13, 10}};
    for (const engine::Vector3& at : places) {
        for (int heading = 0; heading < 8; ++heading) {
            SCOPED_TRACE(std::to_string(at.x) + " " + std::to_string(at.z) + ", heading " + std::to_string(heading * 45));
            // Eighths of a full turn. Heading 0 looks along +z and heading 2, a quarter turn,
            // along +x. The target has the eye's height, so the view is level and the horizon
            // falls on the middle row.
            const float a = static_cast<float>(heading) * 3.14159265f / 4;
            ASSERT_NE(shipped.Aim(at, at + engine::Vector3(std::sin(a), 0, std::cos(a))), nullptr);
            for (Object* o : world) o->SetActive(false);
            shipped.Draw();
            const std::vector<uint8_t> sky = shipped.renderer->ReadColor();
            for (Object* o : world) o->SetActive(true);
            shipped.Draw();
            const std::vector<uint8_t> drawn = shipped.renderer->ReadColor();
            int open = 0;
            // From a little under the horizon's row down.
            for (int row = h / 2 + 4; row < h; ++row)
                for (int x = 0; x < w; ++x) {
                    const size_t i = (static_cast<size_t>(row) * w + x) * 4;
                    // Red, green and blue must all match the sky's for a pixel to count as open;
                    // the fourth byte is left out.
                    open += drawn[i] == sky[i] && drawn[i + 1] == sky[i + 1] && drawn[i + 2] == sky[i + 2];
                }
            EXPECT_EQ(open, 0);
        }
    }
}
