/*
 * Runs the level manager in small scenes and checks its timer, music, shadow quality, pause menu
 * and ad request through public calls and the settings store. Time is simulated: frame length
 * times number of frames gives the seconds, so expected counts depend on both. Some state is
 * static, such as GameManager::timer and PlayerController::isMoving, so the timer test sets
 * isMoving itself before it counts frames. Settings that are applied at start have to be stored
 * before Load.
 */
#include <gtest/gtest.h>

#include "PlayerTestScene.h"
#include "Scripts/GameManager.h"
#include "engine/audio/Audio.h"
#include "engine/render/Light.h"
#include "engine/ui/Graphics.h"
#include "tests/PelliorSDK/AdTestEnv.h"

using engine::Object;

namespace {
// The JSON gives paths for the pause menu and the water filter but none for the quality label. The
// single Text sits deep under Options, so changing that nesting or its names can break
// QualityLevels.
const char* kScene = R"({"name": "Sun", "components": [{"type": "Light"}]},
  {"name": "Main Camera", "tag": "MainCamera", "components": [{"type": "Camera"}, {"type": "AudioSource"}]},
  {"name": "GameManager", "components": [{"type": "GameManager", "musics": ["one", "two"],
      "pauseMenu": "GameManager/Canvas/Player UI/Pause Menu", "waterFilter": "GameManager/Canvas/Water"}],
   "children": [{"name": "Canvas", "children": [
     {"name": "Water", "active": false},
     {"name": "Player UI", "children": [
       {"name": "Pause Menu", "active": false, "children": [{"name": "Menu"}, {"name": "Options", "children": [
         {"name": "Panel", "children": [{"name": "Content", "children": [{"name": "Graphic", "children": [
           {"name": "Slider", "children": [{"name": "Txtgraphic", "components": [{"type": "Text"}]}]}]}]}]}]}]}]}]}]})";

GameManager* Manager() { return Object::Find("GameManager")->GetComponent<GameManager>(); }
}  // namespace

TEST(GameManager, SecondToTime) {
    struct Case {
        int seconds;
        // Minutes are not carried into hours: 6000 s is 100 minutes and prints three digits.
        const char* text;
    } cases[] = {{65, "01:05"}, {0, "00:00"}, {600, "10:00"}, {59, "00:59"}, {6000, "100:00"}};
    for (const Case& c : cases) EXPECT_EQ(GameManager::SecondToTime(c.seconds), c.text) << c.seconds;
}

TEST(GameManager, QualityLevels) {
    PlayerTestScene s(1.0f / 60.0f);
    s.Load(kScene);
    GameManager* gm = Manager();
    auto* sun = Object::Find("Sun")->GetComponent<engine::Light>();
    auto* label = gm->qualityLabel->GetComponent<engine::Text>();
    // The rows run in order on one scene, and later ones expect what earlier ones left: level 4
    // sets VeryHigh and 60, and levels 0 and 1 still show both. Reordering rows changes the
    // expected values. The value is cut to a whole number, so 2.7 acts as level 2 and is stored as
    // 2.
    struct Case {
        float value;
        engine::LightShadows shadows;
        engine::ShadowResolution resolution;
        float distance;
        const char* text;
    } cases[] = {
        {2.7f, engine::LightShadows::Hard, engine::ShadowResolution::Low, 20, "Quality : Good"},
        {3, engine::LightShadows::Hard, engine::ShadowResolution::High, 30, "Quality : High"},
        {4, engine::LightShadows::Soft, engine::ShadowResolution::VeryHigh, 60, "Quality : Ultra"},
        // Levels without shadows leave resolution and distance as they were.
        {0, engine::LightShadows::None, engine::ShadowResolution::VeryHigh, 60, "Quality : Low"},
        {1, engine::LightShadows::None, engine::ShadowResolution::VeryHigh, 60, "Quality : Normal"},
        // Outside the table, just past either end too: only stored.
        {7, engine::LightShadows::None, engine::ShadowResolution::VeryHigh, 60, "Quality : Normal"},
        {5, engine::LightShadows::None, engine::ShadowResolution::VeryHigh, 60, "Quality : Normal"},
        {-1, engine::LightShadows::None, engine::ShadowResolution::VeryHigh, 60, "Quality : Normal"},
    };
    for (const Case& c : cases) {
        gm->ChangeShadowQuality(c.value);
        EXPECT_EQ(sun->shadows, c.shadows) << c.value;
        EXPECT_EQ(sun->shadowResolution, c.resolution) << c.value;
        EXPECT_EQ(engine::QualitySettings::ShadowDistance(), c.distance) << c.value;
        EXPECT_EQ(label->text, c.text) << c.value;
        // Stored even when the level is outside the table, so 7, 5 and -1 reach the settings while
        // the light and the label keep level 1's state.
        EXPECT_EQ(engine::Settings::GetInt("shadows"), static_cast<int>(c.value));
    }
    EXPECT_EQ(engine::Log::Count("quality level 7 is outside 0..4; the quality is left as it is"), 1u);
}

