// The runner's default road: the whole game from a first run, read back
// through its events file, its report and the saves it leaves.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "Runner.h"
#include "Scripts/GuardianBoss.h"
#include "Scripts/PlayerController.h"
#include "Scripts/YetiBoss.h"
#include "engine/core/Object.h"
#include "engine/platform/AdNetwork.h"
#include "engine/platform/JavaBridge.h"
#include "engine/render/Camera.h"
#include "engine/resource/Resources.h"
#include "engine/scene/SceneManager.h"
#include "engine/store/FileSystem.h"
#include "engine/store/TempFolder.h"

using nlohmann::json;

namespace {

using engine::Object;

// The guardian and the yeti send no analytics: what a player sees of their
// fights is read from the scene before every frame of the road.
struct Sightings {
    std::vector<std::string> scenes;  // in the order they became active
    // The guardian: woken from its tomb, gone in its burst, its bridge shown.
    bool guardianWoke = false, guardianGone = false, bridgeShown = false;
    float guardianReach = 0, closestToGuardian = 1e9f;  // while it fights
    // The yeti's health as it falls; how far its key rose; the return pad's
    // throw shot.
    std::vector<int> yetiHealth;
    float keyFrom = 0, keyRose = 0;
    bool padShot = false;
    std::map<std::string, int> keyCarried;  // the id of the key the bear holds at the end of each level
    // The most full-screen ads (the network's and the native plugin's) on
    // screen in one frame, and the first scene where two were.
    int mostFullScreenAds = 0;
    std::string stackedIn;

    void Watch() {
        const int fullScreen = engine::AdNetworkSim::OnScreenCount() + engine::NativeAdPluginSim::OnScreenCount();
        if (fullScreen > 1 && stackedIn.empty()) stackedIn = engine::SceneManager::ActiveScene().name;
        mostFullScreenAds = std::max(mostFullScreenAds, fullScreen);
        engine::SceneInfo active = engine::SceneManager::ActiveScene();
        if (active.handle != scene_) {
            scene_ = active.handle;
            scenes.push_back(active.name);
            bear_ = Object::Find("Player");
            // What is hidden until the fight's end is found through its arena.
            Object* arena = Object::Find("GuardianArena");
            guardian_ = arena ? arena->FindChild("Guardian") : nullptr;
            guardianModel_ = arena ? arena->FindChild("Guardian/Model/Boss") : nullptr;
            bridge_ = arena ? arena->FindChild("Bridge") : nullptr;
            arena = Object::Find("YetiArena");
            yeti_ = arena ? arena->FindChild("Yeti") : nullptr;
            yetiKey_ = arena ? arena->FindChild("Key") : nullptr;
            padCamera_ = arena ? arena->FindChild("Return Pad/Pad Camera") : nullptr;
            if (Object* key = yetiKey_.Get()) keyFrom = key->GetTransform().Position().y;
        }
        Object* bear = bear_.Get();
        auto* player = bear ? bear->GetComponent<PlayerController>() : nullptr;
        if (player && player->gotKey) keyCarried[active.name] = player->IDKey;
        if (Object* g = guardian_.Get()) {
            auto* boss = g->GetComponent<GuardianBoss>();
            const bool shown = guardianModel_ && guardianModel_->ActiveSelf();
            guardianWoke = guardianWoke || shown;
            guardianGone = guardianGone || (guardianWoke && !shown && boss->Health() <= 0);
            bridgeShown = bridgeShown || (bridge_ && bridge_->ActiveSelf());
            guardianReach = boss->meleeRange;
            if (boss->activated && bear)
                closestToGuardian = std::min(closestToGuardian, engine::Vector3::Distance(bear->GetTransform().Position(),
                                                                                          g->GetTransform().Position()));
        }
        if (Object* y = yeti_.Get()) {
            const int hp = y->GetComponent<YetiBoss>()->hp;
            if (yetiHealth.empty() || yetiHealth.back() != hp) yetiHealth.push_back(hp);
        }
        if (Object* key = yetiKey_.Get()) keyRose = std::max(keyRose, key->GetTransform().Position().y - keyFrom);
        if (Object* cam = padCamera_.Get())
            if (auto* c = cam->GetComponent<engine::Camera>(); c && cam->ActiveInHierarchy() && c->Enabled())
                padShot = true;
    }

private:
    engine::SceneHandle scene_ = 0;
    engine::ObjectRef bear_, guardian_, guardianModel_, bridge_, yeti_, yetiKey_, padCamera_;
};

struct Road {
    Sightings seen;
    int status = -1;
    std::string eventsText;
    std::vector<json> events;  // events only, in the order sent
    json report;
    json wardrobe;
    std::string log;
    std::string account;  // what the console showed as the run went

