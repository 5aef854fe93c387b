// What a player sees and hears in the shipped levels and the hub, played
// with the bear's own controls: the level timer, the bear's sounds, the hurt
// flash on the bear's own skin, the hub's music, the lane's tooltip and
// level 4's sign.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>

#include "FightRun.h"
#include "Scripts/CosmeticPlayer.h"
#include "Scripts/GameManager.h"
#include "Scripts/LanguageManager.h"
#include "engine/audio/Audio.h"
#include "engine/core/Object.h"
#include "engine/render/Material.h"
#include "engine/input/Input.h"
#include "engine/ui/Controls.h"
#include "engine/ui/Graphics.h"

using engine::Object;
using engine::Vector2;
using engine::Vector3;

namespace {

const char* const kSkinParts[] = {"head", "body", "hand_l", "hand_r", "foot_l", "foot_r"};

std::unique_ptr<fight::Run> Level(int n) {
    return std::make_unique<fight::Run>("level_" + std::to_string(n), 1,
                                        std::vector<std::pair<std::string, int>>{
                                            {"intro_level_" + std::to_string(n), 1}, {"tutorial", 2}});
}

std::string TextAt(const std::string& path) {
    Object* o = Object::Find(path);
    auto* text = o ? o->GetComponent<engine::Text>() : nullptr;
    return text ? text->text : "<no text at " + path + ">";
}

// The clips that play in the scene now.
void Heard(std::set<std::string>& clips) {
    engine::detail::ForEachObject([&](Object* o) {
        if (o->IsDestroyed() || !o->ActiveInHierarchy()) return;
        if (auto* source = o->GetComponent<engine::AudioSource>(); source && source->IsPlaying())
            clips.insert(source->ClipName());
    });
}

// Frames for `seconds`, gathering what is heard.
void Listen(fight::Run& run, float seconds, std::set<std::string>& clips) {
    for (int i = 0; i < static_cast<int>(seconds / 0.02f); ++i) {
        run.Frame();
        Heard(clips);
    }
}

// The colour the bear's own renderers show, one part after another.
std::vector<engine::Color> SkinColours() {
    std::vector<engine::Color> out;
    for (const char* part : kSkinParts) {
        Object* o = Object::Find("Player")->FindChild(std::string("bear/") + part);
        auto* renderer = o ? o->GetComponent<engine::Renderer>() : nullptr;
        auto material = renderer ? renderer->ActiveMaterial() : nullptr;
        out.push_back(material ? material->color : engine::Color(0, 0, 0, 0));
    }
    return out;
}

}  // namespace

TEST(InPlay, TheOnScreenTimerShowsTheLevelsSecondsOnceTheBearMoves) {
    auto level = Level(1);
    fight::Run& run = *level;
    ASSERT_TRUE(run.loaded);
    const std::string timer = "GameManager/Canvas/Player UI/Timer/Text";
    run.Seconds(1.5f);
    EXPECT_EQ(GameManager::timer, -1);
    run.Stick({0, 0.5f});
    run.Seconds(0.5f);
    run.Stick({});
    ASSERT_EQ(GameManager::timer, 0);
    EXPECT_EQ(TextAt(timer), "00:00");
    run.Seconds(12.0f);
    EXPECT_EQ(GameManager::timer, 12);
    EXPECT_EQ(TextAt(timer), "00:12");
    GameManager::instance->StopTimer();
    run.Seconds(3.0f);
    EXPECT_EQ(TextAt(timer), "00:12") << "a stopped timer keeps its time";
}

