// The bosses' fights as the runner's default road plays them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "CameraSight.h"
#include "FightStart.h"
#include "RoadBot.h"
#include "RunGame.h"
#include "Scripts/CameraController.h"
#include "Scripts/CinematicManager.h"
#include "Scripts/GuardianBoss.h"
#include "Scripts/TurtleBoss.h"
#include "Scripts/YetiBoss.h"
#include "PelliorSDK/PanelLoadAds.h"
#include "engine/anim/Animator.h"
#include "engine/math/MathUtil.h"
#include "engine/platform/Platform.h"
#include "engine/render/FrameRenderer.h"
#include "engine/scene/SceneManager.h"

using engine::Object;
using engine::Vector3;
using fightbot::Steps;

namespace {

struct Fight {
    const char* boss;    // the boss's path
    const char* shield;  // what the boss wears around it, when anything
    const char* body;    // what is left of the boss, when it goes
    bool fought = false;
    // The shots of its fall are over: the bear plays on in the level, and a
    // later shot (a freed bear's) is none of the boss's.
    bool over = false;
    // Looks during the fight and during the shots of its end; "t: why",
    // one per look that failed.
    int samples = 0, deathSamples = 0;
    // Looks during the fight in which the bear, between the camera and the
    // boss, hides the boss's middle.
    int behindTheBear = 0;
    std::vector<std::string> unseen{};
};

// Whether the boss at `o` is fighting: woken and not yet beaten.
bool Fighting(Object* o) {
    if (auto* g = o->GetComponent<GuardianBoss>()) return g->activated && g->Health() > 0;
    if (auto* y = o->GetComponent<YetiBoss>()) return y->activated && y->hp > 0;
    if (auto* t = o->GetComponent<TurtleBoss>()) return t->activated && t->health > 0;
    return false;
}

std::string At(Object* o) {
    engine::Vector3 p = o ? o->GetTransform().Position() : engine::Vector3();
    return "(" + std::to_string(p.x) + ", " + std::to_string(p.y) + ", " + std::to_string(p.z) + ")";
}

}  // namespace

// From the moment a boss wakes until it falls, and through the shots of its
// fall, the main camera shows it (or what is left of it), looked at twice a
// second. The shots that wake it are checked in CinematicShotsTest.
TEST(BossCamera, EveryBossIsInViewAndUnhiddenForItsWholeFightOnTheDefaultRoad) {
    std::map<std::string, Fight> fights = {{"level_2", {.boss = "GuardianArena/Guardian", .shield = "", .body = ""}},
                                           {"level_3", {.boss = "YetiArena/Yeti", .shield = "YetiArena/Shield", .body = ""}},
                                           {"level_4", {.boss = "TurtleArena/Turtle", .shield = "", .body = "TurtleArena/Dead Turtle"}}};
    double next = 0;
    std::vector<std::string> bearFaults;
    auto look = [&](double now) {
        auto at = fights.find(engine::SceneManager::ActiveScene().name);
        if (at == fights.end()) return;
        Fight& fight = at->second;
        Object* boss = Object::Find(fight.boss);
        const bool fighting = boss && Fighting(boss) && !CinematicManager::Running();
        // Every frame of the fight the camera stands clear of the bear's body
        // (a fight begun by the arena's wall pulled the camera into the bear,
        // and the picture showed the inside of its head).
        if (Object* bear = Object::Find("Player"); fighting && bear) {
            const engine::Vector3 middle = sight::Middle(bear);
            const float away = engine::Vector3::Distance(engine::Camera::Main()->GetObject()->GetTransform().Position(), middle);
            if (away < 2.5f) bearFaults.push_back(std::to_string(now) + ": the camera " + std::to_string(away) + " from the bear");
        }
        if (now < next) return;
        fight.fought = fight.fought || fighting;
        const bool falling = fight.fought && !fight.over && !fighting && CinematicManager::Running();
        if (fight.fought && !fighting && !falling && fight.deathSamples > 0) fight.over = true;
        if (!fighting && !falling) return;
        Object* subject = boss ? boss : Object::Find(fight.body);
        if (!subject) return;
        next = now + 0.5;
        ++(fighting ? fight.samples : fight.deathSamples);
        Object* bear = Object::Find("Player");
        std::string why = sight::Unseen(engine::Camera::Main(), subject, {bear, Object::Find(fight.shield)});
        if (fighting && why.empty() && bear && sight::Unseen(engine::Camera::Main(), subject, {Object::Find(fight.shield)}) != "")
            ++fight.behindTheBear;
        if (!why.empty())
            fight.unseen.push_back(std::to_string(now) + (falling ? " (its fall)" : "") + ": " + subject->Path() +
                                   " " + why + ", the bear at " + At(bear));
    };
    ASSERT_EQ(PlayTheDefaultRoad(look), 0);
    std::string bearList;
    for (const std::string& f : bearFaults) bearList += "  " + f + "\n";
    EXPECT_TRUE(bearFaults.empty()) << bearFaults.size() << " frames of the fights:\n" << bearList;

    for (const auto& [scene, fight] : fights) {
        // Every fight lasts a second or more: a boss never sampled never
        // fought; every fall has its shot.
        EXPECT_GE(fight.samples, 2) << scene;
        EXPECT_GE(fight.deathSamples, 1) << scene;
        // The bear stands in front of the camera: now and then it comes
        // between (a strike up close), but the low turtle seen from the
        // usual height hid behind it in one look of six.
        EXPECT_LE(fight.behindTheBear * 10, fight.samples) << scene << ": the boss behind the bear in "
                                                          << fight.behindTheBear << " of " << fight.samples << " looks";
        std::string list;
        for (const std::string& u : fight.unseen) list += "  " + u + "\n";
        EXPECT_TRUE(fight.unseen.empty()) << fight.boss << " unseen in " << fight.unseen.size() << " of "
                                          << fight.samples + fight.deathSamples << " looks:\n"
                                          << list;
    }
}

