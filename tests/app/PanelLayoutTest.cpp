// Every shipped panel as a player sees it on windows of every shape (the
// reference 1920x1080, smaller 1280x720 and 960x540, a phone's wide
// 2400x1080, a very wide 2560x1080, phones held upright, 720x1560 and
// 800x1280, small upright and wide windows, 450x760 and 760x450, and a
// square 600x600), in every language: opened the
// way the game opens it, after its opening animation, then looked at in the
// live scene (tests/app/PanelLayout.h). Taps by path reach what is drawn: a
// first run through the language list by taps alone, and the launch popup's
// bear table.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "InputTimeline.h"
#include "PelliorSDK/Native/FullScreenNativeAd.h"
#include "engine/core/Engine.h"
#include "engine/input/Input.h"
#include "engine/log/Log.h"
#include "engine/scene/SceneManager.h"
#include "engine/store/SettingsStore.h"
#include "tests/engine/ui/UiTestScene.h"
#include "tests/app/PanelLayout.h"
#include "tests/app/PlayContent.h"
#include "tests/app/RunGame.h"

using nlohmann::json;

namespace {

struct Screen {
    int width, height;
    std::string Arg() const { return std::to_string(width) + "x" + std::to_string(height); }
};
const Screen kScreens[] = {{1920, 1080}, {1280, 720}, {960, 540},  {2400, 1080}, {2560, 1080}, {720, 1560},
                           {450, 760},   {760, 450},  {600, 600}, {800, 1280}};
// German's texts are the longest, Japanese's are in another script; each
// panel is seen in them too.
const char* const kLanguages[] = {"", "germany", "japanese", "vietnamese", "chinese"};

const std::string kCloseOpenAd = "1.6 ad close\n";
const std::string kPlayerUI = "GameManager/Canvas/Player UI";
const std::string kPauseMenu = kPlayerUI + "/Pause Menu";
const std::string kGameOver = "GameManager/Canvas/Game Over";
const std::string kAttack = "5.0 button press " + kPlayerUI + "/Inputs/Attack\n5.1 button release " + kPlayerUI +
                            "/Inputs/Attack\n";

struct Panel {
    const char* name;
    std::string root;
    // On the shipped content with the small play scene first (a death zone
    // ahead of the bear, a story volume to its left).
    bool play;
    std::vector<std::string> args;
    std::string timeline;
    // When the panel is looked at, after its opening.
    double at;
    // The panel's own open call, for one no run reaches, at `openAt`.
    std::function<void()> open = {};
    double openAt = 0;
};

const std::vector<Panel>& Panels() {
    static const std::vector<Panel> panels = {
        {"loader", "Canvas", false, {}, "# a first run\n", 0.5},
        {"language list", "Canvas/LanguageSelect", false, {}, "# a first run\n", 3.0},
        {"intro captions", "Canvas/Cinematic", false, {},
         "3.0 tap Canvas/LanguageSelect/Viewport/Content/German\n3.5 tap Canvas/LanguageSelect/Header/Comfirm\n", 9.0},
        // The play scene's story volume, to the bear's left, plays a shot.
        {"level captions", "GameManager/Canvas/Cinematic", true, {}, kCloseOpenAd + "3 joystick -1 0 for 1.5\n", 5.5},
        {"play controls", kPlayerUI, false, {"--set", "tutorial=2"}, kCloseOpenAd, 3.0},
        // In a level, its intro seen, the controls also show the level's timer.
        {"play controls in a level", kPlayerUI, false,
         {"--scene", "level_1", "--set", "tutorial=2", "--set", "intro_level_1=1"}, "", 3.0},
        // The hub's tutorial: the companion's two captions tapped through,
        // then north past its tip on jumping.
        {"companion's tip", "GameManager/Canvas/Dodora Tooltip", false, {"--scene", "hub", "--set", "tutorial=1"},
         "0.5 ad close\n2.5 joystick 0 1 for 0.8\n4.5 tap 960 700\n5 tap 960 700\n5.5 tap 960 700\n6 tap 960 700\n"
         "6.5 tap 960 700\n7 tap 960 700\n7.5 tap 960 700\n9 joystick 0 1 for 2.5\n",
         11.5},
        {"pause menu", kPauseMenu + "/Main", false, {"--set", "tutorial=2"},
         kCloseOpenAd + "3 tap " + kPlayerUI + "/Pause Button\n", 4.0},
        // In a level the menu also shows the bears freed, on a bar.
        {"pause menu in a level", kPauseMenu + "/Main", false, {"--scene", "level_1", "--set", "tutorial=2", "--set", "Bear_lv1=8"},
         "3.0 tap 960 540\n5 tap " + kPlayerUI + "/Pause Button\n", 6.0},
        {"pause options", kPauseMenu + "/Options", false, {"--set", "tutorial=2"},
         kCloseOpenAd + "3 tap " + kPlayerUI + "/Pause Button\n4 tap " + kPauseMenu + "/Main/Buttons/Options\n", 6.0},
        {"game over", kGameOver, true, {}, kCloseOpenAd + "3 joystick 0 1 for 1.5\n", 7.0},
        // Level 1's demo up to the first bear freed (its cage hit at 12.2 s).
        {"results", "GameManager/Canvas/End Game", false, {"--scene", "level_1", "--set", "tutorial=2"},
         "3.0 tap 960 540\n5.0 joystick 0 1 for 7\n12.2 button press " + kPlayerUI +
             "/Inputs/Attack\n12.3 button release " + kPlayerUI + "/Inputs/Attack\n",
         13.8},
        {"launch popup", "Hub UI/Start Level", false, {"--set", "tutorial=2"},
         kCloseOpenAd + "3.0 joystick 0 1 for 0.6\n", 5.5},
        {"rating", "GameManager/Canvas/PopupPanelRate", false, {"--set", "tutorial=2", "--set", "numPlay=1"}, "", 2.5},
        {"shop", "GameManager/Canvas/BrannocShop", false, {"--set", "tutorial=2"},
         kCloseOpenAd + "3.0 joystick -0.85 -0.45 for 1.1\n" + kAttack, 13.0},
        {"mailbox", "GameManager/Canvas/MailBox", false, {"--set", "tutorial=2"},
         kCloseOpenAd + "3.0 joystick 0.8 0.6 for 1.1\n" + kAttack, 8.0},
        {"studio", "Canvas", false, {"--set", "tutorial=2"}, kCloseOpenAd + "3.0 joystick 0.52 -0.88 for 4\n", 8.0},
        {"customising stand", "GameManager/Canvas/Studio UI", false, {"--set", "tutorial=2"},
         kCloseOpenAd + "3.0 joystick -0.9 -0.35 for 4.5\n", 8.0},
        {"no reward", "NoReward/Popup", true, {"--ads", "nofill"},
         "3 joystick 0 1 for 1.5\n7 tap " + kGameOver + "/Button_revive/Revive\n", 9.0},
        // The story volume's shot ends at about 35.8 s in the break, under
        // its interstitial, which is closed.
        {"ad break", "PanelLoadAds/Panel", true, {}, kCloseOpenAd + "32 joystick -1 0 for 1.5\n36.8 ad close\n", 38.0},
        {"connectivity popup", "GameManager/Network Popup/Popup", false, {"--set", "tutorial=2"},
         "3 network offline\n", 8.0},
        // Back in the foreground, the app-open ad's loading panel.
        {"app-open panel", "GameManager/App Open/Popup", false, {"--set", "tutorial=2"},
         kCloseOpenAd + "33 background\n34 foreground\n", 35.5},
        {"full-screen native panel", "FullScreenNativeAd/Panel", false, {"--set", "tutorial=2"}, kCloseOpenAd, 5.0,
         [] {
             if (FullScreenNativeAd* native = FullScreenNativeAd::Instance()) native->OpenPanelOnly();
         },
         4.0},
    };
    return panels;
}

struct Looked {
    RunResult run;
    bool found = false;
    std::vector<std::string> problems;
};

// The run, with the panel looked at when its time comes.
Looked LookAt(const Panel& p, const Screen& screen, const std::string& language) {
    Looked out;
    PlayContent content;
    std::vector<std::string> args = {"--size", screen.Arg(), "--seconds", std::to_string(p.at + 0.1)};
    if (!language.empty()) args.insert(args.end(), {"--set", "lang=" + language});
    args.insert(args.end(), p.args.begin(), p.args.end());
    if (p.play) args = content.Args(args);
    bool opened = false, looked = false;
    out.run = RunGame(args, p.timeline.empty() ? "# nothing\n" : p.timeline, {}, [&](double now) {
        if (p.open && !opened && now >= p.openAt) {
            opened = true;
            p.open();
        }
        if (looked || now < p.at) return;
        looked = true;
        engine::Object* panel = engine::Object::Find(p.root);
        out.found = panel != nullptr;
        if (panel) out.problems = panels::Problems(panel);
    });
    return out;
}

class ShippedPanel : public testing::TestWithParam<size_t> {};

TEST_P(ShippedPanel, LiesOnTheScreenUncoveredWithLabelledButtonsAndTextsThatFit) {
    const Panel& p = Panels()[GetParam()];
    for (const Screen& screen : kScreens)
        for (const std::string language : kLanguages) {
            SCOPED_TRACE(std::string(p.name) + " at " + screen.Arg() + " " + language);
            Looked l = LookAt(p, screen, language);
            ASSERT_EQ(l.run.status, 0);
            ASSERT_TRUE(l.found) << "'" << p.root << "' is not open at " << p.at << " s\n" << l.run.log;
            for (const std::string& problem : l.problems) ADD_FAILURE() << problem;
        }
}

std::string PanelName(const testing::TestParamInfo<size_t>& info) {
    std::string name;
    for (char c : std::string(Panels()[info.param].name)) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    return name;
}

INSTANTIATE_TEST_SUITE_P(Shipped, ShippedPanel, testing::Range<size_t>(0, Panels().size()), PanelName);

// The options' language box, opened, keeps every row of its list inside
// the options panel, each option readable in its row, on a small wide
// screen, a phone held upright and a 720p one, in every language.
TEST(ShippedPanelList, TheOptionsLanguageListLiesInsideItsPanel) {
    const std::string panelPath = kPauseMenu + "/Options/Panel", box = panelPath + "/Content/Language/DropBox";
    const std::string timeline = kCloseOpenAd + "3 tap " + kPlayerUI + "/Pause Button\n4 tap " + kPauseMenu +
                                 "/Main/Buttons/Options\n6 tap " + box + "\n";
    for (const Screen& screen : {Screen{960, 540}, Screen{720, 1560}, Screen{1280, 720}, Screen{450, 760}})
        for (const std::string language : kLanguages) {
            SCOPED_TRACE(screen.Arg() + " " + language);
            std::vector<std::string> args = {"--size", screen.Arg(), "--set", "tutorial=2", "--seconds", "6.6"};
            if (!language.empty()) args.insert(args.end(), {"--set", "lang=" + language});
            size_t rows = 0;
            std::vector<std::string> problems;
            bool looked = false;
            RunResult r = RunGame(args, timeline, {}, [&](double now) {
                if (looked || now < 6.5) return;
                looked = true;
                engine::Object* panel = engine::Object::Find(panelPath);
                engine::Object* list = engine::Object::Find(box + "/Dropdown List");
                if (!panel || !list) return;
                const engine::Rect bounds = panel->GetComponent<engine::RectTransform>()->ScreenRect();
                for (engine::Object* row : list->Children()) {
                    if (row->Name().rfind("Item ", 0) != 0) continue;
                    ++rows;
                    const engine::Rect at = row->GetComponent<engine::RectTransform>()->ScreenRect();
                    if (at.height <= 0 || at.XMin() < bounds.XMin() || at.XMax() > bounds.XMax() ||
                        at.YMin() < bounds.YMin() || at.YMax() > bounds.YMax())
                        problems.push_back(row->Name() + " " + panels::Describe(at) + " is not inside its panel " +
                                           panels::Describe(bounds));
                    engine::Object* label = row->FindChild("Label");
                    auto* text = label ? label->GetComponent<engine::Text>() : nullptr;
                    if (!text || !panels::TextFits(text->text, panels::PixelSize(*text),
                                                   label->GetComponent<engine::RectTransform>()->ScaledSize(), text->wrap))
                        problems.push_back(row->Name() + "'s option does not fit its row");
                }
            });
            ASSERT_EQ(r.status, 0);
            ASSERT_TRUE(looked);
            EXPECT_EQ(rows, 5u) << "the list is open with every language\n" << r.log;
            for (const std::string& problem : problems) ADD_FAILURE() << problem;
        }
}

// On a phone held upright the menus read larger than the width alone would
// draw them; every canvas of a scene does so alike, so no popup comes up at
// two thirds the size of the menus around it (the connectivity popup and the
// app-open panel fitted the width alone).
TEST(ShippedCanvases, ScaleAlikeOnATallScreen) {
    struct Case {
        const char* scene;
        std::vector<std::string> args;
    };
    // The hub from the first scene, with the canvases that outlive it.
    const std::vector<Case> cases = {{"intro", {}},
                                     {"hub", {"--set", "tutorial=2"}},
                                     {"level_1", {"--scene", "level_1", "--set", "tutorial=2"}},
                                     {"Studio", {"--scene", "Studio", "--set", "tutorial=2"}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scene);
        std::vector<std::string> args = {"--size", "720x1560", "--seconds", "3.1"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        std::vector<std::pair<std::string, float>> scales;
        std::string scene;
        RunResult r = RunGame(args, kCloseOpenAd, {}, [&](double now) {
            if (now < 3 || !scales.empty()) return;
            scene = engine::SceneManager::ActiveScene().name;
            for (engine::CanvasScaler* scaler : engine::Object::FindAll<engine::CanvasScaler>(true))
                scales.emplace_back(scaler->GetObject()->Path(), scaler->ScaleFactor());
        });
        ASSERT_EQ(r.status, 0);
        EXPECT_EQ(scene, c.scene);
        ASSERT_FALSE(scales.empty());
        const float fitted = 720.0f / 1920;
        EXPECT_GT(scales[0].second, fitted * 1.2f) << scales[0].first << " reads no larger than the width fits";
        for (const auto& [path, scale] : scales)
            EXPECT_FLOAT_EQ(scale, scales[0].second) << path << " against " << scales[0].first;
    }
}

class OnScreen : public testing::TestWithParam<Screen> {};

// From an empty data folder: German and the tick, each tapped where it is
// drawn on this screen, start the intro in German.
TEST_P(OnScreen, AFirstRunPicksGermanAndConfirmsByTapsAlone) {
    const std::string list = "Canvas/LanguageSelect";
    RunResult r = RunGame({"--size", GetParam().Arg(), "--seconds", "5", "--watch", list + "/Viewport/Content/German",
                           "--watch", list + "/Header/Comfirm", "--watch", list},
                          kCloseOpenAd + "3.0 tap " + list + "/Viewport/Content/German\n3.5 tap " + list +
                              "/Header/Comfirm\n");
    ASSERT_EQ(r.status, 0);
    SCOPED_TRACE(Names(r.Events()));
    EXPECT_GE(r.Find("tutorial_begin", "language", "4"), 0);
    EXPECT_EQ(r.report["settings"]["lang"], "germany");
    EXPECT_FALSE(r.Watched(list)) << "the list is gone once confirmed";
    // Where the tick was drawn: its place on the 1920x1080 layout,
    // [1240, 880, 1360, 1000], centred on this screen at the scale of its
    // shorter side against 1080 (never below 0.44 while 1000 units still
    // show), so the list reads as large on a tall or square screen as on a
    // wide one of that height.
    const json& tick = r.report["watch"][list + "/Header/Comfirm"]["screenRect"];
    ASSERT_TRUE(tick.is_array()) << r.report.dump();
    const float w = static_cast<float>(GetParam().width), h = static_cast<float>(GetParam().height);
    const float scale = std::max(std::min(w, h) / 1080, std::min(0.44f, std::min(w, h) / 1000));
    const float x = (w - scale * 1920) / 2, y = (h - scale * 1080) / 2;
    const float expected[] = {x + scale * 1240, y + scale * 880, x + scale * 1360, y + scale * 1000};
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(tick[i].get<float>(), expected[i], 1e-3) << tick.dump();
}

// Pad 1's popup with bears 0 and 1 of level 1 freed: eight rows, one under
// another, each with its name and its times inside it and readable.
TEST_P(OnScreen, TheLaunchPopupsBearTableHasEightSeparateReadableRows) {
    const std::string content = "Hub UI/Start Level/Middle/BearInfo Table/Viewport/Content";
    struct Row {
        engine::Rect rect;
        std::vector<std::string> texts;
        std::vector<std::string> problems;
    };
    std::vector<Row> rows;
    bool looked = false;
    RunResult r = RunGame({"--size", GetParam().Arg(), "--set", "tutorial=2", "--set", "bear01=1", "--set",
                           "bear11=1", "--set", "bestTime0=75", "--seconds", "5.6"},
                          kCloseOpenAd + "3.0 joystick 0 1 for 0.6\n", {}, [&](double now) {
                              engine::Object* table = engine::Object::Find(content);
                              if (looked || now < 5.5 || !table) return;
                              looked = true;
                              for (engine::Object* o : table->Children()) {
                                  if (!o->ActiveInHierarchy()) continue;
                                  auto* rect = o->GetComponent<engine::RectTransform>();
                                  Row row{rect ? rect->ScreenRect() : engine::Rect{}, {}, {}};
                                  for (engine::Object* cell : o->Children()) {
                                      auto* text = cell->GetComponent<engine::Text>();
                                      auto* cellRect = cell->GetComponent<engine::RectTransform>();
                                      if (!text || !cellRect) {
                                          row.problems.push_back(cell->Name() + " is no text with a rectangle");
                                          continue;
                                      }
                                      engine::Rect box = cellRect->ScreenRect();
                                      row.texts.push_back(text->text);
                                      if (box.XMin() < row.rect.XMin() || box.XMax() > row.rect.XMax() ||
                                          box.YMin() < row.rect.YMin() || box.YMax() > row.rect.YMax())
                                          row.problems.push_back(cell->Name() + " " + panels::Describe(box) +
                                                                 " is not inside its row " + panels::Describe(row.rect));
                                      if (!panels::TextFits(text->text, panels::PixelSize(*text), box.Size(), text->wrap))
                                          row.problems.push_back(cell->Name() + " '" + text->text + "' does not fit");
                                  }
                                  rows.push_back(row);
                              }
                          });
    ASSERT_EQ(r.status, 0);
    ASSERT_TRUE(looked) << "the popup was not open";
    ASSERT_EQ(rows.size(), 8u);
    for (size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE("row " + std::to_string(i));
        for (const std::string& p : rows[i].problems) ADD_FAILURE() << p;
        ASSERT_EQ(rows[i].texts.size(), 3u);
        EXPECT_EQ(rows[i].texts[0] != "???", i < 2) << rows[i].texts[0];
        EXPECT_EQ(rows[i].texts[1], i == 0 ? "01:15" : "00:00");
        EXPECT_FALSE(rows[i].texts[2].empty());
        EXPECT_GT(rows[i].rect.height, 0);
        if (i > 0) {
            EXPECT_LE(rows[i].rect.YMax(), rows[i - 1].rect.YMin()) << "below the row before it";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Screens, OnScreen, testing::ValuesIn(kScreens),
                         [](const testing::TestParamInfo<Screen>& info) { return "at" + info.param.Arg(); });

// A tap (or a press) by path lands where the element is drawn, through the
// touch input, and names what stops it when that point does not reach the
// element.
TEST(TapByPath, PressesTheDrawnCentreOrSaysWhyItCannot) {
    using namespace uitest;
    engine::Engine e;
    engine::Object* canvas = MakeCanvas();
    engine::Object* good = MakeImage("Good", canvas, {300, 300}, {100, 100});
    auto* log = good->AddComponent<PointerLog>();
    MakeImage("Icon", good, {300, 300}, {40, 40});  // its own child may answer the touch
    MakeImage("Covered", canvas, {600, 300}, {100, 100});
    MakeImage("Cover", canvas, {600, 300}, {300, 60});
    MakeImage("Zero", canvas, {900, 300}, {0, 100});
    MakeImage("Flat", canvas, {1200, 300}, {100, 0});
    MakeImage("Off", canvas, {2000, 300}, {100, 100});
    MakeImage("Hidden", canvas, {300, 600}, {100, 100})->SetActive(false);
    engine::Object* bare = engine::Object::Create("Bare", canvas);
    bare->GetTransform().SetPosition({600, 600, 0});
    bare->AddComponent<engine::RectTransform>();
    e.Frame();

    struct Case {
        const char* path;
        const char* why;
    };
    for (const Case& c : {Case{"Canvas/Covered", "its centre (600, 300) is covered by 'Canvas/Cover'"},
                          Case{"Canvas/Zero", "it has zero size"}, Case{"Canvas/Flat", "it has zero size"},
                          Case{"Canvas/Off", "its centre (2000, 300) is off the screen"},
                          Case{"Canvas/Hidden", "it is inactive"}, Case{"Canvas/Nowhere", "there is no such object"},
                          Case{"Canvas/Bare", "nothing at its centre (600, 600) takes a touch"}}) {
        engine::Log::ClearLines();
        bearworld::InputTimeline t;
        std::string error;
        ASSERT_TRUE(t.Parse(std::string("0 tap ") + c.path + "\n", error)) << error;
        t.Apply(0);
        e.Frame();
        const std::string expected = std::string("input line 1: tap '") + c.path + "' reaches nothing: " + c.why;
        EXPECT_TRUE(engine::Log::Contains(expected)) << expected;
        EXPECT_TRUE(t.Finished()) << c.path << ": nothing was pressed";
    }
    EXPECT_TRUE(log->events.empty());

    engine::Log::ClearLines();
    bearworld::InputTimeline t;
    std::string error;
    ASSERT_TRUE(t.Parse("0 tap Canvas/Good\n", error)) << error;
    t.Apply(0);
    e.Frame();
    t.Apply(1);
    e.Frame();
    EXPECT_EQ(log->events, (std::vector<std::string>{"down", "up"}));
    EXPECT_EQ(log->positions[0], engine::Vector2(300, 300));
    EXPECT_TRUE(t.Finished());
    EXPECT_FALSE(engine::Log::Contains("reaches nothing"));

    // A press holds a finger there until its release; a covered one holds none.
    log->events.clear();
    ASSERT_TRUE(t.Parse("0 button press Canvas/Good\n0 button press Canvas/Covered\n1 button release Canvas/Good\n"
                        "1 button release Canvas/Covered\n",
                        error))
        << error;
    t.Apply(0);
    e.Frame();
    EXPECT_EQ(log->events, std::vector<std::string>{"down"});
    EXPECT_EQ(engine::Input::TouchCount(), 1);
    EXPECT_TRUE(engine::Log::Contains(
        "input line 2: button press 'Canvas/Covered' reaches nothing: its centre (600, 300) is covered by 'Canvas/Cover'"));
    e.Frame();
    EXPECT_EQ(log->events, std::vector<std::string>{"down"}) << "still held";
    t.Apply(1);
    e.Frame();
    EXPECT_EQ(log->events, (std::vector<std::string>{"down", "up"}));
    EXPECT_TRUE(engine::Log::Contains("input line 4: 'Canvas/Covered' is not pressed"));
}

}  // namespace
