// What a player sees and taps in the menus and popups of the shipped
// scenes: played through the runner where a tap decides, drawn where only
// the picture tells.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "Scripts/CameraController.h"
#include "Scripts/CosmeticPlayer.h"
#include "Scripts/LaunchPlateform.h"
#include "engine/core/Object.h"
#include "engine/input/Input.h"
#include "engine/math/Bounds.h"
#include "engine/render/Camera.h"
#include "engine/render/TextLayout.h"
#include "engine/ui/Controls.h"
#include "engine/ui/Graphics.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UI.h"
#include "tests/Scripts/DrawnShippedScene.h"
#include "tests/app/PlayContent.h"
#include "tests/app/RunGame.h"

using engine::Object;

namespace {

const std::string kPlayerUI = "GameManager/Canvas/Player UI";

// The colour drawn at a screen point (origin bottom left).
std::array<int, 3> ColorAt(DrawnShippedScene& s, int x, int y) {
    const std::vector<uint8_t>& rgba = s.renderer->ReadColor();
    const size_t i = (static_cast<size_t>(s.height - 1 - y) * s.width + static_cast<size_t>(x)) * 4;
    return {rgba[i], rgba[i + 1], rgba[i + 2]};
}

int Brightness(const std::array<int, 3>& c) { return c[0] + c[1] + c[2]; }

}  // namespace

