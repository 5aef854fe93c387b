// The window's keys, mouse and focus as the game gets them, played through
// the runner headless: the window's input is fed frame by frame as its
// events would come, and the shipped scenes answer as they do to a finger.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "PlayContent.h"
#include "Runner.h"
#include "Scripts/TouchButton.h"
#include "WindowInput.h"
#include "engine/core/Engine.h"
#include "engine/core/Object.h"
#include "engine/input/Input.h"
#include "engine/log/Log.h"
#include "engine/platform/AdNetwork.h"
#include "engine/platform/JavaBridge.h"
#include "engine/platform/Platform.h"
#include "engine/render/Camera.h"
#include "engine/resource/Resources.h"
#include "engine/scene/SceneManager.h"
#include "engine/store/FileSystem.h"
#include "engine/store/SettingsStore.h"
#include "engine/store/TempFolder.h"
#include "engine/ui/Controls.h"
#include "engine/ui/Graphics.h"
#include "engine/ui/RectTransform.h"

using bearworld::WindowInput;
using engine::KeyCode;
using engine::Object;
using engine::Vector2;
using engine::Vector3;

namespace {

const std::string kPauseMenu = "GameManager/Canvas/Player UI/Pause Menu";
const std::string kPauseButton = "GameManager/Canvas/Player UI/Pause Button";

// A run of the runner on a fresh data folder (tutorial done) in which `play`
// is called before every frame with the run's real time and the window's
// input, which then takes its frame as the window gives it one.
void Play(const std::string& scene, double seconds, const std::function<void(double, WindowInput&)>& play,
          const std::string& timeline = "# nothing\n", const std::vector<std::string>& more = {}) {
    TempFolder folder;
    std::ofstream(folder.File("input.txt")) << timeline;
    std::vector<std::string> args = {"bearworld", "--quiet", "--fresh", "--data", folder.File("data"),
                                     "--input", folder.File("input.txt"), "--scene", scene,
                                     "--set", "tutorial=2", "--seconds", std::to_string(seconds)};
    args.insert(args.end(), more.begin(), more.end());
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    WindowInput input;
    int status = bearworld::RunMain(static_cast<int>(argv.size()), argv.data(), [&](double now) {
        if (play) play(now, input);
        input.BeforeFrame(1.0f / 60.0f);
    });
    engine::Resources::SetContentFolder(BEARWORLD_CONTENT_DIR);
    engine::DataFolder::SetPath("");
    ASSERT_EQ(status, 0);
}

Object* Bear() { return Object::Find("Player"); }
Vector3 BearAt() { return Bear() ? Bear()->GetTransform().Position() : Vector3(); }

// A key pressed at `from` and let go `hold` seconds later.
struct Press {
    KeyCode key;
    double from, hold;
    bool down = false, done = false;
    double at = 0;
    void Step(double now, WindowInput& input) {
        if (!down && !done && now + 1e-9 >= from) {
            input.Key(key, true);
            down = true;
            at = now;
        } else if (down && now + 1e-9 >= at + hold) {
            input.Key(key, false);
            down = false;
            done = true;
        }
    }
};

// A key tapped at each of these times.
std::vector<Press> Presses(KeyCode key, std::initializer_list<double> times) {
    std::vector<Press> out;
    for (double t : times) out.push_back({key, t, 0.05});
    return out;
}

// What lies open, topmost first: a dropdown's list, the ad break, the level
// popup, the customising stand, the options, the pause menu; "play" when
// none is.
std::string Open() {
    std::string open;
    for (engine::Dropdown* dropdown : Object::FindAll<engine::Dropdown>())
        if (dropdown->IsExpanded()) open = "list";
    for (auto [path, name] : {std::pair<std::string, const char*>{"PanelLoadAds/Panel", "break"},
                              {"Hub UI/Start Level", "popup"},
                              {"GameManager/Canvas/Studio UI", "stand"},
                              {kPauseMenu + "/Options", "options"},
                              {kPauseMenu + "/Main", "pause"}})
        if (Object::Find(path)) open += (open.empty() ? "" : "+") + std::string(name);
    return open.empty() ? "play" : open;
}

// Runs that reach the screens the desk keys work: the pause menu and its
// options in the hub; the level popup and the customising stand, entered
// from the start of the run;
// the ad break of a small play scene's story, whose countdown offers its
// close about six seconds after the interstitial over it was closed.
struct Screens {
    const char* what;
    std::string scene, timeline;
    double seconds;
    bool playContent = false;
};
const Screens kOptions{"options", "hub",
                       "1.5 tap " + kPauseMenu + "/Main/Buttons/Options\n2.0 tap " + kPauseMenu +
                           "/Options/Panel/Content/Language/DropBox\n",
                       5};
const Screens kLevelPopup{"level popup", "0", "1.6 ad close\n3.0 joystick 0 1 for 0.6\n", 7};
const Screens kStand{"customising stand", "0", "1.6 ad close\n3.0 joystick -0.9 -0.35 for 4.5\n", 9};
const Screens kAdBreak{"ad break", "0", "1.6 ad close\n32 joystick -1 0 for 1.5\n36.8 ad close\n", 46, true};

// Plays the run with these key taps; `look` is called before every frame.
void PlayScreens(const Screens& s, std::vector<Press> presses, const std::function<void(double)>& look) {
    PlayContent content;
    std::vector<std::string> more;
    if (s.playContent) more = {"--content", content.folder.Path()};
    Play(s.scene, s.seconds, [&](double now, WindowInput& input) {
        for (Press& p : presses) p.Step(now, input);
        look(now);
    }, s.timeline, more);
}

}  // namespace

