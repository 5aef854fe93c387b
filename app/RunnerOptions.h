#pragma once
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/platform/Platform.h"

namespace bearworld {

struct RunnerOptions {
    std::string scene;       // name or build index; empty: build index 0
    std::optional<long> frames;
    std::optional<double> seconds;
    float frameTime = 1.0f / 60.0f;
    std::string inputFile;
    std::string demo;        // a bundled timeline: content/demo/NAME.txt
    std::string dataDir;
    bool fresh = false;
    std::vector<std::pair<std::string, std::string>> settings;
    unsigned long long seed = 1;
    std::string logFile;
    std::string eventsFile;
    std::string reportFile;
    std::vector<std::string> watch;
    std::string traceFile;   // the watched objects' poses every traceEvery frames
    long traceEvery = 1;
    std::string ads = "fill";        // fill | nofill | never | late | failshow
    std::string consent = "allowed"; // allowed | required-accept | required-decline
    std::string network = "online";  // online | offline
    std::vector<std::pair<std::string, std::string>> remote;
    // The local date of the run; the platform's fixed default when not given.
    std::optional<engine::DateTime> date;
    // Played live in a window of this size (pixels), not headless.
    bool window = false;
    int windowWidth = 1280, windowHeight = 720;
    bool quiet = false;
    bool help = false;
    std::string contentDir;
    // Drawing: the screen size, the last frame as a PNG, a picture at each
    // line of the run's account.
    int screenWidth = 1920;
    int screenHeight = 1080;
    std::string screenshot;
    // The --screenshot picture from straight above, the whole ground in view.
    bool overview = false;
    std::string shotsDir;
};

// Limits of the option values.
inline constexpr double kMinFrameTime = 1e-4;
inline constexpr double kMaxFrameTime = 1;
inline constexpr double kMaxSeconds = 86400;  // a day
inline constexpr long kMaxFrames = 100'000'000;
inline constexpr int kMaxScreenSide = 8192;
inline constexpr unsigned kMinWindowSide = 64;
inline constexpr unsigned kMaxWindowSide = 16384;

// False with `error` when a run this long at this frame time would play
// more frames than --frames may ask for; `what` names the length.
bool WithinFrameCap(const std::string& what, double seconds, float frameTime, std::string& error);

// False with a one-line `error` naming what was wrong.
bool ParseOptions(const std::vector<std::string>& args, RunnerOptions& out, std::string& error);
// Every option with a one-line meaning.
std::string UsageText();
// The options a bundled timeline asks for in its `#!` lines at the top
// (--scene, --set, --fresh only), merged under the command line's: the
// scene when none was given, the settings before the command line's, and
// --fresh only on the default data folder. False with a one-line `error`.
bool ApplyDemoHeader(const std::string& timelineText, const std::string& demo, RunnerOptions& o, std::string& error);

}  // namespace bearworld
