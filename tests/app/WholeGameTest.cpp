// The runner's default road: the whole game from a first run, read back
// through its events file, its report and the saves it leaves.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "Runner.h"
#include "engine/resource/Resources.h"
#include "engine/store/FileSystem.h"
#include "engine/store/TempFolder.h"

using nlohmann::json;

namespace {

struct Road {
    int status = -1;
    std::string eventsText;
    std::vector<json> events;  // events only, in the order sent
    json report;
    json wardrobe;
    std::string log;

    long Find(const std::string& name, const std::string& key = {}, const std::string& value = {},
              long from = 0) const {
        for (size_t i = static_cast<size_t>(from); i < events.size(); ++i)
            if (events[i]["event"] == name && (key.empty() || events[i]["params"].value(key, "") == value))
                return static_cast<long>(i);
        return -1;
    }
};

// The runner with no timeline and no scene, on a data folder of its own.
Road PlayDefaultRoad() {
    TempFolder folder;
    std::vector<std::string> args = {"bearworld", "--quiet", "--data", folder.Path(), "--log", folder.File("road.log")};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    Road r;
    r.status = bearworld::RunMain(static_cast<int>(argv.size()), argv.data());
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
    Road road = PlayDefaultRoad();
    ASSERT_EQ(road.status, 0);
    SCOPED_TRACE(Names(road.events));
    // Nothing on the road looks for an object the content lacks.
    EXPECT_EQ(road.log.find("[error]"), std::string::npos) << road.log;
    EXPECT_EQ(road.log.find("out of range"), std::string::npos) << "the bear's dive bubbles";
    // Nor warns of anything but the ad policy's own refusals: every tap finds
    // its button and every scene what its components look up.
    std::istringstream lines(road.log);
    for (std::string line; std::getline(lines, line);)
        if (line.find("[warning]") != std::string::npos)
            EXPECT_NE(line.find("[AdManager]"), std::string::npos) << line;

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

    // The turtle beaten in level 4, after its bears.
    EXPECT_GT(road.Find("turtle_boss_defeated"), road.Find("bear_freed", "level", "4"));

    // The ads on the way, a game over and its revive, the rating.
    long over = road.Find("player_game_over");
    ASSERT_GE(over, 0);
    EXPECT_GT(road.Find("player_revive"), over);
    EXPECT_GT(road.Find("ad_show", "position", "revive"), over);
    EXPECT_GE(road.Find("panel_load_ads"), 0);
    EXPECT_GE(road.Find("ad_show", "position", "pause"), 0);
    EXPECT_GE(road.Find("rate_game", "rate", "5"), 0);

    std::set<std::string> hit;
    for (const json& e : road.events)
        if (e["event"] == "object_hit") hit.insert(e["params"].value("object_name", ""));
    EXPECT_GE(hit.size(), 4u);

    // Where it ends and what it keeps.
    EXPECT_EQ(road.report["scene"], "hub");
    const json& settings = road.report["settings"];
    EXPECT_EQ(settings["tutorial"], 2);
    EXPECT_EQ(settings["bear"], 8);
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

    // A second first run sends the same events on the same frames.
    Road again = PlayDefaultRoad();
    ASSERT_EQ(again.status, 0);
    EXPECT_EQ(again.eventsText, road.eventsText);
}