// Held keys drag the stick from its centre the way the timeline's stick does:
// the bear ends where the same push on the on-screen stick takes it.
TEST(WindowInput, StickKeysWalkTheBearWhereTheOnScreenStickWould) {
    struct Case {
        std::vector<KeyCode> keys;
        const char* stick;
    };
    const std::vector<Case> cases = {
        {{KeyCode::W}, "0 1"},
        {{KeyCode::DownArrow}, "0 -1"},
        {{KeyCode::A}, "-1 0"},
        {{KeyCode::RightArrow}, "1 0"},
        {{KeyCode::S, KeyCode::D}, "0.70710678 -0.70710678"},
    };
    for (const Case& c : cases) {
        Vector3 byStick, byKeys;
        Play("hub", 4, [&](double now, WindowInput&) { byStick = BearAt(); },
             std::string("1 joystick ") + c.stick + " for 2\n");
        std::vector<Press> presses;
        for (KeyCode k : c.keys) presses.push_back({k, 1, 2});
        Play("hub", 4, [&](double now, WindowInput& input) {
            for (Press& p : presses) p.Step(now, input);
            byKeys = BearAt();
        });
        SCOPED_TRACE(c.stick);
        EXPECT_GT((byStick - Vector3(0, 0.45f, 0)).Magnitude(), 2) << "the stick walks the bear";
        EXPECT_LT((byKeys - byStick).Magnitude(), 1e-3f);
    }
}

// In the scene's first frame the connectivity popup still lies over the
// stick. A stick key already held then (pressed while the game was starting)
// walks the bear as soon as the stick can be touched: a touch begun on the
// popup never reached the stick while the key was held. The timeline's push
// at that moment says it reaches nothing, as a covered tap does.
TEST(WindowInput, AStickKeyHeldFromTheFirstFrameWalksTheBear) {
    Vector3 byKey, byTimeline;
    Press w{KeyCode::W, 0, 2};
    Play("hub", 3, [&](double now, WindowInput& input) {
        w.Step(now, input);
        byKey = BearAt();
    });
    EXPECT_GT(byKey.z, 2) << "the bear walked north from its spawn at the origin";

    engine::Log::ClearLines();
    Play("hub", 3, [&](double, WindowInput&) { byTimeline = BearAt(); }, "0 joystick 0 1 for 2\n");
    EXPECT_LT(byTimeline.z, 0.01f);
    EXPECT_TRUE(engine::Log::Contains("input line 1: joystick 'GameManager/Canvas/Player UI/Inputs/Joystick' reaches "
                                      "nothing: its centre (300, 300) is covered by 'GameManager/Network Popup/Popup'"));
}