TEST(InPlay, TheBearIsHeardWalkingJumpingAttackingHurtAndSwimming) {
    auto level = Level(1);
    fight::Run& run = *level;
    ASSERT_TRUE(run.loaded);
    run.Seconds(1.0f);
    std::set<std::string> clips;
    run.Stick({0, 1});
    Listen(run, 1.0f, clips);
    run.Stick({});
    EXPECT_TRUE(clips.count("footstep")) << "steps";
    run.Tap("Jump");
    Listen(run, 0.3f, clips);
    EXPECT_TRUE(clips.count("jump"));
    Listen(run, 1.0f, clips);
    run.Tap("Attack");
    Listen(run, 0.3f, clips);
    EXPECT_TRUE(clips.count("attack"));
    Listen(run, 1.0f, clips);
    run.Player()->TakeDamage(Object::Find("Sun"));
    Listen(run, 0.3f, clips);
    EXPECT_TRUE(clips.count("damage"));
    Listen(run, 2.0f, clips);

    // Into the river from above: the splash, then strokes.
    Object* water = nullptr;
    engine::detail::ForEachObject([&](Object* o) {
        if (!water && !o->IsDestroyed() && o->CompareTag("Swim")) water = o;
    });
    ASSERT_NE(water, nullptr);
    run.StartAt(water->GetTransform().Position() + Vector3(0, 3, 0));
    Listen(run, 1.5f, clips);
    EXPECT_TRUE(clips.count("splash"));
    run.Stick({0, 1});
    Listen(run, 2.0f, clips);
    run.Stick({});
    EXPECT_TRUE(clips.count("swim_stroke"));
}

TEST(InPlay, AHitFlashesTheBearsOwnSkinRedForAMomentWhicheverSkinIsWorn) {
    for (const char* skin : {"", "bear_polar"}) {
        SCOPED_TRACE(*skin ? skin : "the default skin");
        auto level = Level(1);
        fight::Run& run = *level;
        ASSERT_TRUE(run.loaded);
        if (*skin) Object::Find("Player")->GetComponent<CosmeticPlayer>()->ChangeModel(CosmeticType::Skin, "", skin);
        run.Seconds(0.5f);
        const std::vector<engine::Color> white(std::size(kSkinParts), engine::Color::White());
        ASSERT_EQ(SkinColours(), white);
        run.Player()->TakeDamage(Object::Find("Sun"));
        run.Seconds(0.1f);
        EXPECT_EQ(SkinColours(), std::vector<engine::Color>(std::size(kSkinParts), engine::Color::Red()));
        run.Seconds(0.4f);
        EXPECT_EQ(SkinColours(), white);
    }
}

TEST(InPlay, TheHubPlaysItsMusic) {
    fight::Run run("hub", 1, {{"tutorial", 2}});
    ASSERT_TRUE(run.loaded);
    run.Seconds(1.0f);
    auto* source = engine::Camera::Main()->GetObject()->GetComponent<engine::AudioSource>();
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(source->ClipName(), "hub_theme");
    EXPECT_TRUE(source->IsPlaying());
    EXPECT_GT(source->volume, 0);
}

// The lane's tooltip speaks through the companion's bubble in every level.
TEST(InPlay, TheLanesTooltipShowsItsHintInEveryLevel) {
    for (int n = 1; n <= 4; ++n) {
        SCOPED_TRACE("level_" + std::to_string(n));
        auto level = Level(n);
        fight::Run& run = *level;
        ASSERT_TRUE(run.loaded);
        Object* tooltip = Object::Find("Tooltip");
        ASSERT_NE(tooltip, nullptr);
        Vector3 at = tooltip->GetTransform().Position();
        run.Seconds(0.5f);
        ASSERT_TRUE(run.GoTo(at, 0.5f, 10));
        run.Seconds(0.5f);
        EXPECT_EQ(TextAt("GameManager/Canvas/Dodora Tooltip/Text"), LanguageManager::Translate("tooltip_coins"));
        EXPECT_EQ(fight::Missing(), "");
    }
}

// Level 4's sign speaks and opens nothing: the ticket shop is the hub's.
TEST(InPlay, LevelFoursSignSpeaksWithoutReachingForAShop) {
    auto level = Level(4);
    fight::Run& run = *level;
    ASSERT_TRUE(run.loaded);
    Object* sign = Object::Find("Sign");
    ASSERT_NE(sign, nullptr);
    run.Seconds(0.5f);
    // Up the lane through its coins, through the coin door they open.
    const fight::Lane lane = fight::LaneOf(run);
    ASSERT_TRUE(run.GoTo(lane.At(0, lane.door - 4), 0.5f, 15));
    run.Seconds(2.0f);
    ASSERT_TRUE(run.GoTo(lane.At(0, lane.door + 2), 0.5f, 15));
    ASSERT_TRUE(run.GoTo(sign->GetTransform().Position(), 0.4f, 15));
    run.Tap("Attack");
    run.Frames(3);
    EXPECT_TRUE(CinematicManager::Running()) << "the sign's caption";
    run.Seconds(7.0f);
    EXPECT_FALSE(CinematicManager::Running());
    EXPECT_EQ(fight::Missing(), "");
    EXPECT_FALSE(engine::Log::Contains("no popup"));
}

