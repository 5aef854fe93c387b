/*
 * Drives the cinematic manager through short queues of shots in a scene stepped at 60 frames a
 * second, so waits are counted in frames: 0.1 s is six. The helpers build a shot, load the scene,
 * read the caption, search the log and fake a tap. A test starts a queue, steps frames, then looks
 * at the manager's state, the player interface, the camera and the log. The log doubles as the
 * record of order, since the position of a line tells which step ran first. The last test reaches
 * the manager through a trigger instead of starting the queue itself.
 */
#include <gtest/gtest.h>

#include "MainRoadScene.h"
#include "Scripts/AutoDestroy.h"
#include "Scripts/CinematicManager.h"
#include "Scripts/CinematicTrigger.h"
#include "Scripts/GameData.h"
#include "Scripts/GameManager.h"
#include "PelliorSDK/AdManager.h"
#include "PelliorSDK/AdUnit.h"
#include "engine/audio/Audio.h"
#include "engine/input/Input.h"
#include "engine/math/TextUtil.h"
#include "engine/physics/Collider.h"
#include "engine/render/Camera.h"
#include "engine/scene/Template.h"
#include "engine/ui/Graphics.h"
#include "support/AnalyticsEvents.h"

using engine::Input;
using engine::Log;
using engine::Object;
using Mode = CameraController::CameraMode;

namespace {

// With the default duration of 0 the tests move a shot on by tapping; a positive duration lets it
// end by itself. The position {1, 2, 3} is what later checks on the camera compare against.
Cinematic Shot(const std::string& text, float duration = 0, bool line = false) {
    return Cinematic(text, {1, 2, 3}, {0, 90, 0}, Mode::Wait, duration, "speaker", line);
}

// The extra objects are pasted straight into the scene's list, so a non-empty string has to begin
// with a comma.
CinematicManager* Load(PlayerTestScene& s, const std::string& extra = "") {
    s.Load(PlayerTestScene::Camera() + "," + mainroad::GameManagerJson() + extra);
    return CinematicManager::instance.Get();
}

// Holds only the letters typed so far, not the shot's full text, so its length shows the progress
// of the typing.
std::string Caption(CinematicManager* m) { return m->cinematicText->text; }

// Index of the first log line holding the fragment; -1 when none.
long LineOf(const std::string& fragment) {
    // Only the order of two results means anything, and a missing line gives -1, which sorts
    // before any real one; callers must rule that out before comparing.
    const auto& lines = Log::Lines();
    for (size_t i = 0; i < lines.size(); ++i)
        if (lines[i].text.find(fragment) != std::string::npos) return static_cast<long>(i);
    return -1;
}

// Takes two frames, one with the finger down and one after it lifts, which the frame sums in the
// tests have to include.
void Tap(PlayerTestScene& s) {
    Input::BeginTouch(1, {100, 100});
    s.Frames(1);
    Input::EndTouch(1);
    s.Frames(1);
}

}  // namespace

// Walks one caption through the kinds of touch in turn: too early, two fingers, a held finger,
// then a fresh tap. The first valid touch completes the text and the next one moves to the second
// shot.
TEST(CinematicManager, TapsCountOnlyAfterHalfASecondWithOneFingerOnTheFrameItTouches) {
    PlayerTestScene s(1.0f / 60.0f);
    CinematicManager* m = Load(s);
    const std::string caption(90, 'a');  // typed one letter a frame: 1.5 s
    m->StartCinematicQueue({Shot(caption), Shot("second")});
    EXPECT_TRUE(m->isRunning);
    EXPECT_FALSE(GameManager::instance->playerUI->ActiveSelf());

    // Ten frames put the tap at about 0.18 s, well inside the half second in which touches are
    // ignored.
    s.Frames(10);
    Tap(s);
    EXPECT_EQ(m->currentCinematic, 0u) << "a tap in the first 0.5 s";
    EXPECT_TRUE(m->animationRunning);

    // 10 + 2 + 30 frames make 42, or 0.7 s: past the half second, yet far from the 90 frames the
    // caption needs. Typing that stops from here on was stopped by a touch.
    s.Frames(30);
    Input::BeginTouch(1, {100, 100});
    Input::BeginTouch(2, {300, 100});
    s.Frames(1);
    Input::EndTouch(1);
    Input::EndTouch(2);
    s.Frames(1);
    EXPECT_TRUE(m->animationRunning) << "two fingers";
    EXPECT_LT(Caption(m).size(), caption.size());

    // Held: only its first frame counts, and it completes the caption.
    Input::BeginTouch(1, {100, 100});
    // Around frame 45 only about half of the 90 letters could have been typed, so a full caption
    // proves that the touch completed it.
    s.Frames(1);
    EXPECT_FALSE(m->animationRunning);
    EXPECT_EQ(Caption(m), caption);
    s.Frames(20);
    EXPECT_EQ(m->currentCinematic, 0u) << "a held finger";
    Input::EndTouch(1);
    s.Frames(1);

    Tap(s);
    EXPECT_EQ(m->currentCinematic, 1u);
    EXPECT_TRUE(Log::Contains("Show Cinematic: second"));
}

