#pragma once
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace bearworld {

struct RunnerOptions {
    std::string scene;       // name or build index; empty: build index 0
    std::optional<long> frames;
    std::optional<double> seconds;
    float frameTime = 1.0f / 60.0f;
    std::string inputFile;
    std::string dataDir;
    bool fresh = false;
    std::vector<std::pair<std::string, std::string>> settings;
    unsigned long long seed = 1;
    std::string logFile;
    std::string eventsFile;
    std::string reportFile;
    std::vector<std::string> watch;
    std::string ads = "fill";        // fill | nofill | never
    std::string consent = "allowed"; // allowed | required-accept | required-decline
    std::string network = "online";  // online | offline
    std::vector<std::pair<std::string, std::string>> remote;
    bool quiet = false;
    bool help = false;
    std::string contentDir;
};

// False with a one-line `error` naming what was wrong.
bool ParseOptions(const std::vector<std::string>& args, RunnerOptions& out, std::string& error);
const char* UsageText();

}  // namespace bearworld