    long Find(const std::string& name, const std::string& key = {}, const std::string& value = {},
              long from = 0) const {
        for (size_t i = static_cast<size_t>(from); i < events.size(); ++i)
            if (events[i]["event"] == name && (key.empty() || events[i]["params"].value(key, "") == value))
                return static_cast<long>(i);
        return -1;
    }
};

// The runner with no timeline and no scene, on a data folder of its own.
Road PlayDefaultRoad(bool quiet = true) {
    TempFolder folder;
    std::vector<std::string> args = {"bearworld", "--data", folder.Path(), "--log", folder.File("road.log")};
    if (quiet) args.push_back("--quiet");
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    Road r;
    if (!quiet) {
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
    }
    r.status = bearworld::RunMain(static_cast<int>(argv.size()), argv.data(), [&r](double) { r.seen.Watch(); });
    if (!quiet) r.account = testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();
    engine::Resources::SetContentFolder(BEARWORLD_CONTENT_DIR);
    engine::DataFolder::SetPath("");
    std::stringstream text;
    text << std::ifstream(folder.File("whole-game-events.jsonl")).rdbuf();
    r.eventsText = text.str();
    std::istringstream lines(r.eventsText);
    for (std::string line; std::getline(lines, line);) {
        json j = json::parse(line);
        if (j.contains("event")) r.events.push_back(j);
    }
    r.report = json::parse(std::ifstream(folder.File("whole-game-report.json")), nullptr, false);
    r.wardrobe = json::parse(std::ifstream(folder.File("playercosmeticData.json")), nullptr, false);
    std::stringstream log;
    log << std::ifstream(folder.File("road.log")).rdbuf();
    r.log = log.str();
    return r;
}

std::string Names(const std::vector<json>& events) {
    std::string out;
    for (const json& e : events) out += e["event"].get<std::string>() + " ";
    return out;
}

}  // namespace