// Counts the blips by the voice objects left in the scene. Their AutoDestroy time of 100 outlasts
// the test, so none is gone before it is counted.
TEST(CinematicManager, TypesEachCharacterWithABlipOnEveryEvenOne) {
    PlayerTestScene s(1.0f / 60.0f);
    CinematicManager* m = Load(s);
    m->voice = {std::make_shared<engine::Template>(
                    "Voice", nlohmann::json::parse(R"({"name": "Voice", "components": [
                        {"type": "AudioSource"}, {"type": "AutoDestroy", "time": 100}]})")),
                "Voice"};
    struct Case {
        std::string caption;
        size_t characters;
    } cases[] = {{"a", 1}, {"abcd", 4}, {"h\xC3\xA9llo", 5}, {"\xE7\x86\x8A\xE7\x86\x8A\xE7\x86\x8A", 3}};
    // The last two captions hold more bytes than characters in UTF-8: 6 for 5 and 9 for 3.
    // Stepping by bytes would cut a character in half and give the last one (9 + 1) / 2 = 5 blips
    // instead of 2.
    for (const Case& c : cases) {
        // Clears the voices of the previous caption, and the frame after it runs before the new
        // typing starts, so the count below belongs to this caption alone.
        for (AutoDestroy* a : Object::FindAll<AutoDestroy>()) Object::Destroy(a->GetObject());
        s.Frames(1);
        m->StartCinematic(Shot(c.caption));
        // The first character at once, then one per frame (0.015 s each).
        EXPECT_EQ(engine::TextUtil::Utf8Length(Caption(m)), 1u) << c.caption;
        s.Frames(static_cast<int>(c.characters) + 1);
        EXPECT_EQ(Caption(m), c.caption);
        EXPECT_FALSE(m->animationRunning);
        // Characters are counted from zero, so the first one sounds and an odd length rounds up: 1
        // gives 1, 4 gives 2, 5 gives 3 and 3 gives 2.
        EXPECT_EQ(Object::FindAll<AutoDestroy>().size(), (c.characters + 1) / 2) << c.caption;
        // The speaker's voice is pitched up: 1.2 to below 1.6.
        for (AutoDestroy* a : Object::FindAll<AutoDestroy>()) {
            float pitch = a->GetObject()->GetComponent<engine::AudioSource>()->pitch;
            EXPECT_GE(pitch, 1.2f - 1e-4f) << c.caption;
            EXPECT_LT(pitch, 1.6f - 1e-4f) << c.caption;
        }
    }
}