TEST(GameManager, AStoredMusicVolumeOutsideItsRangeIsSaidAndPlayedAtItsEnd) {
    PlayerTestScene s(1.0f / 60.0f);
    // Set before Load because the stored volume is applied as the scene starts. Playback is
    // clamped to 1 while the settings keep 1e30.
    engine::Settings::SetFloat("VolMusic", 1e30f);
    s.Load(kScene);
    auto* source = Object::Find("Main Camera")->GetComponent<engine::AudioSource>();
    EXPECT_EQ(source->volume, 1.0f);
    EXPECT_TRUE(engine::Log::Contains("music volume 1e+30 is outside 0..1; played at 1"));
    EXPECT_EQ(engine::Settings::GetFloat("VolMusic"), 1e30f);
}

TEST(GameManager, LevelTimerStartsOnlyOnceMovingAfterTheFirstSecond) {
    {
        PlayerTestScene s(0.1f);
        s.Load(kScene);
        PlayerController::isMoving = false;
        s.Frames(15);
        Manager()->ResumeTimer();
        s.Frames(15);
        EXPECT_EQ(GameManager::timer, -1) << "never before the bear moves, a resume or not";
    }
    PlayerTestScene t(0.1f);
    t.Load(kScene);
    PlayerController::isMoving = true;
    t.Frames(5);
    EXPECT_EQ(GameManager::timer, -1) << "never in the first second";
    // 5 + 6 frames of 0.1 s make 1.1 s, just past the first second, and the timer goes from -1 to
    // 0.
    t.Frames(6);
    EXPECT_EQ(GameManager::timer, 0);
    t.Frames(30);
    EXPECT_EQ(GameManager::timer, 3);
    // Stopped 0.7 s after a count, resumed 3 s later: the next count comes
    // after the 0.3 s it still had to run, not a whole second.
    while (GameManager::timer == 3) t.Frames(1);
    t.Frames(7);
    Manager()->StopTimer();
    t.Frames(30);
    EXPECT_EQ(GameManager::timer, 4);
    Manager()->StopTimer();  // a second bear freed with the panel up: the wait left stays
    Manager()->ResumeTimer();
    Manager()->ResumeTimer();  // once running, another resume changes nothing
    // 0.2 s of the 0.3 s left have run, so the count holds at 4; two more frames make 0.4 s and it
    // turns 5.
    t.Frames(2);
    EXPECT_EQ(GameManager::timer, 4) << "not at once";
    t.Frames(2);
    EXPECT_EQ(GameManager::timer, 5);
    t.Frames(10);
    EXPECT_EQ(GameManager::timer, 6);
}

TEST(GameManager, MusicFadesInToThePlayersVolumeAndUnknownTracksLeaveSilence) {
    PlayerTestScene s(1.0f / 60.0f);
    engine::AudioClip::Register("two", 100);
    s.Load(kScene);
    GameManager* gm = Manager();
    auto* source = Object::Find("Main Camera")->GetComponent<engine::AudioSource>();
    gm->VolummnMusic(0.3f);
    // Track numbers start at 1: with musics "one" and "two", 2 plays "two". The 180 frames are 3
    // s, enough for the fade to reach 0.3.
    gm->SwitchMusic(2);
    s.Frames(180);
    EXPECT_EQ(source->ClipName(), "two");
    EXPECT_FLOAT_EQ(source->volume, 0.3f);
    EXPECT_TRUE(source->IsPlaying());
    gm->SwitchMusic(5);
    s.Frames(180);
    EXPECT_FALSE(source->IsPlaying());
    EXPECT_EQ(source->volume, 0);
    EXPECT_TRUE(engine::Log::Contains("no music track 5"));
}