TEST(WholeGame, TheDefaultRoadPlaysEveryPartOfTheGameAndRepeatsItselfExactly) {
    Road road = PlayDefaultRoad(/*quiet=*/false);
    ASSERT_EQ(road.status, 0);
    SCOPED_TRACE(Names(road.events));
    // Nothing on the road looks for an object the content lacks.
    EXPECT_EQ(road.log.find("[error]"), std::string::npos) << road.log;
    EXPECT_EQ(road.log.find("out of range"), std::string::npos) << "the bear's dive bubbles";
    // Nor warns of anything but the ad policy's own refusals: every tap finds
    // its button and every scene what its components look up.
    std::istringstream lines(road.log);
    for (std::string line; std::getline(lines, line);)
        if (line.find("[warning]") != std::string::npos) {
            EXPECT_NE(line.find("[AdManager]"), std::string::npos) << line;
        }

    // The first run: the intro's four scenes, the hub's tutorial to its end.
    EXPECT_GE(road.Find("tutorial_begin", "language", "4"), 0) << "German, picked in the intro";
    long previous = road.Find("tutorial_begin");
    for (const char* scene : {"1", "2", "3", "4"}) {
        long at = road.Find("intro_scene", "scene", scene);
        EXPECT_GT(at, previous) << "intro scene " << scene;
        previous = at;
    }
    EXPECT_GT(road.Find("tutorial_complete"), previous);
    EXPECT_GE(road.Find("tutorial_step", "step", "GrabDodora"), 0);

    // The studio, the four levels and a bear freed in each.
    EXPECT_GE(road.Find("select_content", "content_type", "Studio"), 0);
    previous = road.Find("select_content", "content_type", "Studio");
    for (const char* n : {"1", "2", "3", "4"}) {
        long started = road.Find(std::string("start_level_level_") + n);
        EXPECT_GT(started, previous) << "level " << n;
        EXPECT_GT(road.Find("bear_freed", "level", n), started) << "level " << n;
        previous = started;
    }

    // The guardian in level 2: woken from its tomb, beaten by the block
    // (gone in its burst, its bridge shown), key 7 taken from its plinth;
    // the bear never came within the guardian's strike.
    const Sightings& seen = road.seen;
    EXPECT_TRUE(seen.guardianWoke);
    EXPECT_TRUE(seen.guardianGone);
    EXPECT_TRUE(seen.bridgeShown);
    EXPECT_GT(seen.guardianReach, 0);
    EXPECT_GT(seen.closestToGuardian, seen.guardianReach);
    EXPECT_EQ(seen.keyCarried.count("level_2") ? seen.keyCarried.at("level_2") : -1, 7);

    // The yeti in level 3: three hits bring its health to 0, its key rises
    // out of the floor and is taken, and its return pad throws the bear
    // back to the hub.
    EXPECT_EQ(seen.yetiHealth, (std::vector<int>{3, 2, 1, 0}));
    EXPECT_GT(seen.keyRose, 3.0f);
    EXPECT_EQ(seen.keyCarried.count("level_3") ? seen.keyCarried.at("level_3") : -1, 7);
    EXPECT_TRUE(seen.padShot);
    auto level3 = std::find(seen.scenes.begin(), seen.scenes.end(), "level_3");
    ASSERT_NE(level3, seen.scenes.end());
    ASSERT_NE(level3 + 1, seen.scenes.end());
    EXPECT_EQ(level3[1], "hub");

    // The turtle beaten in level 4, after its bears.
    EXPECT_GT(road.Find("turtle_boss_defeated"), road.Find("bear_freed", "level", "4"));

    // The ads on the way, a game over and its revive, the rating.
    long over = road.Find("player_game_over");
    ASSERT_GE(over, 0);
    EXPECT_GT(road.Find("player_revive"), over);
    // The revive's rewarded request is served by the native interstitial,
    // ready again once the player closed the game over's one; so is the
    // pause's interstitial before the way back to the hub.
    long revive = road.Find("player_revive");
    EXPECT_GT(revive, over);
    long reviveAd = road.Find("ad_native_inter_show", {}, {}, over);
    ASSERT_GE(reviveAd, 0);
    EXPECT_EQ(road.events[reviveAd]["t"], road.events[revive]["t"]);
    long pauseAd = road.Find("ad_native_inter_show", {}, {}, revive);
    EXPECT_GT(pauseAd, revive);
    EXPECT_LT(pauseAd, road.Find("select_content", "content_type", "hub", revive));
    EXPECT_GE(road.Find("panel_load_ads"), 0);
    // Never two full-screen ads at once.
    EXPECT_EQ(seen.mostFullScreenAds, 1) << "two on screen in " << seen.stackedIn;
    EXPECT_GE(road.Find("rate_game", "rate", "5"), 0);

    std::set<std::string> hit;
    for (const json& e : road.events)
        if (e["event"] == "object_hit") hit.insert(e["params"].value("object_name", ""));
    EXPECT_GE(hit.size(), 4u);

    // Where it ends and what it keeps.
    EXPECT_EQ(road.report["scene"], "hub");
    const json& settings = road.report["settings"];
    EXPECT_EQ(settings["tutorial"], 2);
    // Levels 1, 3 and 4 all eight each by their routes, two in level 2.
    EXPECT_EQ(settings["bear"], 26);
    for (const char* level : {"1", "3", "4"})
        EXPECT_EQ(settings.value(std::string("Bear_lv") + level, 0), 8) << level;
    EXPECT_EQ(settings["lang"], "germany");
    EXPECT_EQ(settings["Rate_Us"], 1);
    EXPECT_EQ(road.wardrobe["headCosmeticName"], "crown") << "the hat unlocked by the rewarded ad is worn";

    // Every scene visited has its frames and CPU time in the report.
    std::set<std::string> visited;
    long frames = 0;
    for (const json& s : road.report["scenes"]) {
        visited.insert(s["scene"].get<std::string>());
        EXPECT_GT(s["frames"].get<long>(), 0) << s.dump();
        EXPECT_GE(s["cpuMsPerFrame"].get<double>(), 0) << s.dump();
        frames += s["frames"].get<long>();
    }
    EXPECT_EQ(visited, (std::set<std::string>{"loading", "intro", "hub", "Studio", "level_1", "level_2", "level_3",
                                              "level_4"}));
    EXPECT_EQ(frames, road.report["frames"].get<long>());

    // The console tells the road as it goes: each of these in this order, then
    // where the events and the report went.
    size_t at = 0;
    for (const char* line : {"Scene changed: intro", "Tutorial complete", "Scene changed: Studio", "Ad closed:",
                             "Rated 5 stars", "Bear freed:", "Game over", "Revived", "Boss beaten: guardian",
                             "Ad shown: native interstitial", "Boss beaten: yeti", "Boss beaten: turtle",
                             "events written to"}) {
        size_t found = road.account.find(line, at);
        EXPECT_NE(found, std::string::npos) << "the account lacks, after its earlier lines: " << line;
        if (found != std::string::npos) at = found;
    }

    // A second first run sends the same events on the same frames.
    Road again = PlayDefaultRoad();
    ASSERT_EQ(again.status, 0);
    EXPECT_EQ(again.eventsText, road.eventsText);
}
