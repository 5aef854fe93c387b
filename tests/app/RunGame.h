#pragma once
// One whole run of the runner on its own data folder, read back through the
// events file the simulated analytics service writes, the log and the
// report (with the watched objects).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "Runner.h"
#include "engine/resource/Resources.h"
#include "engine/store/FileSystem.h"
#include "engine/store/TempFolder.h"

struct RunResult {
    int status = -1;
    // Every line of the events file, events and user properties alike.
    std::vector<nlohmann::json> lines;
    std::string log;
    nlohmann::json report;

    // The events only, in the order the service received them.
    std::vector<nlohmann::json> Events() const {
        std::vector<nlohmann::json> out;
        for (const nlohmann::json& l : lines)
            if (l.contains("event")) out.push_back(l);
        return out;
    }
    // Index in Events() of the first event with this name (and parameter
    // value, when given); -1 when there is none.
    long Find(const std::string& name, const std::string& key = {}, const std::string& value = {}) const {
        std::vector<nlohmann::json> events = Events();
        for (size_t i = 0; i < events.size(); ++i)
            if (events[i]["event"] == name && (key.empty() || events[i]["params"].value(key, "") == value))
                return static_cast<long>(i);
        return -1;
    }
    long Count(const std::string& name) const {
        long n = 0;
        for (const nlohmann::json& e : Events()) n += e["event"] == name;
        return n;
    }
    // A watched object's state at the end of the run ("active", "activeSelf").
    bool Watched(const std::string& path, const char* what = "active") const {
        const nlohmann::json& w = report["watch"][path];
        return !w.is_null() && w.value(what, false);
    }
};

// A tap or a press by path that did not reach its element is an error in
// the log; a run that met one did not play as a player could have.
inline void ExpectEveryTapReached(const std::string& log) {
    std::istringstream lines(log);
    for (std::string line; std::getline(lines, line);)
        if (line.find("[error]") != std::string::npos && line.find("' reaches nothing: ") != std::string::npos)
            ADD_FAILURE() << line;
}

// One run on its own data folder and events file. The timeline is always
// given, so that the runner never falls back to its bundled demo road.
// A launch on a data folder kept from an earlier one when `data` is given.
// `look` is called before each frame with the run's real time.
inline RunResult RunGame(std::vector<std::string> args, const std::string& timeline = "# nothing\n",
                         const std::string& data = {}, const bearworld::FrameHook& look = {}) {
    TempFolder folder;
    std::ofstream(folder.File("input.txt")) << timeline;
    args.insert(args.begin(), {"bearworld", "--quiet", "--data", data.empty() ? folder.File("data") : data, "--events",
                               folder.File("events.jsonl"), "--log", folder.File("log.txt"), "--input",
                               folder.File("input.txt"), "--report", folder.File("report.json")});
    if (data.empty()) args.insert(args.begin() + 1, "--fresh");
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    RunResult r;
    r.status = bearworld::RunMain(static_cast<int>(argv.size()), argv.data(), look);
    // The run's folders outlive it in the engine's globals; later tests in
    // this process get the shipped content and the default data folder back.
    engine::Resources::SetContentFolder(BEARWORLD_CONTENT_DIR);
    engine::DataFolder::SetPath("");
    std::ifstream events(folder.File("events.jsonl"));
    for (std::string line; std::getline(events, line);) r.lines.push_back(nlohmann::json::parse(line));
    std::stringstream log;
    log << std::ifstream(folder.File("log.txt")).rdbuf();
    r.log = log.str();
    ExpectEveryTapReached(r.log);
    std::ifstream report(folder.File("report.json"));
    if (report) r.report = nlohmann::json::parse(report, nullptr, false);
    return r;
}

// The runner on these arguments and a data folder of its own, quiet, `look`
// called before each frame; the run's exit status.
inline int PlayTheRunner(std::vector<std::string> args, const bearworld::FrameHook& look) {
    TempFolder folder;
    args.insert(args.begin(), {"bearworld", "--quiet", "--data", folder.Path()});
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    const int status = bearworld::RunMain(static_cast<int>(argv.size()), argv.data(), look);
    engine::Resources::SetContentFolder(BEARWORLD_CONTENT_DIR);
    engine::DataFolder::SetPath("");
    return status;
}

// The runner's default road (its bundled demo), as PlayTheRunner plays it.
inline int PlayTheDefaultRoad(const bearworld::FrameHook& look) { return PlayTheRunner({}, look); }

// A level's shipped demo timeline (`content/demo/level_N.txt`).
inline std::string LevelDemo(int level) {
    std::stringstream text;
    text << std::ifstream(std::filesystem::path(BEARWORLD_CONTENT_DIR) / "demo" /
                          ("level_" + std::to_string(level) + ".txt"))
                .rdbuf();
    return text.str();
}

inline std::string Names(const std::vector<nlohmann::json>& events) {
    std::string out;
    for (const nlohmann::json& e : events) out += e["event"].get<std::string>() + " ";
    return out;
}

// The runner on these arguments, quiet; its exit status.
inline int RunBearworld(std::vector<std::string> args) {
    args.insert(args.begin(), "bearworld");
    args.push_back("--quiet");
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    return bearworld::RunMain(static_cast<int>(argv.size()), argv.data());
}