// The order is read in two ways: the callback looks at the tutorial step, which the end handler
// raises from 1 to 2, and the log lines of the three steps are compared by position.
TEST(CinematicManager, EndRunsCallbacksThenOffersTheAdBreakThenTheEndHandler) {
    PlayerTestScene s(1.0f / 60.0f);
    CinematicManager* m = Load(s, R"(, {"name": "tutorial_dodora"},
        {"name": "PanelLoadAds", "components": [{"type": "PanelLoadAds"}], "children": [{"name": "Panel", "active": false}]},
        {"name": "Player", "children": [{"name": "bear", "children": [{"name": "body", "children": [
          {"name": "dodora", "active": false}]}]}]})");
    GameData::Instance()->SetTutorial(1);
    // The ad manager started, so that an interstitial is ready for the break.
    AdManager* ads = AdManager::Instance();
    ads->Init();
    s.Frames(30);
    ASSERT_TRUE(ads->IsAdReady(AdManager::AdType::Interstitial));
    AdUnit* banner = ads->FindUnit("banner_main");
    ASSERT_NE(banner, nullptr);
    // A banner has to be on screen before the cinematic, or finding it hidden at the end would
    // prove nothing.
    banner->LoadAd();
    s.Frames(2);
    ASSERT_TRUE(banner->bannerView);
    banner->bannerView->Show();
    Object* cam = engine::Camera::Main()->GetObject();
    const engine::Vector3 before = cam->GetTransform().Position();
    m->endInvoke = "GrabDodora";
    // Starts as true so that a callback that never runs fails the check below as well.
    bool handlerRanFirst = true;
    m->StartCinematic(Shot("", 0.2f, true), [&] {
        handlerRanFirst = GameData::Instance()->GetTutorial() == 2;
        Log::Info("callback ran");
    });
    EXPECT_TRUE(Object::Find("GameManager/Canvas/Cinematic/Top")->ActiveSelf());
    // A letterbox shot puts the in-play interface away too.
    EXPECT_FALSE(GameManager::instance->playerUI->ActiveSelf());
    EXPECT_EQ(cam->GetTransform().Position(), engine::Vector3(1, 2, 3));
    // The shot lasts 0.2 s, twelve frames; the other eight leave room for the end steps.
    s.Frames(20);

    EXPECT_FALSE(m->isRunning);
    EXPECT_FALSE(handlerRanFirst);
    long callback = LineOf("callback ran");
    long adBreak = LineOf("ad break offered at cinematic_GrabDodora");
    long handler = LineOf("the companion is on board");
    // A missing callback line would be -1 and pass as the earliest. The other two need no such
    // check, because a -1 there breaks one of the comparisons.
    ASSERT_GE(callback, 0);
    EXPECT_LT(callback, adBreak);
    EXPECT_LT(adBreak, handler);
    EXPECT_EQ(GameData::Instance()->GetTutorial(), 2);
    EXPECT_EQ(Object::Find("tutorial_dodora"), nullptr);
    // The companion on the bear starts inactive and Find passes over inactive objects, so finding
    // it means the handler switched it on.
    EXPECT_NE(Object::Find("Player/bear/body/dodora"), nullptr);
    EXPECT_TRUE(GameManager::instance->playerUI->ActiveSelf());
    EXPECT_FALSE(m->cinematicUI->ActiveSelf());
    EXPECT_EQ(cam->GetTransform().Position(), before);
    EXPECT_EQ(m->endInvoke, "GrabDodora") << "kept for the next queue";

    // The banner is put away; the ad break is up at the cinematic's own
    // placement, and reported.
    EXPECT_FALSE(banner->bannerView->IsVisible());
    EXPECT_TRUE(Object::Find("PanelLoadAds")->FindChild("Panel")->ActiveSelf());
    s.Frames(3);
    std::vector<engine::TextParameters> breaks = EventParameters("panel_load_ads");
    // Comparing the whole list also fails if the break is reported twice.
    EXPECT_EQ(breaks, (std::vector<engine::TextParameters>{{{"position", "cinematic_GrabDodora"}, {"scene", "test"}}}));
}

// The callback starts a second queue while the first is still ending. That queue must keep its own
// callback, and the end handler must wait until it is over as well.
TEST(CinematicManager, AQueueStartedByACallbackKeepsItsCallbackAndCancelsTheHandler) {
    PlayerTestScene s(1.0f / 60.0f);
    CinematicManager* m = Load(s, R"(, {"name": "tutorial_dodora"})");
    GameData::Instance()->SetTutorial(1);
    m->endInvoke = "GrabDodora";
    int second = 0;
    m->StartCinematicQueue({Shot("one", 0.1f)}, [&] { m->StartCinematicQueue({Shot("two", 0.1f)}, [&] { ++second; }); });
    // "one" ends after six frames, so after eight "two" is running and has not reached its end.
    s.Frames(8);
    EXPECT_TRUE(m->isRunning);
    EXPECT_EQ(second, 0);
    EXPECT_EQ(GameData::Instance()->GetTutorial(), 1) << "the first end's handler was cancelled";
    s.Frames(10);
    EXPECT_FALSE(m->isRunning);
    EXPECT_EQ(second, 1);
    // Nothing set endInvoke again: the name kept from the first queue is what runs the handler
    // here.
    EXPECT_EQ(GameData::Instance()->GetTutorial(), 2);
}