TEST(GameManager, PauseUnderWaterKeepsTheMuffledMix) {
    PlayerTestScene s(1.0f / 60.0f);
    s.Load(kScene);
    GameManager* gm = Manager();
    gm->Pause();
    EXPECT_TRUE(Object::Find("GameManager/Canvas/Player UI/Pause Menu"));
    EXPECT_EQ(engine::AudioMixer::CurrentSnapshot(), gm->underwaterAudio);
    gm->Pause();
    EXPECT_EQ(engine::AudioMixer::CurrentSnapshot(), gm->normalAudio);
    // With the filter on, closing the menu has to return to the muffled snapshot, not the normal
    // one. Pausing out of the water uses that same snapshot, so the second Pause is the one that
    // tells.
    gm->ShowWaterFilter(true);
    gm->Pause();
    gm->Pause();
    EXPECT_EQ(engine::AudioMixer::CurrentSnapshot(), gm->underwaterAudio);
}

// The pause button then the menu's Resume (both bound to Pause): one
// interstitial, at the opening.
TEST(GameManager, PauseOnThenOffAsksForOneInterstitialAtPause) {
    AdTestEnv env(Units({Unit("inter_a", "Interstitial", 0), Unit("inter_b", "Interstitial", 1)}), 1.0f / 60.0f);
    // The scene first: a scene change with ads up would ask for one itself.
    engine::SceneManager::SetSceneData("gm", std::string(R"({"objects": [)") + kScene + "]}");
    ASSERT_TRUE(engine::SceneManager::LoadFirstScene("gm"));
    env.Run().Frame();
    AdManager* ads = env.StartAds();
    // Both units hold an ad, so a second request would be served too.
    env.Load(ads, {"inter_b"});
    ASSERT_TRUE(ads->FindUnit("inter_a")->IsLoaded());
    ASSERT_TRUE(ads->FindUnit("inter_b")->IsLoaded());
    // The counter may already hold shows from the setup, so the check below uses the difference.
    const int showsBefore = engine::AdNetworkSim::Count("show");

    for (int press = 0; press < 2; ++press) {
        Manager()->Pause();
        env.Run().RunFrames(4);
        // Pause toggles: press 0 pauses and press 1 resumes. A request on both would raise the
        // count by 2.
        EXPECT_EQ(Manager()->pause, press == 0);
    }
    EXPECT_EQ(engine::AdNetworkSim::Count("show") - showsBefore, 1);
    EXPECT_EQ(engine::AdNetworkSim::Count("show", "id-inter_a"), 1);
    auto shows = AdTestEnv::Events("ad_show");
    ASSERT_EQ(shows.size(), 1u);
    EXPECT_EQ(AdTestEnv::Param(shows[0], "ad_type"), "Interstitial");
    EXPECT_EQ(AdTestEnv::Param(shows[0], "position"), "pause");
}

TEST(GameManager, ALevelWithoutACameraOrWithTwoBearsIsSaidAndPlays) {
    PlayerTestScene s(1.0f / 60.0f);
    s.Load(R"({"name": "Bear", "tag": "Player"}, {"name": "Other Bear", "tag": "Player"},
              {"name": "GameManager", "components": [{"type": "GameManager"}]})");
    s.Frames(2);
    EXPECT_TRUE(engine::Log::Contains("has no object tagged MainCamera; it plays without one"));
    EXPECT_TRUE(engine::Log::Contains("has 2 objects tagged Player ('Bear' first)"));
    // The surplus bear is reported but not removed.
    EXPECT_NE(Object::Find("Other Bear"), nullptr);
}