// Focus lost while a key is held lets go of the stick: the key's release
// never comes to a window without the focus.
TEST(WindowInput, FocusLostLetsGoOfTheHeldStick) {
    Vector3 lifted, lost;
    bool focused = true;
    Play("hub", 4, [&](double now, WindowInput&) { lifted = BearAt(); }, "1 joystick 0 1 for 0.5\n");
    Press w{KeyCode::W, 1, 100};
    Play("hub", 4, [&](double now, WindowInput& input) {
        w.Step(now, input);
        if (std::abs(now - 1.5) < 0.008) {
            input.Focus(false);
            focused = engine::Platform::Focused();
        }
        lost = BearAt();
    });
    EXPECT_FALSE(focused);
    EXPECT_GT(lifted.z, 1) << "it walked";
    EXPECT_LT((lost - lifted).Magnitude(), 1e-3f) << "and stopped as when the finger is lifted";
}

// Escape is the back key the game reads: the pause menu opens and closes.
TEST(WindowInput, EscapeOpensAndClosesThePauseMenu) {
    bool open = false, closed = false;
    Press first{KeyCode::Escape, 1, 0.05}, second{KeyCode::Escape, 2, 0.05};
    Play("hub", 3, [&](double now, WindowInput& input) {
        first.Step(now, input);
        second.Step(now, input);
        if (std::abs(now - 1.5) < 0.008) open = Object::Find(kPauseMenu) != nullptr;
        if (std::abs(now - 2.5) < 0.008) closed = Object::Find(kPauseMenu) == nullptr;
    });
    EXPECT_TRUE(open);
    EXPECT_TRUE(closed);
}

// The mouse is a finger: pressed and let go on the pause button, it opens
// the menu; a press elsewhere opens nothing.
TEST(WindowInput, TheMouseTapsWhereItPoints) {
    for (bool onButton : {true, false}) {
        bool open = false;
        Play("hub", 2, [&](double now, WindowInput& input) {
            if (std::abs(now - 1.0) < 0.008) {
                Object* button = Object::Find(kPauseButton);
                ASSERT_NE(button, nullptr);
                Vector2 at = button->GetComponent<engine::RectTransform>()->Center();
                input.PointerDown(0, onButton ? at : Vector2(960, 700));
            }
            if (std::abs(now - 1.1) < 0.008) input.PointerUp(0);
            if (std::abs(now - 1.5) < 0.008) open = Object::Find(kPauseMenu) != nullptr;
        });
        EXPECT_EQ(open, onButton);
    }
}

// Space presses the jump button; V holds the camera button down, which is
// first person while the bear stands still, and E then turns its look.
TEST(WindowInput, SpaceJumpsVGoesFirstPersonAndETurnsTheLook) {
    float start = 0, top = 0, yawBefore = 0, yawAfter = 0;
    bool firstPerson = false, backOut = false;
    Press space{KeyCode::Space, 1, 0.1}, v{KeyCode::V, 3, 2}, e{KeyCode::E, 3.5, 1};
    auto cameraOnBear = [] {
        engine::Camera* cam = engine::Camera::Main();
        return cam && Bear() && cam->GetObject()->Parent() == Bear();
    };
    Play("arena", 6, [&](double now, WindowInput& input) {
        for (Press* p : {&space, &v, &e}) p->Step(now, input);
        if (!Bear()) return;
        if (now < 1) start = BearAt().y;
        if (now < 2) top = std::max(top, BearAt().y);
        if (std::abs(now - 3.4) < 0.008) {
            firstPerson = cameraOnBear();
            yawBefore = Bear()->GetTransform().EulerAngles().y;
        }
        if (std::abs(now - 4.6) < 0.008) yawAfter = Bear()->GetTransform().EulerAngles().y;
        if (now > 5.5) backOut = !cameraOnBear();
    });
    EXPECT_GT(top, start + 0.5f) << "jumped";
    EXPECT_TRUE(firstPerson);
    EXPECT_GT(std::abs(yawAfter - yawBefore), 30) << "E turned the look";
    EXPECT_TRUE(backOut);
}