namespace {

// The back button, as a phone's: down one frame, up the next.
void Back(fight::Run& run) {
    engine::Input::SetKey(engine::KeyCode::Escape, true);
    run.Frame();
    engine::Input::SetKey(engine::KeyCode::Escape, false);
    run.Frame();
}

const std::string kPauseMenu = "GameManager/Canvas/Player UI/Pause Menu";


}  // namespace

// The pause menu's progress bar: the level's freed bears out of eight, in
// every level; none in the hub.
TEST(InPlay, ThePauseMenusBarShowsEachLevelsFreedBearsAndIsHiddenInTheHub) {
    struct Case {
        const char* scene;
        bool shown;
    } cases[] = {{"hub", false}, {"level_1", true}, {"level_2", true}, {"level_3", true}, {"level_4", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scene);
        const std::string scene = c.scene;
        const int n = scene == "hub" ? 0 : scene.back() - '0';
        // A different count in every level, so a bar that shows another
        // level's count shows.
        fight::Run run(scene, 1,
                       {{"tutorial", 2}, {"intro_" + scene, 1}, {"Bear_lv1", 1}, {"Bear_lv2", 2}, {"Bear_lv3", 3},
                        {"Bear_lv4", 5}});
        ASSERT_TRUE(run.loaded);
        run.Seconds(0.5f);
        Back(run);
        Object* process = fight::FindAny(kPauseMenu + "/Main/Top/process");
        ASSERT_NE(process, nullptr);
        EXPECT_EQ(process->ActiveInHierarchy(), c.shown);
        if (!c.shown) continue;
        auto* bar = process->GetComponentInChildren<engine::Slider>(true);
        ASSERT_NE(bar, nullptr);
        EXPECT_EQ(bar->MaxValue(), 8);
        EXPECT_EQ(bar->Value(), n == 4 ? 5 : n);
    }
}

// The options page replaces the main page and hides the pause button, which
// would otherwise close the menu under the player's finger.
TEST(InPlay, TheOptionsPageHidesTheMainPageAndThePauseButton) {
    auto level = Level(1);
    fight::Run& run = *level;
    ASSERT_TRUE(run.loaded);
    run.Seconds(0.5f);
    Back(run);
    Object* button = fight::FindAny("GameManager/Canvas/Player UI/Pause Button");
    Object* main = fight::FindAny(kPauseMenu + "/Main");
    Object* options = fight::FindAny(kPauseMenu + "/Options");
    ASSERT_TRUE(button && main && options);
    ASSERT_TRUE(main->ActiveInHierarchy());
    GameManager::instance->ShowOptions();
    run.Frame();
    EXPECT_TRUE(options->ActiveInHierarchy());
    EXPECT_FALSE(main->ActiveInHierarchy());
    EXPECT_FALSE(button->ActiveInHierarchy());
}

// Each launch pad of the hub names its own level and its freed bears.
TEST(InPlay, EachLaunchPadsPopupNamesItsLevel) {
    for (int n = 1; n <= 4; ++n) {
        SCOPED_TRACE("pad " + std::to_string(n));
        fight::Run run("hub", 1, {{"tutorial", 2}, {"Bear_lv" + std::to_string(n), n}});
        ASSERT_TRUE(run.loaded);
        run.Seconds(0.5f);
        Object* pad = Object::Find("Launch Pad " + std::to_string(n));
        ASSERT_NE(pad, nullptr);
        run.StartAt(pad->GetTransform().Position() + Vector3(0, 0.5f, 0));
        run.Seconds(1.0f);
        EXPECT_EQ(TextAt("Hub UI/Start Level/Header/Title"), "Level " + std::to_string(n));
        EXPECT_EQ(TextAt("Hub UI/Start Level/Header/Process/txtProcess"), std::to_string(n) + "/8");
    }
}
