// The hub played through the runner with input timelines: the first run
// through the intro and the hub tutorial, the customising stand with a
// rewarded hat, the studio door, the car, a barrier and a jump. Each test
// keeps one data folder across its runs, as a player's phone would.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "Runner.h"
#include "engine/resource/Resources.h"
#include "engine/store/FileSystem.h"
#include "engine/store/TempFolder.h"

using nlohmann::json;

namespace {

struct Played {
    int status = -1;
    json report;
    std::vector<json> events;
    std::string log;

    bool HasEvent(const std::string& name, const std::string& key = {}, const std::string& value = {}) const {
        for (const json& e : events)
            if (e.value("event", "") == name && (key.empty() || e["params"].value(key, "") == value)) return true;
        return false;
    }
    const json& Watched(const std::string& name) const { return report["watch"][name]; }
    float Y(const std::string& name) const { return Watched(name)["position"][1].get<float>(); }
};

// One player's data folder; every run plays on it.
class Phone {
public:
    Played Play(std::vector<std::string> args, const std::string& timeline) {
        std::ofstream(folder_.File("input.txt")) << timeline;
        args.insert(args.begin(), {"bearworld", "--quiet", "--data", folder_.File("data"), "--events",
                                   folder_.File("events.jsonl"), "--log", folder_.File("log.txt"), "--report",
                                   folder_.File("report.json"), "--input", folder_.File("input.txt")});
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        Played r;
        r.status = bearworld::RunMain(static_cast<int>(argv.size()), argv.data());
        // The run's folders outlive it in the engine's globals.
        engine::Resources::SetContentFolder(BEARWORLD_CONTENT_DIR);
        engine::DataFolder::SetPath("");
        r.report = json::parse(std::ifstream(folder_.File("report.json")), nullptr, false);
        std::ifstream events(folder_.File("events.jsonl"));
        for (std::string line; std::getline(events, line);) r.events.push_back(json::parse(line));
        std::stringstream log;
        log << std::ifstream(folder_.File("log.txt")).rdbuf();
        r.log = log.str();
        return r;
    }
    json SaveFile(const std::string& name) const {
        return json::parse(std::ifstream(folder_.File("data/" + name)), nullptr, false);
    }

private:
    TempFolder folder_;
};

// Taps every half second from `from` to `to` (seconds), at a screen point
// that holds no control.
std::string Taps(double from, double to) {
    std::string out;
    for (double t = from; t <= to + 1e-9; t += 0.5) out += std::to_string(t) + " tap 960 700\n";
    return out;
}

// The loader's app-open ad is closed, so that later ads are the ones on screen.
const char* kCloseOpenAd = "1.6 ad close\n";

}  // namespace

TEST(HubRun, AFirstRunGoesThroughTheIntroAndTheTutorialToStateTwoAndTheBearStaysOnGround) {
    Phone phone;
    Played first = phone.Play({"--seconds", "96", "--watch", "Player", "--watch", "tutorial_dodora", "--watch",
                            "Player/bear/body/dodora"},
                           std::string(kCloseOpenAd) +
                               "3.0 click Canvas/LanguageSelect/Viewport/Content/English\n"
                               "3.5 click Canvas/LanguageSelect/Header/Comfirm\n" +
                               Taps(4, 32) +
                               // The hub's tutorial cave from about 32.5 s: a step forward
                               // into the companion's trigger, then its two shots.
                               "35 joystick 0 1 for 0.8\n" + Taps(37, 45));
    ASSERT_EQ(first.status, 0) << first.log;
    EXPECT_TRUE(first.HasEvent("tutorial_begin", "language", "0"));
    EXPECT_TRUE(first.HasEvent("tutorial_complete"));
    EXPECT_TRUE(first.HasEvent("tutorial_step", "step", "GrabDodora"));
    EXPECT_EQ(first.report["scene"], "hub");
    EXPECT_EQ(first.report["settings"]["tutorial"], 2);
    EXPECT_FALSE(first.Watched("tutorial_dodora")["active"]) << "the waiting companion is picked up";
    EXPECT_TRUE(first.Watched("Player/bear/body/dodora")["active"]) << "and rides on the bear";
    // 50 s after the companion scene the bear still stands on the cave's floor.
    EXPECT_NEAR(first.Y("Player"), -8.05, 0.05);

    // Every later start is the hub's normal one.
    Played later = phone.Play({"--seconds", "8", "--watch", "Player", "--watch", "tutorial_dodora"}, "# nothing\n");
    ASSERT_EQ(later.status, 0) << later.log;
    EXPECT_EQ(later.report["scene"], "hub");
    EXPECT_FALSE(later.Watched("tutorial_dodora")["active"]) << "hidden at the normal start";
    EXPECT_NEAR(later.Y("Player"), 0.45, 0.02);
    EXPECT_NEAR(later.Watched("Player")["position"][0].get<float>(), 0, 0.01);
}