// In the car the stick's keys hold its on-screen pedals down.
TEST(WindowInput, InTheCarTheStickKeysHoldThePedals) {
    bool accelHeld = false, brakeHeld = false, releasedAfter = true;
    auto held = [](TouchButton::ButtonType type) {
        for (TouchButton* b : Object::FindAll<TouchButton>())
            if (b->type == type && b->IsActiveAndEnabled()) return b->Pressed;
        return false;
    };
    Press board{KeyCode::F, 1, 0.1}, accel{KeyCode::W, 2, 0.5}, brake{KeyCode::DownArrow, 3, 0.5};
    Play("test_car", 4, [&](double now, WindowInput& input) {
        for (Press* p : {&board, &accel, &brake}) p->Step(now, input);
        if (std::abs(now - 2.3) < 0.008) accelHeld = held(TouchButton::ButtonType::Accel);
        if (std::abs(now - 3.3) < 0.008) brakeHeld = held(TouchButton::ButtonType::Break);
        if (now > 3.7) releasedAfter = releasedAfter && !held(TouchButton::ButtonType::Accel) &&
                                       !held(TouchButton::ButtonType::Break);
    });
    EXPECT_TRUE(accelHeld);
    EXPECT_TRUE(brakeHeld);
    EXPECT_TRUE(releasedAfter);
}

// Minimised, the app goes to the background as on a phone (focus first);
// restored, it comes back (focus last).
TEST(WindowInput, MinimisedIsTheBackground) {
    engine::Engine engine;
    std::vector<std::string> order;
    engine::Subscription focus =
        engine::Platform::FocusChanged().Subscribe([&](bool f) { order.push_back(f ? "focus" : "no focus"); });
    engine::Subscription pause =
        engine::Platform::PauseChanged().Subscribe([&](bool p) { order.push_back(p ? "background" : "foreground"); });
    WindowInput input;
    input.Shown(false);
    EXPECT_FALSE(engine::Platform::InForeground());
    input.Shown(false);
    input.Shown(true);
    EXPECT_TRUE(engine::Platform::InForeground());
    EXPECT_TRUE(engine::Platform::Focused());
    EXPECT_EQ(order, (std::vector<std::string>{"no focus", "background", "foreground", "focus"}));
}

