// The short road (--demo main-road) from the first scene, twice on one data
// folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "Runner.h"

namespace fs = std::filesystem;

namespace {
int RunRoad(const fs::path& data) {
    // The strings own the bytes that argv points into, so the list is complete before any pointer
    // is taken and lives until RunMain returns.
    std::vector<std::string> args = {"bearworld", "--demo", "main-road", "--data", data.string(), "--quiet"};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    return bearworld::RunMain(static_cast<int>(argv.size()), argv.data());
}

// Reads one JSON value per line; a file that cannot be opened gives an empty list, while a
// malformed line makes parse throw.
std::vector<nlohmann::json> Events(const fs::path& file) {
    std::vector<nlohmann::json> out;
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line)) out.push_back(nlohmann::json::parse(line));
    return out;
}

int Count(const std::vector<nlohmann::json>& events, const std::string& name) {
    int n = 0;
    // The comparison adds 1 or 0; the default lets an object without an "event" key be read
    // without throwing.
    for (auto& e : events) n += e.value("event", "") == name;
    return n;
}
}  // namespace

TEST(MainRoad, FreesTheFirstBearAndAReplayRaisesNoCount) {
    fs::path data = fs::temp_directory_path() / ("bw-main-road-" + std::to_string(::getpid()));
    // A failed ASSERT returns before the removal at the end, so a folder left under a reused
    // process id is cleared here.
    fs::remove_all(data);
    ASSERT_EQ(RunRoad(data), 0);
    auto events = Events(data / "main-road-events.jsonl");
    EXPECT_EQ(Count(events, "start_level_level_1"), 1);
    ASSERT_EQ(Count(events, "bear_freed"), 1);
    for (auto& e : events) {
        if (e["event"] == "bear_freed") {
            EXPECT_EQ(e["params"]["level"], "1");
        }
    }
    auto report = nlohmann::json::parse(std::ifstream(data / "main-road-report.json"));
    EXPECT_EQ(report["scene"], "hub");
    EXPECT_EQ(report["settings"]["Bear_lv1"], 1);
    EXPECT_EQ(report["settings"]["bear"], 1);

    // The folder is kept between the runs, so the second one starts on the first one's data; a
    // bear counted again would show as 2 below.
    ASSERT_EQ(RunRoad(data), 0);
    events = Events(data / "main-road-events.jsonl");
    EXPECT_EQ(Count(events, "bear_freed"), 1);
    report = nlohmann::json::parse(std::ifstream(data / "main-road-report.json"));
    EXPECT_EQ(report["settings"]["Bear_lv1"], 1);
    EXPECT_EQ(report["settings"]["bear"], 1);
    fs::remove_all(data);
}