// The turtle's fight as the shipped level 4 demo plays it: from the first
// frame of play after the intro and its ad break, and a few seconds on, the
// bear stands in the picture. Dropped by the arena's north wall, it stood
// below a camera that had risen over it to look on at the turtle, unseen
// until it had walked clear of the wall.
TEST(BossCamera, TheTurtlesFightOpensWithTheBearInThePicture) {
    std::ifstream in(std::string(BEARWORLD_CONTENT_DIR) + "/demo/level_4.txt");
    std::stringstream demo;
    demo << in.rdbuf();
    // The moment play begins: the turtle awake, no shot running, the ad break closed.
    double begins = -1;
    auto look = [&](double now) {
        Object* turtle = begins < 0 ? Object::Find("TurtleArena/Turtle") : nullptr;
        PanelLoadAds* ads = PanelLoadAds::Instance();
        if (turtle && Fighting(turtle) && !CinematicManager::Running() && !(ads && ads->IsPanelActive()))
            begins = now;
    };
    ASSERT_EQ(PlayTheRunner({"--demo", "level_4", "--seconds", "90"}, look), 0);
    ASSERT_GT(begins, 0) << "the demo never began the turtle's fight";

    for (double after : {0.05, 0.5, 3.0}) {
        TempFolder pictures;
        char seconds[32];
        std::snprintf(seconds, sizeof seconds, "%.4f", begins + after);
        RunResult r = RunGame({"--scene", "level_4", "--set", "tutorial=2", "--seconds", seconds, "--size", "960x540",
                               "--screenshot", pictures.File("fight.png"), "--watch", "Player"},
                              demo.str());
        ASSERT_EQ(r.status, 0) << r.log;
        EXPECT_GT(r.report["watch"]["Player"].value("pixels", 0), 2000) << after << " s into the fight";
    }
}

namespace {

// The bear standing still where the fight begins, its stick left alone, until
// the turtle lies stunned and through its stun: what the camera shows of the
// bear (looked at twice a second), and how far the camera moves and turns in a
// frame through the stun.
class StillBear : public roadbot::Bot {
public:
    int looks = 0;
    int64_t fewest = -1;  // the fewest pixels of the bear in a look through the stun
    double fewestAt = 0;
    float stunnedAt = -1;  // the turtle's distance from the bear as it was stunned
    float longestStep = 0;    // the camera's longest move in a frame
    float steepestRise = 0;   // its longest climb in a frame
    float widestTurn = 0;     // its widest turn in a frame, degrees

    Steps StandThroughAStun() {
        TurtleBoss* turtle = TheTurtle();
        if (!turtle) co_return;
        auto* anim = turtle->GetObject()->Child(0)->GetComponent<engine::Animator>();
        std::string error;
        std::unique_ptr<engine::FrameRenderer> renderer = engine::FrameRenderer::CreateHeadless(error);
        if (!renderer) {
            ADD_FAILURE() << error;
            co_return;
        }
        engine::Transform& camera = engine::Camera::Main()->GetObject()->GetTransform();
        engine::Vector3 was = camera.Position(), looked = camera.Forward();
        bool stunned = false;
        double nextLook = 0;
        int64_t best = 0;
        for (int i = 0; i < roadbot::Frames(60) && TheTurtle(); ++i) {
            FRAME;
            const bool down = turtle->stun && anim->GetBool("stun");
            if (stunned && !down) break;
            if (down && !stunned) {
                stunnedAt = fightbot::FlatDistance(BearAt(), turtle->GetTransform().Position());
                // The camera is given a second to come round.
                nextLook = now + 1;
            } else if (down) {
                const float step = engine::Vector3::Distance(was, camera.Position());
                longestStep = std::max(longestStep, step);
                steepestRise = std::max(steepestRise, camera.Position().y - was.y);
                const float turn = std::acos(std::clamp(engine::Vector3::Dot(looked, camera.Forward()), -1.0f, 1.0f));
                widestTurn = std::max(widestTurn, turn * engine::math::Rad2Deg);
            }
            stunned = down;
            was = camera.Position();
            looked = camera.Forward();
            if (!down || now < nextLook) continue;
            // The best of a fifth of a second: the bear blinks while it
            // recovers from the slide's blow, and rocks fall past.
            renderer->DrawFrame(engine::Platform::ScreenWidth(), engine::Platform::ScreenHeight());
            best = std::max(best, renderer->PixelsOf(Bear()));
            if (now < nextLook + 0.2) continue;
            nextLook = now + 0.3;
            ++looks;
            if (fewest < 0 || best < fewest) {
                fewest = best;
                fewestAt = now;
            }
            best = 0;
        }
        renderer.reset();
    }
};

}  // namespace