// 300 shots are more than an 8-bit index can count, which would wrap to 0 after 255 and never
// reach the last one.
TEST(CinematicManager, PlaysItsOwnCopyOfAQueueLongerThan255Shots) {
    PlayerTestScene s(1.0f / 60.0f);
    CinematicManager* m = Load(s);
    // At 0.01 s a shot is shorter than a frame of about 0.0167 s, so one passes per frame and 310
    // frames cover all 300.
    std::vector<Cinematic> shots(300, Shot("", 0.01f, true));
    shots.back() = Shot("last", 0.01f, true);
    bool ended = false;
    m->StartCinematicQueue(shots, [&] { ended = true; });
    // The caller's list is emptied before a frame has run, so the manager can only finish from a
    // copy of its own.
    shots.clear();
    s.Frames(310);
    EXPECT_TRUE(ended);
    // An exact count catches a shot skipped as well as one played twice.
    EXPECT_EQ(Log::Count("Show Cinematic: "), 300u);
    EXPECT_TRUE(Log::Contains("Show Cinematic: last"));
}

TEST(CinematicManager, EmptyQueueAndMissingGameManagerAreSkippedWithALogLine) {
    PlayerTestScene s(1.0f / 60.0f);
    s.Load(PlayerTestScene::Camera() + R"(, {"name": "Cinematics", "components": [
        {"type": "CinematicManager", "cinematicUI": "Cinematics/UI"}], "children": [{"name": "UI", "active": false,
        "children": [{"name": "Text Background", "children": [{"name": "Text", "components": [{"type": "Text"}]}]}]}]})");
    CinematicManager* m = CinematicManager::instance.Get();
    bool called = false;
    m->StartCinematicQueue({}, [&] { called = true; });
    // No frame is stepped in between: an empty queue calls back within the start call itself, so
    // code waiting for the end is not left hanging.
    EXPECT_TRUE(called);
    EXPECT_FALSE(m->isRunning);
    EXPECT_TRUE(Log::Contains("with no shots"));

    m->StartCinematic(Shot("hello", 0.1f));
    s.Frames(10);
    EXPECT_FALSE(m->isRunning);
    EXPECT_TRUE(Log::Contains("no game manager"));
    EXPECT_TRUE(m->cinematicUI->ActiveSelf()) << "without a game manager the overlay stays";
    EXPECT_EQ(engine::Camera::Main()->GetTransform().Position(), engine::Vector3(1, 2, 3));
}

// Calls OnTriggerEnter directly with the player's collider, so nobody has to walk into the box and
// physics plays no part in the result.
TEST(CinematicTrigger, PlaysOnceAndAMarkedOneStaysGoneAfterAReload) {
    PlayerTestScene s(1.0f / 60.0f);
    const std::string scene = PlayerTestScene::Camera() + "," + mainroad::GameManagerJson() + "," +
                              PlayerTestScene::PlayerJson() + R"(,
        {"name": "Once", "components": [{"type": "BoxCollider", "isTrigger": true},
          {"type": "CinematicTrigger", "dontPlayAgain": true, "endInvoke": "Nope", "newPlayerPosition": [5, 1, 5],
           "cinematics": [{"text": "hi", "duration": 0.1}]}]},
        {"name": "Again", "components": [{"type": "BoxCollider", "isTrigger": true},
          {"type": "CinematicTrigger", "cinematics": [{"text": "again", "duration": 0.1}]}]})";
    s.Load(scene);
    auto* playerCollider = Object::Find("Player")->GetComponent<engine::Collider>();
    Object::Find("Once")->GetComponent<CinematicTrigger>()->OnTriggerEnter(*playerCollider);
    CinematicManager* m = CinematicManager::instance.Get();
    EXPECT_TRUE(m->isRunning);
    EXPECT_EQ(m->endInvoke, "Nope");
    EXPECT_EQ(Object::Find("Player")->GetTransform().Position(), engine::Vector3(5, 1, 5));
    // While one runs another trigger does nothing and stays.
    Object::Find("Again")->GetComponent<CinematicTrigger>()->OnTriggerEnter(*playerCollider);
    s.Frames(1);
    EXPECT_EQ(Object::Find("Once"), nullptr);
    ASSERT_NE(Object::Find("Again"), nullptr);
    s.Frames(20);
    // An unknown handler name only leaves a log line; the cinematic still ends.
    EXPECT_TRUE(Log::Contains("no end handler named 'Nope'"));

    // Loads the same scene text again, which still lists both triggers. Only the one marked
    // dontPlayAgain has to be missing, while "Again" shows that the reload does bring objects
    // back.
    engine::SceneManager::LoadScene("test");
    s.Frames(2);
    EXPECT_EQ(Object::Find("Once"), nullptr) << "marked not to play again in this run";
    EXPECT_NE(Object::Find("Again"), nullptr);
}