// The simulated networks draw no ad, so the window draws the one on screen
// and a person closes it there. From the start of a first run: the loader's
// ad takes the presses made on it (off its close box nothing reaches the
// game below and the ad stays), and one on its close box closes it, which
// the game hears; the mouse then presses the game's buttons again. Rewarded
// ads shown later in the hub, closed by Escape (the back key) and by the
// close box, give their rewards, and the pause menu below stays shut; the
// first comes up while the mouse holds the stick, which it takes over: the
// bear stops. The health upgrade's ad, a native one, closes by its close
// box too.
TEST(WindowInput, AnAdOnScreenTakesThePressesUntilItIsClosed) {
    TempFolder folder;
    const bearworld::AdCloseBox box = bearworld::AdCloseBoxFor(1920, 1080);
    const Vector2 onBox(box.x + box.side / 2, box.y + box.side / 2);
    double shownAt = -1;
    bool touchedGame = false, stayed = false, closed = false, pausedAfter = false;
    Vector2 stickAt;
    struct Rewarded {
        engine::AdFormat format;
        double shownAt;
        bool byEscape;
        std::shared_ptr<engine::Ad> ad;
        bool rewarded = false, closed = false;
    };
    std::vector<Rewarded> rewardedAds = {{engine::AdFormat::Rewarded, 4.5, true, nullptr},
                                         {engine::AdFormat::RewardedInterstitial, 5.5, false, nullptr}};
    bool pauseOpen = false, nativeUp = false, nativeClosed = false;
    Vector3 walking, underAd, later;
    Press back{KeyCode::Escape, 5, 0.05};
    auto at = [](double now, double t) { return std::abs(now - t) < 0.008; };
    auto pauseButton = [] {
        Object* button = Object::Find(kPauseButton);
        return button ? button->GetComponent<engine::RectTransform>()->Center() : Vector2(-1, -1);
    };
    Play("0", 9, [&](double now, WindowInput& input) {
        if (shownAt < 0 && bearworld::AdOnScreen()) shownAt = now;
        if (shownAt < 0) return;
        const double since = now - shownAt;
        if (since < 0.6) touchedGame = touchedGame || engine::Input::TouchCount() > 0;
        if (at(since, 0.1)) input.PointerDown(0, Vector2(960, 540));
        if (at(since, 0.2)) input.PointerUp(0);
        if (at(since, 0.5)) stayed = bearworld::AdOnScreen();
        if (at(since, 0.6)) input.PointerDown(1, onBox);
        if (at(since, 0.7)) input.PointerUp(1);
        if (at(since, 1.0)) closed = !bearworld::AdOnScreen();
        // The finger that closed it, on the game again: the pause button,
        // and back. Lifted there, it closes the next ads at a touch.
        if (at(now, 3.0)) input.PointerDown(1, pauseButton());
        if (at(now, 3.1)) input.PointerUp(1);
        if (at(now, 3.4)) pausedAfter = Object::Find(kPauseMenu) != nullptr;
        if (at(now, 3.5)) input.Key(KeyCode::Escape, true);
        if (at(now, 3.6)) input.Key(KeyCode::Escape, false);
        // The mouse on the stick, pushing east, as the first rewarded ad comes.
        if (at(now, 3.8)) {
            Object* stick = Object::Find("GameManager/Canvas/Player UI/Inputs/Joystick");
            stickAt = stick ? stick->GetComponent<engine::RectTransform>()->Center() : Vector2();
            input.PointerDown(0, stickAt);
        }
        if (at(now, 3.85)) input.PointerMove(0, stickAt + Vector2(100, 0));
        if (at(now, 4.4)) walking = BearAt();
        if (at(now, 4.85)) underAd = BearAt();
        if (at(now, 4.95)) later = BearAt();
        if (at(now, 5.1)) input.PointerUp(0);

        for (Rewarded& r : rewardedAds) {
            if (at(now, r.shownAt))
                engine::AdNetwork::Load(r.format, "window-reward",
                                        [&r](std::shared_ptr<engine::Ad> ad, std::optional<engine::AdError>) {
                                            if (!ad) return;
                                            r.ad = ad;
                                            ad->Show([&r](const engine::AdReward&) { r.rewarded = true; });
                                        });
            if (!r.byEscape && at(now, r.shownAt + 0.5)) input.PointerDown(1, onBox);
            if (!r.byEscape && at(now, r.shownAt + 0.6)) input.PointerUp(1);
            if (at(now, r.shownAt + 0.9)) r.closed = r.ad && !r.ad->IsOnScreen() && !bearworld::AdOnScreen();
        }
        back.Step(now, input);
        pauseOpen = pauseOpen || (now > 4 && Object::Find(kPauseMenu) != nullptr);

        if (at(now, 7.0)) {
            Object* upgrade = Object::Find("GameManager/Canvas/Player UI/UpgradeHealth");
            input.PointerDown(0, upgrade ? upgrade->GetComponent<engine::RectTransform>()->Center() : Vector2());
        }
        if (at(now, 7.1)) input.PointerUp(0);
        if (at(now, 7.5)) nativeUp = engine::NativeAdPluginSim::OnScreenCount() > 0 && bearworld::AdOnScreen();
        if (at(now, 7.7)) input.PointerDown(1, onBox);
        if (at(now, 7.8)) input.PointerUp(1);
        if (at(now, 8.1)) nativeClosed = engine::NativeAdPluginSim::OnScreenCount() == 0 && !bearworld::AdOnScreen();
    }, "# nothing\n", {"--events", folder.File("events.jsonl")});
    ASSERT_GE(shownAt, 0) << "the loader shows its ad";
    EXPECT_FALSE(touchedGame) << "a press on the ad reaches nothing below it";
    EXPECT_TRUE(stayed) << "off its close box the ad stays";
    EXPECT_TRUE(closed) << "its close box closes it";
    std::ifstream events(folder.File("events.jsonl"));
    std::string text((std::istreambuf_iterator<char>(events)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("\"ad_inter_open_show\""), std::string::npos) << "the game heard the close";
    EXPECT_TRUE(pausedAfter) << "the mouse presses the game's buttons again";
    for (const Rewarded& r : rewardedAds) {
        SCOPED_TRACE(engine::ToString(r.format));
        ASSERT_TRUE(r.ad) << "the rewarded ad was shown";
        EXPECT_TRUE(r.rewarded);
        EXPECT_TRUE(r.closed);
    }
    EXPECT_FALSE(pauseOpen) << "Escape on the ad is the ad's";
    EXPECT_GT(walking.x, 1) << "the mouse walked the bear east";
    EXPECT_LT((later - underAd).Magnitude(), 1e-3f) << "under the ad it stood still";
    EXPECT_TRUE(nativeUp) << "the health upgrade shows its native ad";
    EXPECT_TRUE(nativeClosed);
}

// The ad's close box lies in the top right corner of any screen, whole,
// and large enough for a fingertip.
TEST(WindowInput, TheAdsCloseBoxKeepsToTheTopRightCorner) {
    for (auto [w, h] : {std::pair{1920, 1080}, {540, 960}, {320, 180}}) {
        const bearworld::AdCloseBox box = bearworld::AdCloseBoxFor(w, h);
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        EXPECT_GE(box.side, 24);
        EXPECT_GT(box.x, w / 2);
        EXPECT_GT(box.y, h / 2);
        EXPECT_LE(box.x + box.side, w);
        EXPECT_LE(box.y + box.side, h);
    }
}

// Escape backs out of the topmost thing open, one at a time: an open
// dropdown's list, the options back to the pause menu and that back to play; a panel closes by its own
// way out (the ad break only once its countdown offers the close) and the
// pause menu never opens behind it.
TEST(WindowInput, EscapeClosesTheTopmostThingOpenOneAtATime) {
    struct Case {
        const Screens& screens;
        std::initializer_list<double> escapes;
        std::vector<std::pair<double, std::string>> expected;
    };
    const Case cases[] = {
        {kOptions,
         {1, 2.5, 3.5, 4.5},
         {{1.3, "pause"}, {2.2, "list+options"}, {2.8, "options"}, {3.8, "pause"}, {4.8, "play"}}},
        {kLevelPopup, {6}, {{5.8, "popup"}, {6.5, "play"}}},
        {kStand, {8.2}, {{8, "stand"}, {8.6, "play"}}},
        {kAdBreak, {38, 45}, {{37.5, "break"}, {38.5, "break"}, {45.5, "play"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.screens.what);
        std::vector<std::pair<double, std::string>> seen;
        PlayScreens(c.screens, Presses(KeyCode::Escape, c.escapes), [&](double now) {
            for (const auto& [t, _] : c.expected)
                if (std::abs(now - t) < 0.008) seen.push_back({t, Open()});
        });
        EXPECT_EQ(seen, c.expected);
    }
}

// Return and Space take the one obvious choice of a screen that has one:
// GO on the level popup (the launch takes the bear to the level), Close on
// the ad break once its countdown offers it, and nothing before.
TEST(WindowInput, ReturnAndSpaceTakeAScreensOneObviousChoice) {
    for (KeyCode key : {KeyCode::Return, KeyCode::Space}) {
        SCOPED_TRACE(engine::KeyCodeName(key));
        std::string popupAfter, scene;
        PlayScreens({"level popup", "0", kLevelPopup.timeline, 14}, Presses(key, {6}), [&](double now) {
            if (std::abs(now - 6.5) < 0.008) popupAfter = Open();
            scene = engine::SceneManager::ActiveScene().name;
        });
        EXPECT_EQ(popupAfter, "play");
        EXPECT_EQ(scene, "level_1");

        // Space pressed on the break is the break's: the bear does not
        // jump once play goes on.
        std::string early, late;
        float ground = 0, top = 0;
        Screens longer = kAdBreak;
        longer.seconds = 47;
        PlayScreens(longer, Presses(key, {38, 45}), [&](double now) {
            if (std::abs(now - 38.5) < 0.008) early = Open();
            if (std::abs(now - 45.5) < 0.008) late = Open();
            if (now < 44.9) ground = top = BearAt().y;
            top = std::max(top, BearAt().y);
        });
        EXPECT_EQ(early, "break");
        EXPECT_EQ(late, "play");
        EXPECT_LT(top, ground + 0.2f);
    }
}

// On a first run the language list is worked by the arrows, which move a
// highlight a person can see, and Return, which picks the highlighted
// language and then goes on with it; Return then moves the intro's captions
// on as taps do, through its four scenes to the hub, in German.
TEST(WindowInput, TheArrowsAndReturnPickALanguageAndTapThroughTheIntro) {
    std::vector<Press> presses = Presses(KeyCode::DownArrow, {1.0, 1.1, 1.2, 1.3, 1.4});
    presses.push_back({KeyCode::UpArrow, 1.5, 0.05});
    presses.push_back({KeyCode::DownArrow, 1.6, 0.05});
    for (double t : {1.8, 2.1}) presses.push_back({KeyCode::Return, t, 0.05});
    for (int i = 0; i < 64; ++i) presses.push_back({KeyCode::Return, 2.5 + 0.5 * i, 0.05});
    const std::string rows = "Canvas/LanguageSelect/Viewport/Content/";
    auto color = [&](const char* row) {
        Object* o = Object::Find(rows + row);
        auto* image = o ? o->GetComponent<engine::Image>() : nullptr;
        return image ? image->color : engine::Color::Clear();
    };
    bool firstRowFirst = false, germanStands = false, englishBackAsItWas = false;
    std::string scene, lang;
    Play("intro", 40, [&](double now, WindowInput& input) {
        for (Press& p : presses) p.Step(now, input);
        if (std::abs(now - 1.05) < 0.008) firstRowFirst = color("English").b < color("Chinese").b;
        if (std::abs(now - 1.75) < 0.008) {
            const engine::Color german = color("German"), english = color("English"), chinese = color("Chinese");
            germanStands = german.b < english.b;
            englishBackAsItWas = english.r == chinese.r && english.g == chinese.g && english.b == chinese.b;
        }
        scene = engine::SceneManager::ActiveScene().name;
        lang = engine::Settings::GetString("lang", "");
    });
    EXPECT_TRUE(firstRowFirst) << "with nothing picked, the first press shows it on the first row";
    EXPECT_TRUE(germanStands) << "the highlight shows on the row it was moved to";
    EXPECT_TRUE(englishBackAsItWas) << "and leaves the rows it left as they were";
    EXPECT_EQ(scene, "hub");
    EXPECT_EQ(lang, "germany");
}
