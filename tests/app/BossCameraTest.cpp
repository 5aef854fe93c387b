// The bosses' fights as the runner's default road plays them.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "CameraSight.h"
#include "RunGame.h"
#include "Scripts/CinematicManager.h"
#include "Scripts/GuardianBoss.h"
#include "Scripts/TurtleBoss.h"
#include "Scripts/YetiBoss.h"
#include "PelliorSDK/PanelLoadAds.h"
#include "engine/scene/SceneManager.h"

using engine::Object;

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