// Stunned right by a bear that stood still in its slide's way, on the
// camera's side of it, the turtle's shell filled the picture for the whole
// stun, the moment the bear must strike: the camera held its facing (the
// bear within 4 of the turtle), and the arena's wall behind brought it in
// right by the shell, looking into it with the bear off the screen. It now
// turns round the bear, smoothly, until the bear is seen beside the shell.
TEST(BossCamera, TheBearIsSeenPastTheStunnedTurtlesShell) {
    TurtleFightStart fight;
    StillBear bear;
    Steps steps = bear.StandThroughAStun();
    ASSERT_TRUE(fight.Plays(bear, steps));
    ASSERT_GT(bear.looks, 10) << "the turtle was never stunned for long";
    // Stunned as it hit the bear, a step from it.
    EXPECT_LT(bear.stunnedAt, 4.0f);
    EXPECT_GT(bear.fewest, 5000) << "at " << bear.fewestAt << " s";
    // Smooth all the while: no snap, no swing, no climb (at 60 frames a
    // second: 15 metres, 240 degrees and a climb of 3 metres a second at most).
    EXPECT_LT(bear.longestStep, 0.25f);
    EXPECT_LT(bear.steepestRise, 0.05f);
    EXPECT_LT(bear.widestTurn, 4.0f);
}

namespace {

// The turtle's fight won as the route's bot wins it, the bear then taken
// to a place of the arena (off its middle by `off`) while the turtle lies
// beaten, and on until the shot of its fall is over: whether the bear was in
// the picture on the first frame of free play after it, and half a second on.
class EndsAt : public roadbot::Bot {
public:
    bool beaten = false;
    std::string firstFrame = "never free", later = "never free";

    Steps WinAndGoTo(Vector3 off) {
        Object* arena = Object::Find("TurtleArena");
        TurtleBoss* turtle = TheTurtle();
        if (!arena || !turtle) co_return;
        fightbot::TurtleBot<Bot> fight(*this, arena);
        for (Steps steps = fight.Fight(200); !fight.Beaten() && steps.Step();) NEXT_FRAME;
        beaten = fight.Beaten();
        if (!beaten) co_return;
        // The shot of its fall comes 4 s after the last blow.
        PLAY(GoTo(arena->GetTransform().Position() + off, 0.5f, 3.5, turtle->GetObject(), 4));
        Stick({});
        CameraController* cam = CameraController::Instance();
        auto free = [&] { return cam->mode == CameraController::CameraMode::Free && !CinematicManager::Running(); };
        for (int i = 0; i < roadbot::Frames(12) && !free(); ++i) FRAME;
        if (!free()) co_return;
        firstFrame = sight::Unseen(engine::Camera::Main(), Bear());
        PLAY(Idle(0.5));
        later = sight::Unseen(engine::Camera::Main(), Bear());
    }
};

}  // namespace

// Wherever the turtle's fight ends, the camera that takes the bear up again
// after the shot of the turtle's fall shows it from the first frame: the shot
// left its own view (looking north over the arena) on a camera put back
// where the fight's camera stood, behind a bear thrown off by the last blow,
// and a fight ended facing south left the bear behind the picture.
TEST(BossCamera, AfterTheTurtlesFallTheBearIsInThePictureWhereverTheFightEnded) {
    TurtleFightStart fight;
    struct Case {
        const char* where;
        Vector3 off;
    };
    for (const Case& c : {Case{"north", {0, 0, 8}}, Case{"east", {8, 0, 0}}, Case{"south", {0, 0, -8}},
                          Case{"west", {-8, 0, 0}}}) {
        SCOPED_TRACE(c.where);
        EndsAt bear;
        Steps steps = bear.WinAndGoTo(c.off);
        ASSERT_TRUE(fight.Plays(bear, steps));
        ASSERT_TRUE(bear.beaten) << "the bot lost the fight";
        EXPECT_EQ(bear.firstFrame, "");
        EXPECT_EQ(bear.later, "");
    }
}