// The open pause menu leaves no reward button beside it: the health upgrade
// and the coin detector are off the screen while it is open, a tap where the
// detector's button was buys nothing, and both are back once it closes.
TEST(Menus, ThePauseMenuHidesTheRewardButtonsUntilItCloses) {
    const std::string detectButton = kPlayerUI + "/DetectCoin", upgrade = kPlayerUI + "/UpgradeHealth";
    const std::string detector = "GameManager/Coin Detector", pauseButton = kPlayerUI + "/Pause Button";
    // The detector button's centre on the 1920 x 1080 screen the taps are
    // given on (from its bottom left), and the road into level 1, whose
    // loading scene readies the rewarded ad.
    const std::string tapOnDetector = "2.5 tap 1800 900\n3 ad reward\n";
    const std::string intoLevel1 =
        "1.6 ad close\n3.0 joystick 0 1 for 0.6\n4.5 tap Hub UI/Start Level/Bottom/GO\nscene level_1\n";
    struct Case {
        const char* name;
        std::string timeline;
        bool detectorBought, detectButtonShown, upgradeShown;
    };
    const std::string pause = "tap " + pauseButton + "\n";
    const Case cases[] = {
        {"not paused", tapOnDetector, true, false, true},
        {"paused", "2 " + pause + tapOnDetector, false, false, false},
        {"paused, then closed", "2 " + pause + tapOnDetector + "4 " + pause, false, true, true},
        // A button used up before the menu opened is not brought back by its
        // closing (once the rewarded ad is off the screen).
        {"bought, then paused and closed", tapOnDetector + "9 " + pause + "10 " + pause, true, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder pictures;
        RunResult r = RunGame({"--set", "tutorial=2", "--set", "intro_level_1=1", "--seconds", "20", "--size", "960x540",
                               "--screenshot", pictures.File("last.png"), "--watch", detectButton, "--watch", upgrade,
                               "--watch", detector},
                              intoLevel1 + c.timeline);
        ASSERT_EQ(r.status, 0) << r.log;
        ASSERT_EQ(r.report["scene"], "level_1");
        ExpectEveryTapReached(r.log);
        EXPECT_EQ(r.Watched(detector), c.detectorBought);
        EXPECT_EQ(r.Watched(detectButton, "activeSelf"), c.detectButtonShown);
        EXPECT_EQ(r.report["watch"][detectButton].value("pixels", -1) > 0, c.detectButtonShown);
        EXPECT_EQ(r.report["watch"][upgrade].value("pixels", -1) > 0, c.upgradeShown);
    }
}

namespace {

// The hub with the launch popup of level 1 open, drawn.
struct LaunchPopup : DrawnShippedScene {
    explicit LaunchPopup(const char* lang = "english")
        : DrawnShippedScene("hub", 960, 540, [lang] {
              engine::Settings::SetInt("tutorial", 2);
              engine::Settings::SetString("lang", lang);
          }) {
        if (!Ready()) return;
        // Past the scene's fade in.
        run->RunFrames(150);
        Object* pad = Object::Find("Launch Pad 1");
        if (auto* launch = pad ? pad->GetComponent<LaunchPlateform>() : nullptr) launch->EnablePopup();
        run->RunFrames(3);
        Draw();
    }
};

}  // namespace

// The level's preview is a picture, not a square of one colour: sky above,
// the level's ground below, a sun.
TEST(Menus, TheLaunchPopupsPreviewIsAPictureOfTheLevel) {
    LaunchPopup s;
    ASSERT_TRUE(s.Ready()) << s.error;
    Object* preview = Object::Find("Hub UI/Start Level/Middle/Preview");
    engine::Rect rect;
    ASSERT_TRUE(preview && s.renderer->DrawnRect(preview, rect));
    std::set<std::array<int, 3>> colours;
    for (int i = 1; i < 10; ++i)
        for (int j = 1; j < 10; ++j)
            colours.insert(ColorAt(s, static_cast<int>(rect.XMin() + rect.width * i / 10),
                                   static_cast<int>(rect.YMin() + rect.height * j / 10)));
    EXPECT_GE(colours.size(), 3u);
    // Sky on top, ground below: blue leads at the top and not at the bottom.
    const auto top = ColorAt(s, static_cast<int>(rect.Center().x), static_cast<int>(rect.YMax() - rect.height * 0.1f));
    const auto bottom = ColorAt(s, static_cast<int>(rect.Center().x), static_cast<int>(rect.YMin() + rect.height * 0.1f));
    EXPECT_GT(top[2], top[1]);
    EXPECT_LT(bottom[2], bottom[1]);
}

// Each column of the bear table has its heading above its rows, in the
// player's language, within the popup and clear of the progress bar above.
TEST(Menus, TheLaunchPopupsBearTableHasColumnHeadings) {
    struct Case {
        const char* lang;
        std::array<const char*, 3> texts;
    };
    const Case cases[] = {{"english", {"Bear", "Best time", "Gold time"}}, {"germany", {"Bär", "Bestzeit", "Goldzeit"}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lang);
        LaunchPopup s(c.lang);
        ASSERT_TRUE(s.Ready()) << s.error;
        Object* content = Object::Find("Hub UI/Start Level/Middle/BearInfo Table/Viewport/Content");
        Object* bar = Object::Find("Hub UI/Start Level/Header/Process");
        ASSERT_TRUE(content && bar);
        engine::Rect barRect, popupRect;
        ASSERT_TRUE(s.renderer->DrawnRect(bar, barRect));
        ASSERT_TRUE(s.renderer->DrawnRect(Object::Find("Hub UI/Start Level"), popupRect));
        Object* firstRow = content->Child(1);  // the first one made from the template
        ASSERT_NE(firstRow, nullptr);
        const char* columns[] = {"Name", "Best", "Gold"};
        for (int i = 0; i < 3; ++i) {
            Object* heading = Object::Find(std::string("Hub UI/Start Level/Middle/Headings/") + columns[i]);
            ASSERT_NE(heading, nullptr) << columns[i];
            EXPECT_EQ(heading->GetComponent<engine::Text>()->text, c.texts[i]);
            EXPECT_GT(s.renderer->PixelsOf(heading), 40) << columns[i];
            engine::Rect rect, cell;
            ASSERT_TRUE(s.renderer->DrawnRect(heading, rect));
            ASSERT_TRUE(s.renderer->DrawnRect(firstRow->FindChild(columns[i]), cell));
            EXPECT_NEAR(rect.Center().x, cell.Center().x, 1) << columns[i] << " stands over its column";
            EXPECT_GE(rect.YMin(), cell.YMax() - 1) << columns[i];
            EXPECT_LE(rect.YMax(), barRect.YMin() + 1) << columns[i];
            EXPECT_LE(rect.XMax(), popupRect.XMax()) << columns[i];
        }
    }
}

namespace {

// A point of the world is drawn at this pixel when the main camera looks at
// `target` from `from`.
void LookFrom(const engine::Vector3& from, const engine::Vector3& target) {
    Object* camera = engine::Camera::Main()->GetObject();
    camera->GetTransform().SetPosition(from);
    camera->GetTransform().LookAt(target);
}

}  // namespace

// Level 1's hall clock shows a face with its three hands over it.
TEST(Menus, TheHallClockHasAFaceAndHands) {
    DrawnShippedScene s = DrawnShippedScene::Level(1, 640, 360);
    ASSERT_TRUE(s.Ready()) << s.error;
    s.run->RunFrames(150);
    Object* clock = Object::Find("Clock");
    ASSERT_NE(clock, nullptr);
    const engine::Vector3 face = clock->GetTransform().Position();
    LookFrom(face + engine::Vector3(-1.5f, 0, -3), face);
    s.Draw();
    int64_t hands = 0;
    for (const char* hand : {"Hour", "Minute", "Second"}) {
        const int64_t drawn = s.renderer->PixelsOf(clock->FindChild(hand));
        EXPECT_GT(drawn, 20) << hand;
        hands += drawn;
    }
    EXPECT_GT(s.renderer->PixelsOf(clock) - hands, 2000) << "the face round the hands";
}

// The panda skin is not the polar one: its hands, feet and ears are dark,
// its body light; the polar bear is light all over.
TEST(Menus, ThePandaSkinHasDarkPawsAndEarsAndALightBody) {
    DrawnShippedScene s("hub", 640, 360, [] { engine::Settings::SetInt("tutorial", 2); });
    ASSERT_TRUE(s.Ready()) << s.error;
    s.run->RunFrames(150);
    CosmeticPlayer* dresser = CosmeticPlayer::Instance();
    Object* bear = Object::Find("Player/bear");
    ASSERT_TRUE(dresser && bear);
    auto brightnessAt = [&](const engine::Vector3& at) {
        const engine::Vector3 p = engine::Camera::Main()->WorldToScreenPoint(at);
        return Brightness(ColorAt(s, static_cast<int>(p.x), static_cast<int>(p.y)));
    };
    auto brightnessOf = [&](const char* part) { return brightnessAt(bear->FindChild(part)->GetTransform().Position()); };
    // The left ear, in the head's own frame.
    auto leftEar = [&] { return bear->FindChild("head")->GetTransform().TransformPoint({-0.25f, 0.28f, 0}); };
    const engine::Vector3 body = bear->FindChild("body")->GetTransform().Position();
    // From the bear's front left, low, so that a hand and a foot lie clear of the body.
    LookFrom(body + bear->GetTransform().Forward() * 3.5f - bear->GetTransform().Right() * 1.2f, body);
    for (const char* skin : {"bear_polar", "bear_panda"}) {
        SCOPED_TRACE(skin);
        dresser->ChangeModel(CosmeticType::Skin, {}, skin);
        s.Draw();
        const bool panda = std::string(skin) == "bear_panda";
        const int body = brightnessOf("body");
        EXPECT_GT(body, 150);
        EXPECT_EQ(brightnessOf("hand_l") * 2 < body, panda);
        EXPECT_EQ(brightnessOf("foot_l") * 2 < body, panda);
        EXPECT_EQ(brightnessAt(leftEar()) * 2 < body, panda);
    }
}

// At the stand the skin buttons tell the panda from the polar bear: the
// panda's head on its button has dark ears and eye patches.
TEST(Menus, TheStandsPandaButtonShowsAPandaNotAPolarBear) {
    DrawnShippedScene s("hub", 960, 540, [] { engine::Settings::SetInt("tutorial", 2); });
    ASSERT_TRUE(s.Ready()) << s.error;
    Object* studio = Object::Find("GameManager")->FindChild("Canvas/Studio UI");
    ASSERT_NE(studio, nullptr);
    s.run->RunFrames(150);
    // Into the stand, as a walk there ends, and onto its skins tab.
    Object::Find("Player")->GetTransform().SetPosition({-29, 1.5f, -14});
    s.run->RunFrames(5);
    ASSERT_TRUE(studio->ActiveSelf()) << "the stand did not open";
    engine::UI::Click(studio->FindChild("Tabs/Tab 2"));
    s.run->RunFrames(2);
    s.Draw();
    auto darkPixels = [&](const char* skin) {
        engine::Rect rect;
        EXPECT_TRUE(s.renderer->DrawnRect(studio->FindChild(std::string("Scroll View/Skins/") + skin), rect)) << skin;
        int dark = 0;
        for (int x = static_cast<int>(rect.XMin()); x < static_cast<int>(rect.XMax()); ++x)
            for (int y = static_cast<int>(rect.YMin()); y < static_cast<int>(rect.YMax()); ++y) dark += Brightness(ColorAt(s, x, y)) < 120;
        return dark;
    };
    EXPECT_GT(darkPixels("panda"), 2 * darkPixels("polar") + 50);
}

// Each item of the hub's ticket shop shows an icon on its button, and a tap
// on the button, icon and all, spends a ticket.
TEST(Menus, TheShopsItemsShowIconsAndATapOnOneSpendsATicket) {
    const std::string items = "GameManager/Canvas/BrannocShop/BG/Middle/ItemList/Viewport/Content/";
    const std::string openShop = "1.6 ad close\n3.0 joystick -0.85 -0.45 for 1.1\n"
                                 "5.0 button press GameManager/Canvas/Player UI/Inputs/Attack\n"
                                 "5.1 button release GameManager/Canvas/Player UI/Inputs/Attack\n";
    for (const char* item : {"Life", "Coin", "100Coin"}) {
        SCOPED_TRACE(item);
        TempFolder pictures;
        const std::string icon = items + item + "/Icon";
        RunResult r = RunGame({"--scene", "hub", "--set", "tutorial=2", "--set", "Ticket=3", "--seconds", "13", "--size",
                               "960x540", "--screenshot", pictures.File("shop.png"), "--watch", icon},
                              openShop + "12 tap " + items + item + "\n");
        ASSERT_EQ(r.status, 0) << r.log;
        ExpectEveryTapReached(r.log);
        EXPECT_EQ(r.report["settings"].value("Ticket", -1), 2);
        EXPECT_GT(r.report["watch"][icon].value("pixels", 0), 150);
    }
}

// The coin detector's button in a level shows what it looks for (a coin's
// rim), not a plain yellow disc.
TEST(Menus, TheCoinDetectorsButtonShowsACoin) {
    const std::string icon = kPlayerUI + "/DetectCoin/Icon";
    TempFolder pictures;
    RunResult r = RunGame({"--set", "tutorial=2", "--set", "intro_level_1=1", "--seconds", "14", "--size", "960x540",
                           "--screenshot", pictures.File("level.png"), "--watch", icon},
                          "1.6 ad close\n3.0 joystick 0 1 for 0.6\n4.5 tap Hub UI/Start Level/Bottom/GO\nscene level_1\n");
    ASSERT_EQ(r.status, 0) << r.log;
    ASSERT_EQ(r.report["scene"], "level_1");
    EXPECT_GT(r.report["watch"][icon].value("pixels", 0), 150);
}

// The language picked in the intro's list is marked on its row (the rows
// look alike otherwise), and only there; a second tap takes the mark away.
TEST(Menus, TheLanguagePickedInTheIntroIsMarkedOnItsRow) {
    DrawnShippedScene s("intro", 960, 540);
    ASSERT_TRUE(s.Ready()) << s.error;
    const std::string rows = "Canvas/LanguageSelect/Viewport/Content/";
    auto rectOf = [&](const char* row) {
        auto* rt = Object::Find(rows + row)->GetComponent<engine::RectTransform>();
        return rt->ScreenRect();
    };
    // Green mark pixels in the right end of a row, clear of its label.
    auto markPixels = [&](const char* row) {
        s.Draw();
        const engine::Rect r = rectOf(row);
        int n = 0;
        for (int x = static_cast<int>(r.XMax() - r.width * 0.2f); x < static_cast<int>(r.XMax()); ++x)
            for (int y = static_cast<int>(r.YMin()); y < static_cast<int>(r.YMax()); ++y) {
                const auto c = ColorAt(s, x, y);
                n += c[1] > 150 && c[1] > c[0] + 60 && c[1] > c[2] + 60;
            }
        return n;
    };
    auto tap = [&](const char* row) {
        engine::Input::BeginTouch(1, rectOf(row).Center());
        s.run->RunFrames(1);
        engine::Input::EndTouch(1);
        s.run->RunFrames(2);
    };
    s.run->RunFrames(60);
    EXPECT_EQ(markPixels("German"), 0);
    tap("German");
    EXPECT_GT(markPixels("German"), 40);
    EXPECT_EQ(markPixels("English"), 0);
    tap("English");
    EXPECT_GT(markPixels("English"), 40);
    EXPECT_EQ(markPixels("German"), 0);
    tap("English");
    EXPECT_EQ(markPixels("English"), 0);
}

// The options' language box opens its list where it is tapped; the language
// picked there is stored and read at once on the open panels, and a tap
// beside the open list closes it and changes nothing.
TEST(Menus, TheOptionsLanguageListOpensAndWhatIsPickedIsReadAtOnce) {
    const std::string menu = kPlayerUI + "/Pause Menu", box = menu + "/Options/Panel/Content/Language/DropBox";
    const std::string title = menu + "/Options/Panel/Title/Text", resume = menu + "/Main/Buttons/Resume/Text";
    const std::string scene = menu + "/Main/Top/SceneName";
    const std::string openOptions = "1.0 key down Escape\n1.2 key up Escape\n2.0 tap " + menu +
                                    "/Main/Buttons/Options\n2.5 tap " + box + "\n";
    struct Case {
        const char* name;
        std::string then;
        const char *lang, *title, *resume, *scene;
    };
    const Case cases[] = {
        {"German picked", "3.0 tap " + box + "/Dropdown List/Item 4\n3.5 tap " + menu + "/Options/Panel/Title/Close\n",
         "germany", "Optionen", "Weiter", "Bärendorf"},
        {"a tap beside the list", "3.0 tap 200 900\n3.5 tap " + menu + "/Options/Panel/Title/Close\n", "english",
         "Options", "Resume", "Bear Village"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RunResult r = RunGame({"--scene", "hub", "--set", "tutorial=2", "--set", "lang=english", "--seconds", "4.5",
                               "--watch", title, "--watch", resume, "--watch", scene, "--watch", box + "/Dropdown List"},
                              openOptions + c.then);
        ASSERT_EQ(r.status, 0) << r.log;
        ExpectEveryTapReached(r.log);
        EXPECT_EQ(r.report["settings"].value("lang", ""), c.lang);
        EXPECT_EQ(r.report["watch"][title].value("text", ""), c.title);
        EXPECT_EQ(r.report["watch"][resume].value("text", ""), c.resume);
        EXPECT_EQ(r.report["watch"][scene].value("text", ""), c.scene);
        EXPECT_FALSE(r.Watched(box + "/Dropdown List")) << "the list closes";
    }
}

namespace {

// The font files the text's glyphs are drawn from, laid out as the renderer
// lays it out now.
std::set<std::string> FontsDrawing(const std::string& path) {
    std::set<std::string> fonts;
    const Object* o = Object::Find(path);
    const auto* text = o ? o->GetComponent<engine::Text>() : nullptr;
    if (!text) return fonts;
    engine::TextLines lines;
    const engine::Rect box = o->GetComponent<engine::RectTransform>()->ScreenRect();
    engine::TextLayout::Layout(text->text, static_cast<float>(text->fontSize) * o->GetTransform().LossyScale().y, box,
                               engine::TextAnchor::MiddleCenter, text->wrap, lines);
    const std::vector<std::string> files = engine::TextLayout::FontFiles();
    for (const engine::GlyphQuad& q : lines.quads)
        fonts.insert(q.font >= 0 ? files.at(static_cast<size_t>(q.font)) : "a box");
    return fonts;
}

}  // namespace

// A Japanese player reads the pause menu in Japanese letter forms; Chinese
// picked in the options draws in the Chinese ones again.
TEST(Menus, JapaneseIsDrawnInJapaneseLetterFormsAndChineseInChineseOnesOncePicked) {
    const std::string menu = kPlayerUI + "/Pause Menu", box = menu + "/Options/Panel/Content/Language/DropBox";
    const std::string scene = menu + "/Main/Top/SceneName", resume = menu + "/Main/Buttons/Resume/Text";
    std::set<std::string> inJapanese, inChinese;
    std::string japaneseText, chineseText;
    RunResult r = RunGame({"--scene", "hub", "--set", "tutorial=2", "--set", "lang=japanese", "--seconds", "4.5"},
                          "1.0 key down Escape\n1.2 key up Escape\n2.0 tap " + menu + "/Main/Buttons/Options\n2.5 tap " +
                              box + "\n3.0 tap " + box + "/Dropdown List/Item 2\n3.5 tap " + menu +
                              "/Options/Panel/Title/Close\n",
                          {}, [&](double now) {
                              if (now >= 1.5 && inJapanese.empty()) {
                                  inJapanese = FontsDrawing(scene);
                                  if (const Object* o = Object::Find(scene)) japaneseText = o->GetComponent<engine::Text>()->text;
                              }
                              if (now >= 4.2 && inChinese.empty()) {
                                  inChinese = FontsDrawing(resume);
                                  if (const Object* o = Object::Find(resume)) chineseText = o->GetComponent<engine::Text>()->text;
                              }
                          });
    ASSERT_EQ(r.status, 0) << r.log;
    ExpectEveryTapReached(r.log);
    EXPECT_EQ(japaneseText, "クマの村");
    EXPECT_EQ(inJapanese, std::set<std::string>{"/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf"});
    EXPECT_EQ(r.report["settings"].value("lang", ""), "chinese");
    EXPECT_EQ(chineseText, "继续");
    EXPECT_EQ(inChinese, std::set<std::string>{"/usr/share/fonts/truetype/droid/DroidSansFallbackFull.ttf"});
}

namespace {

// The watched bear ran off its hub spawn (the origin) to where the first run
// of a series took it (`reach`, unset before the first).
void ExpectTheBearRanAsFar(RunResult& r, std::optional<engine::Vector2>& reach) {
    const nlohmann::json& at = r.report["watch"]["Player"]["position"];
    ASSERT_TRUE(at.is_array());
    const engine::Vector2 ran{at[0].get<float>(), at[2].get<float>()};
    if (!reach) reach = ran;
    EXPECT_GT(ran.Magnitude(), 2.0f);
    EXPECT_LT((ran - *reach).Magnitude(), reach->Magnitude() * 0.05f)
        << "ran to " << ran.x << ", " << ran.y << "; on the first screen to " << reach->x << ", " << reach->y;
}

}  // namespace

// On a wide phone, a tall one and the reference screen the play controls
// keep to the screen's corners and edges (not to a 16:9 frame in its
// middle), the stick drawn there runs the bear as it does on the reference,
// and the loader's backdrop covers the whole screen.
TEST(Menus, OnScreensOfAnyShapeTheControlsHoldTheCornersAndBackdropsCoverTheScreen) {
    const std::string pause = kPlayerUI + "/Pause Button", stick = kPlayerUI + "/Inputs/Joystick",
                      jump = kPlayerUI + "/Inputs/Jump";
    std::optional<engine::Vector2> reach;  // where the stick takes the bear on the reference screen
    for (auto [w, h] : {std::pair{1920, 1080}, {2400, 1080}, {720, 1560}}) {
        const std::string size = std::to_string(w) + "x" + std::to_string(h);
        SCOPED_TRACE(size);
        RunResult r = RunGame({"--scene", "hub", "--set", "tutorial=2", "--seconds", "3", "--size", size, "--watch",
                               pause, "--watch", stick, "--watch", jump, "--watch", "Player"},
                              "1.0 joystick 0 1 for 0.4\n");
        ASSERT_EQ(r.status, 0) << r.log;
        auto rect = [&](const std::string& path) {
            const nlohmann::json& j = r.report["watch"][path]["screenRect"];
            return j.is_array() ? engine::Rect(j[0], j[1], float(j[2]) - float(j[0]), float(j[3]) - float(j[1]))
                                : engine::Rect();
        };
        // Within a sixth of the screen's shorter side of the corner.
        const float near = std::min(w, h) * 0.16f;
        EXPECT_LT(rect(pause).XMin(), near);
        EXPECT_GT(rect(pause).YMax(), h - near);
        EXPECT_LT(rect(stick).XMin(), near);
        EXPECT_LT(rect(stick).YMin(), near);
        EXPECT_GT(rect(jump).XMax(), w - 2 * near);
        EXPECT_LT(rect(jump).YMin(), 2 * near);
        // Pushed to the rim of its drawn ring, the stick runs the bear as
        // far on every screen (short of the launch pad ahead).
        ExpectTheBearRanAsFar(r, reach);

        RunResult loader = RunGame({"--seconds", "0.5", "--size", size, "--watch", "Canvas/Background"}, "# nothing\n");
        ASSERT_EQ(loader.status, 0) << loader.log;
        EXPECT_EQ(loader.report["watch"]["Canvas/Background"]["screenRect"], nlohmann::json::array({0, 0, w, h}));
    }
}

// On a phone held upright the play shows the world beside the bear, not a
// slit of it: with the height alone setting the view, the bear at level 3's
// start took four times the share of the screen's width it takes on the
// reference, hiding the yard's side walls; the share is under three times.
TEST(Menus, OnATallScreenTheViewShowsTheWorldBesideTheBear) {
    float share[2] = {};
    const std::pair<int, int> sizes[2] = {{960, 540}, {720, 1560}};
    for (int k = 0; k < 2; ++k) {
        const auto [w, h] = sizes[k];
        DrawnShippedScene s = DrawnShippedScene::Level(3, w, h);
        ASSERT_TRUE(s.Ready()) << s.error;
        s.run->RunFrames(180);  // past the fade in
        Object* bear = Object::Find("Player");
        ASSERT_TRUE(bear);
        const DrawnShippedScene::WithAndWithout frames = s.DrawnWithAndWithout(bear);
        int left = w, right = -1;
        for (size_t i = 0; i < frames.with.size() / 4; ++i) {
            if (!frames.Differs(i)) continue;
            left = std::min(left, static_cast<int>(i % static_cast<size_t>(w)));
            right = std::max(right, static_cast<int>(i % static_cast<size_t>(w)));
        }
        ASSERT_GE(right, left) << w << "x" << h << ": the bear is not in the picture";
        share[k] = static_cast<float>(right - left + 1) / static_cast<float>(w);
    }
    EXPECT_LT(share[1], 3 * share[0]) << "the bear takes " << share[1] << " of the tall screen's width, " << share[0]
                                      << " of the reference's";
}

// A finger's moves written on the reference screen take a control as far on
// a phone held upright as on the reference: pushed half its radius from its
// middle (short of the rim, where any longer push would end), the stick runs
// the bear as far and the same way.
TEST(Menus, OnATallScreenATimelinesTouchMovesPushTheStickAsOnTheReference) {
    std::optional<engine::Vector2> reach;
    for (const char* size : {"1920x1080", "720x1560"}) {
        SCOPED_TRACE(size);
        RunResult r = RunGame({"--scene", "hub", "--set", "tutorial=2", "--seconds", "3", "--size", size, "--watch",
                               "Player"},
                              "1.0 touch down 8 300 300\n1.0 touch move 8 300 396\n2.4 touch up 8\n");
        ASSERT_EQ(r.status, 0) << r.log;
        ExpectTheBearRanAsFar(r, reach);
    }
}

// On a phone held upright a drag anywhere the controls leave free turns the
// camera, the orbit and the first-person look alike: at the top, the sides and
// the middle, not only in the band the reference layout's drag areas covered
// there. First person lasts while a finger holds the camera button, which
// lies over the look's drag area and takes the press and the release.
TEST(Menus, OnATallScreenADragAnywhereOutsideTheControlsTurnsTheCamera) {
    const int w = 720, h = 1560;
    enum Step { kDragFrom = 10, kDragTo = 30, kLook = 32, kRelease = 34, kEnd = 40 };
    for (const bool firstPerson : {false, true}) {
        // Screen pixels from the bottom left.
        for (auto [x, y] : {std::pair{100.0f, 1400.0f}, {620.0f, 1400.0f}, {100.0f, 800.0f}, {360.0f, 420.0f}}) {
            SCOPED_TRACE(std::string(firstPerson ? "first person, " : "orbit, ") + std::to_string(x) + ", " +
                         std::to_string(y));
            float before = 0, after = 0;
            bool wasFirstPerson = false, endedFirstPerson = false;
            int frame = 0;
            RunResult r = RunGame(
                {"--scene", "hub", "--set", "tutorial=2", "--seconds", "2.5", "--size",
                 std::to_string(w) + "x" + std::to_string(h)},
                "# nothing\n", {}, [&](double now) {
                    engine::Camera* camera = engine::Camera::Main();
                    if (!camera || now < 1.0) return;
                    auto* controller = camera->GetObject()->GetComponent<CameraController>();
                    const float yaw = camera->GetTransform().Rotation().EulerAngles().y;
                    // A finger on the camera button where it is drawn.
                    if (Object* button = Object::Find(kPlayerUI + "/Inputs/Camera"); firstPerson && frame == 0 && button)
                        engine::Input::BeginTouch(32, button->GetComponent<engine::RectTransform>()->Center());
                    if (frame == kDragFrom - 1) {
                        before = yaw;
                        wasFirstPerson = controller && controller->FirstPerson();
                    }
                    if (frame == kDragFrom) engine::Input::BeginTouch(31, {x, y});
                    if (frame > kDragFrom && frame <= kDragTo) engine::Input::MoveTouch(31, {x + 8.0f * (frame - kDragFrom), y});
                    if (frame == kDragTo + 1) engine::Input::EndTouch(31);
                    if (frame == kLook) after = yaw;
                    if (firstPerson && frame == kRelease) engine::Input::EndTouch(32);
                    if (frame == kEnd) endedFirstPerson = controller && !controller->FirstPerson();
                    ++frame;
                });
            ASSERT_EQ(r.status, 0) << r.log;
            ASSERT_GT(frame, kEnd);
            EXPECT_EQ(wasFirstPerson, firstPerson);
            const float turned = std::fabs(std::remainder(after - before, 360.0f));
            EXPECT_GT(turned, 10.0f) << "the camera turned " << turned;
            EXPECT_TRUE(endedFirstPerson);
        }
    }
}

// Walking into the customising stand, the bear passes the companion's hint
// to step in; once the stand is open the bubble is gone, where at the wide
// framing it stood over the bear's head until its animation ran out.
TEST(Menus, TheCompanionsStandHintIsPutAwayWhenTheStandOpens) {
    for (const char* size : {"1920x1080", "2400x1080"}) {
        SCOPED_TRACE(size);
        double hinted = -1, opened = -1, shownInStand = -1;
        RunResult r = RunGame({"--set", "tutorial=2", "--set", "lang=germany", "--size", size, "--seconds", "8.2"},
                              "1.6 ad close\n3.0 joystick -0.9 -0.35 for 4.5\n", {}, [&](double now) {
                                  Object* bubble = Object::Find("GameManager/Canvas/Dodora Tooltip");
                                  Object* stand = Object::Find("GameManager/Canvas/Studio UI");
                                  if (!bubble) return;
                                  const engine::Rect at = bubble->GetComponent<engine::RectTransform>()->ScreenRect();
                                  const bool shown = at.width > 1 && at.height > 1;
                                  if (stand && stand->ActiveInHierarchy() && opened < 0) opened = now;
                                  if (shown && opened < 0 && hinted < 0) hinted = now;
                                  if (shown && opened >= 0 && now > opened + 0.05 && shownInStand < 0) shownInStand = now;
                              });
        ASSERT_EQ(r.status, 0);
        EXPECT_GE(hinted, 0) << "the hint was shown on the way";
        ASSERT_GT(opened, hinted) << "the stand opened after it";
        EXPECT_LT(opened - hinted, 2.5) << "while the hint was still up";
        EXPECT_LT(shownInStand, 0) << "the bubble still up at " << shownInStand << " s in the stand opened at " << opened;
    }
}

namespace {

// Checks every text of the shipped languages whose key `wanted` picks out
// against a box at a pixel size, a failure naming each that does not fit;
// answers how many it checked.
int ExpectLanguageTextsFit(const std::function<bool(const std::string&)>& wanted, float px, engine::Vector2 box,
                           bool wrap) {
    int checked = 0;
    for (const char* lang : {"english", "german", "vietnamese", "chinese", "japanese"}) {
        std::ifstream file(std::string(BEARWORLD_CONTENT_DIR) + "/languages/" + lang + ".txt");
        // Measured in the letter forms the game draws the language with.
        engine::TextLayout::UseLanguage(std::string(lang) == "japanese" ? engine::TextLanguage::Japanese
                                                                        : engine::TextLanguage::Other);
        for (std::string line; std::getline(file, line);) {
            const size_t semicolon = line.find(';');
            if (semicolon == std::string::npos || !wanted(line.substr(0, semicolon))) continue;
            const std::string text = line.substr(semicolon + 1);
            ++checked;
            EXPECT_TRUE(engine::TextLayout::Fits(text, px, engine::Rect(0, 0, box.x, box.y), wrap))
                << lang << ": '" << text << "' at " << px << " px in " << box.x << " x " << box.y;
        }
    }
    return checked;
}

}  // namespace

// Every tip the companion speaks fits its bubble in every language, at the
// size the reference screen draws it.
TEST(Menus, EveryTooltipFitsTheCompanionsBubbleInEveryLanguage) {
    DrawnShippedScene s("hub", 1920, 1080);
    ASSERT_TRUE(s.Ready()) << s.error;
    Object* tip = Object::Find("GameManager/Canvas/Dodora Tooltip/Text");
    ASSERT_TRUE(tip);
    const engine::Vector2 box = tip->GetComponent<engine::RectTransform>()->size;
    const float px = static_cast<float>(tip->GetComponent<engine::Text>()->fontSize);
    const int tips =
        ExpectLanguageTextsFit([](const std::string& key) { return key.rfind("tooltip_", 0) == 0; }, px, box, true);
    EXPECT_GE(tips, 5 * 7);
}

// The popup that says no rewarded video is ready speaks the player's
// language, like every other panel, though it lives across scenes from the
// loader on.
TEST(Menus, TheNoRewardPopupSpeaksThePlayersLanguage) {
    const std::string message = "NoReward/Popup/Message", ok = "NoReward/Popup/OK/Text";
    struct Case {
        const char *lang, *message, *ok;
    };
    for (const Case& c : {Case{"english", "No video available. Try again later.", "OK"},
                          Case{"germany", "Kein Video verfügbar. Versuche es später noch einmal.", "OK"},
                          Case{"chinese", "暂时没有可观看的视频，请稍后再试。", "确定"}}) {
        SCOPED_TRACE(c.lang);
        PlayContent content;
        RunResult r = RunGame(content.Args({"--ads", "nofill", "--set", std::string("lang=") + c.lang, "--seconds", "9",
                                            "--watch", message, "--watch", ok}),
                              "3 joystick 0 1 for 1.5\n7 tap GameManager/Canvas/Game Over/Button_revive/Revive\n");
        ASSERT_EQ(r.status, 0) << r.log;
        ASSERT_TRUE(r.Watched(message)) << "the popup is open";
        EXPECT_EQ(r.report["watch"][message].value("text", ""), c.message);
        EXPECT_EQ(r.report["watch"][ok].value("text", ""), c.ok);
    }
}

// A bar that only shows progress (the launch popup's freed bears) is drawn
// without the knob a slider the player drags has (the options' music), so
// it does not invite a drag that does nothing.
TEST(Menus, AProgressBarHasNoKnobToDrag) {
    // The knob is a light disc as tall as the bar, centred on the fill's
    // end (at 0 of 8, the bar's left end).
    auto knobPixels = [](DrawnShippedScene& s, const std::string& path) {
        Object* bar = Object::Find(path);
        if (!bar) return -1;
        const engine::Rect r = bar->GetComponent<engine::RectTransform>()->ScreenRect();
        const float x = r.XMin() + r.width * bar->GetComponent<engine::Slider>()->NormalizedValue();
        int n = 0;
        for (int dx = -3; dx <= 3; ++dx)
            for (int y = static_cast<int>(r.YMin()); y < static_cast<int>(r.YMax()); ++y)
                n += Brightness(ColorAt(s, static_cast<int>(x) + dx, y)) > 600;
        return n;
    };
    {
        LaunchPopup s;
        ASSERT_TRUE(s.Ready()) << s.error;
        EXPECT_EQ(knobPixels(s, "Hub UI/Start Level/Header/Process"), 0);
    }
    DrawnShippedScene s("hub", 960, 540, [] { engine::Settings::SetInt("tutorial", 2); });
    ASSERT_TRUE(s.Ready()) << s.error;
    s.run->RunFrames(150);
    ASSERT_TRUE(engine::UI::Click(Object::Find(kPlayerUI + "/Pause Button")));
    s.run->RunFrames(70);
    ASSERT_TRUE(engine::UI::Click(Object::Find(kPlayerUI + "/Pause Menu/Main/Buttons/Options")));
    s.run->RunFrames(70);
    s.Draw();
    EXPECT_GT(knobPixels(s, kPlayerUI + "/Pause Menu/Options/Panel/Content/Music/Slider"), 20);
}

// The options' sliders take a finger where they are drawn (they have no
// image of their own to be touched by): a tap on the music slider's middle
// sets the volume to a half, one on the graphics slider's middle the quality
// to the middle of its five steps, and both are kept.
TEST(Menus, TheOptionsSlidersFollowAFingerOnThem) {
    const std::string content = kPlayerUI + "/Pause Menu/Options/Panel/Content/";
    PlayContent play;
    RunResult r = RunGame(play.Args({"--set", "tutorial=2", "--seconds", "7"}),
                          "1.6 ad close\n3 tap " + kPlayerUI + "/Pause Button\n4 tap " + kPlayerUI +
                              "/Pause Menu/Main/Buttons/Options\n5 tap " + content + "Music/Slider\n6 tap " + content +
                              "Graphic/Slider\n");
    ASSERT_EQ(r.status, 0) << r.log;
    EXPECT_EQ(r.log.find("reaches nothing"), std::string::npos) << r.log;
    EXPECT_FLOAT_EQ(r.report["settings"].value("VolMusic", -1.0f), 0.5f);
    EXPECT_EQ(r.report["settings"].value("shadows", -1), 2);
}

// Every caption a cinematic speaks fits its caption box, in every language,
// on every screen: the intro's in its own box, the rest in the game's.
TEST(Menus, EveryCaptionFitsItsBoxInEveryLanguageOnEveryScreen) {
    std::set<std::string> keys;
    for (const char* scene : {"hub", "level_1", "level_2", "level_3", "level_4"}) {
        std::ifstream file(std::string(BEARWORLD_CONTENT_DIR) + "/scenes/" + scene + ".json");
        const nlohmann::json j = nlohmann::json::parse(file);
        std::function<void(const nlohmann::json&)> walk = [&](const nlohmann::json& o) {
            // A shot names who speaks; a sign speaks through the same box.
            if (o.is_object() && o.contains("text") && (o.contains("characterName") || o.value("type", "") == "Sign"))
                keys.insert(o["text"]);
            if (o.is_object() || o.is_array())
                for (const auto& v : o) walk(v);
        };
        walk(j);
    }
    ASSERT_GE(keys.size(), 5u);
    for (const char* size : {"1920x1080", "1280x720", "2400x1080", "720x1560"}) {
        for (const bool intro : {true, false}) {
            SCOPED_TRACE(std::string(size) + (intro ? " intro" : " game"));
            // The caption box is there though no caption is up.
            const std::string root = intro ? "Canvas" : "GameManager";
            const std::string path = intro ? "Cinematic/Text Background/Text" : "Canvas/Cinematic/Text Background/Text";
            engine::Vector2 box;
            float px = 0;
            bool wrap = true;
            const std::vector<std::string> args = {"--size", size, "--seconds", "3.1", "--set",
                                                   intro ? "tutorial=0" : "tutorial=2"};
            RunResult r = RunGame(args, "# nothing\n", {}, [&](double now) {
                Object* top = Object::Find(root);
                Object* o = top ? top->FindChild(path) : nullptr;
                if (now < 3 || px > 0 || !o) return;
                box = o->GetComponent<engine::RectTransform>()->ScaledSize();
                auto* t = o->GetComponent<engine::Text>();
                px = static_cast<float>(t->fontSize) * o->GetTransform().LossyScale().y;
                wrap = t->wrap;
            });
            ASSERT_GT(px, 0) << r.log;
            const int captions = ExpectLanguageTextsFit(
                [&](const std::string& key) { return intro ? key.rfind("intro_", 0) == 0 : keys.count(key) > 0; }, px,
                box, wrap);
            EXPECT_GE(captions, 5 * (intro ? 12 : 15));
        }
    }
}
