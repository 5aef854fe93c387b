// The bosses' fights as the runner's default road plays them: from the
// moment a boss wakes until it falls, the main camera shows it, looked at
// twice a second.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "CameraSight.h"
#include "Runner.h"
#include "Scripts/CinematicManager.h"
#include "Scripts/GuardianBoss.h"
#include "Scripts/TurtleBoss.h"
#include "Scripts/YetiBoss.h"
#include "engine/resource/Resources.h"
#include "engine/scene/SceneManager.h"
#include "engine/store/FileSystem.h"
#include "engine/store/TempFolder.h"

using engine::Object;

namespace {

struct Fight {
    const char* boss;    // the boss's path
    const char* shield;  // what the boss wears around it, when anything
    int samples = 0;
    std::vector<std::string> unseen;  // "t: why", one per sample that failed
};

// Whether the boss at `o` is fighting: woken and not yet beaten.
bool Fighting(Object* o) {
    if (auto* g = o->GetComponent<GuardianBoss>()) return g->activated && g->Health() > 0;
    if (auto* y = o->GetComponent<YetiBoss>()) return y->activated && y->hp > 0;
    if (auto* t = o->GetComponent<TurtleBoss>()) return t->activated && t->health > 0;
    return false;
}

}  // namespace

TEST(BossCamera, EveryBossIsInViewAndUnhiddenForItsWholeFightOnTheDefaultRoad) {
    std::map<std::string, Fight> fights = {{"level_2", {"GuardianArena/Guardian", ""}},
                                           {"level_3", {"YetiArena/Yeti", "YetiArena/Shield"}},
                                           {"level_4", {"TurtleArena/Turtle", ""}}};
    double next = 0;
    auto look = [&](double now) {
        auto at = fights.find(engine::SceneManager::ActiveScene().name);
        if (at == fights.end() || now < next) return;
        Object* boss = Object::Find(at->second.boss);
        // A cinematic's shot frames its own subject.
        if (!boss || !Fighting(boss) || CinematicManager::Running()) return;
        next = now + 0.5;
        ++at->second.samples;
        std::string why = sight::Unseen(engine::Camera::Main(), boss,
                                        {Object::Find("Player"), Object::Find(at->second.shield)});
        if (!why.empty()) {
            Object* bear = Object::Find("Player");
            engine::Vector3 b = bear ? bear->GetTransform().Position() : engine::Vector3();
            at->second.unseen.push_back(std::to_string(now) + ": " + why + ", the bear at (" + std::to_string(b.x) +
                                        ", " + std::to_string(b.y) + ", " + std::to_string(b.z) + ")");
        }
    };
    TempFolder folder;
    std::vector<std::string> args = {"bearworld", "--quiet", "--data", folder.Path()};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    ASSERT_EQ(bearworld::RunMain(static_cast<int>(argv.size()), argv.data(), look), 0);
    engine::Resources::SetContentFolder(BEARWORLD_CONTENT_DIR);
    engine::DataFolder::SetPath("");

    for (const auto& [scene, fight] : fights) {
        // Every fight lasts a second or more: a boss never sampled never fought.
        EXPECT_GE(fight.samples, 2) << scene;
        std::string list;
        for (const std::string& u : fight.unseen) list += "  " + u + "\n";
        EXPECT_TRUE(fight.unseen.empty()) << fight.boss << " unseen in " << fight.unseen.size() << " of "
                                          << fight.samples << " looks:\n"
                                          << list;
    }
}
