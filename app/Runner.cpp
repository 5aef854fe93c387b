#include "Runner.h"

#include <algorithm>
#include <cmath>
#include <ctime>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <unistd.h>

#include "DataFolderGuard.h"
#include "InputTimeline.h"
#include "RunnerOptions.h"
#include "Overview.h"
#include "Trace.h"
#include "WindowRun.h"
#include "engine/core/Engine.h"
#include "engine/core/Object.h"
#include "engine/log/Log.h"
#include "engine/platform/AdNetwork.h"
#include "engine/platform/AnalyticsService.h"
#include "engine/platform/RemoteConfigService.h"
#include "engine/platform/Consent.h"
#include "engine/platform/Platform.h"
#include "engine/render/FrameRenderer.h"
#include "engine/resource/Json.h"
#include "engine/render/Material.h"
#include "engine/ui/Graphics.h"
#include "engine/math/TextUtil.h"
#include "engine/scene/SceneManager.h"
#include "engine/store/FileSystem.h"
#include "engine/store/SettingsStore.h"
#include "engine/time/Time.h"
#include "engine/ui/RectTransform.h"

#ifndef BEARWORLD_CONTENT_DIR
#define BEARWORLD_CONTENT_DIR "content"
#endif

namespace bearworld {

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

int Fail(const std::string& message) {
    std::fprintf(stderr, "bearworld: %s\n", message.c_str());
    return 2;
}

std::string ContentDir(const RunnerOptions& o) {
    if (!o.contentDir.empty()) return o.contentDir;
    if (const char* env = std::getenv("BEARWORLD_CONTENT")) return env;
    return BEARWORLD_CONTENT_DIR;
}

// Reads a content file that must hold a JSON object; false with a one-line
// error. Read and parsed as the engine reads it (a regular file of a sane
// size, nesting within its limit), so what passes here also loads there.
bool ReadJsonObject(const std::string& path, json& out, std::string& error) {
    std::error_code ec;
    fs::file_status st = fs::status(path, ec);
    if (ec || !fs::exists(st)) {
        error = "cannot read " + path;
        return false;
    }
    if (!fs::is_regular_file(st)) {
        error = path + " is not a regular file";
        return false;
    }
    std::string text;
    if (!engine::Files::ReadText(path, text)) {
        error = "cannot read " + path + " (a regular file of at most 64 MB)";
        return false;
    }
    std::optional<json> parsed = engine::Json::Parse(text, path);
    if (!parsed || !parsed->is_object()) {
        error = path + " is not a JSON object (nested at most " + std::to_string(engine::Json::kMaxDepth) +
                " levels deep)";
        return false;
    }
    out = std::move(*parsed);
    return true;
}

bool ReadBuildList(const std::string& content, std::vector<std::string>& out, std::string& error) {
    json j;
    if (!ReadJsonObject(content + "/build.json", j, error)) return false;
    if (!j.contains("scenes") || !j["scenes"].is_array()) {
        error = content + "/build.json: expected {\"scenes\": [names...]}";
        return false;
    }
    for (auto& s : j["scenes"]) {
        if (!s.is_string()) {
            error = content + "/build.json: scene names must be texts";
            return false;
        }
        out.push_back(s.get<std::string>());
        // Its first place is its build index; a later one is never reached.
        if (std::find(out.begin(), out.end() - 1, out.back()) != out.end() - 1)
            engine::Log::WriteHeld(engine::LogLevel::Warning,
                                   content + "/build.json: '" + engine::TextUtil::Escaped(out.back()) +
                                       "' is listed again at " + std::to_string(out.size() - 1) +
                                       "; its first place is its build index");
    }
    if (out.empty()) {
        error = content + "/build.json: the build list is empty";
        return false;
    }
    return true;
}

// The first scene by name or build index; false with a one-line error when
// it is unknown or its file does not read as a scene.
bool ResolveFirstScene(const std::string& content, const std::vector<std::string>& buildList,
                       const std::string& asked, std::string& out, std::string& error) {
    out = buildList.front();
    if (!asked.empty()) {
        char* end = nullptr;
        long index = std::strtol(asked.c_str(), &end, 10);
        if (end && *end == '\0') {
            if (index < 0 || index >= static_cast<long>(buildList.size())) {
                error = "--scene " + asked + ": no scene at that build index";
                return false;
            }
            out = buildList[static_cast<size_t>(index)];
        } else {
            out = asked;
        }
    }
    std::error_code ec;
    std::string file = content + "/scenes/" + out + ".json";
    if (out.empty() || out.find_first_of(std::string("/\\\0", 3)) != std::string::npos ||
        out.find("..") != std::string::npos || !fs::exists(file, ec)) {
        error = "--scene " + engine::TextUtil::Escaped(asked.empty() ? out : asked) + ": unknown scene";
        return false;
    }
    json scene;
    if (!ReadJsonObject(file, scene, error)) {
        error = "scene '" + out + "': " + error;
        return false;
    }
    return true;
}

// The game's own files go; anything else in the folder stays, and is named.
void FreshFolder(const std::string& folder, const std::vector<std::string>& keep, bool quiet) {
    std::vector<std::string> others = RemoveGameFiles(folder, keep);
    if (others.empty() || quiet) return;
    std::string names;
    for (const std::string& n : others) names += (names.empty() ? "" : ", ") + engine::TextUtil::Escaped(n);
    std::fprintf(stderr, "bearworld: --fresh: kept what is not the game's in %s: %s\n", folder.c_str(), names.c_str());
}

// Each value typed as the store reads it; ParseOptions refused what the store
// would refuse.
void ApplySetting(const std::string& key, const std::string& value) {
    engine::SettingsEntry entry;
    std::string problem;
    if (engine::SettingsStore::ParseEntry(key, value, entry, problem)) engine::Settings::Set(entry);
}

// A warning or an error on the console, each text once: a failing save
// repeats itself every frame.
class ProblemLines {
public:
    void Print(const engine::LogLine& line) {
        if (line.level == engine::LogLevel::Info || !seen_.insert(line.text).second) return;
        std::fprintf(stderr, "[%s] %s\n", engine::ToString(line.level), engine::TextUtil::Escaped(line.text).c_str());
    }

private:
    std::set<std::string> seen_;
};

bool IsAccountLine(const std::string& text) {
    static const char* kPrefixes[] = {"Scene changed:", "Hub:", "Launch pad", "Return pad", "Level ",
                                      "Coin door", "Bear freed:", "Results:", "Ad closed:",
                                      "Language:", "Boss beaten:"};
    for (const char* p : kPrefixes)
        if (text.rfind(p, 0) == 0) return true;
    return false;
}

// How long the default end of a run waits for a scene an input asks for.
constexpr double kMaxSceneWait = 300;
// "--ads late": long enough for a second request (a second return to the
// app, say) to go out while the first is still unanswered.
constexpr double kLateAdAnswerSeconds = 3;

double RealNow() { return engine::Engine::Exists() ? engine::Engine::Get().GetClock().realTime : 0.0; }

// Printed as the run goes, not when it ends. Text from content or the data
// folder may hold control characters: escaped, never sent to the terminal.
void Account(const std::string& text) {
    std::printf("%7.2f s  %s\n", RealNow(), engine::TextUtil::Escaped(text).c_str());
    std::fflush(stdout);
}

// The account's line for an analytics event the run sent, if it is one
// the account tells; empty otherwise.
std::string AccountEvent(const std::string& line) {
    json j = json::parse(line, nullptr, false);
    if (j.is_discarded() || !j.contains("event") || !j["event"].is_string()) return {};
    const std::string name = j["event"];
    const json params = j.value("params", json::object());
    auto p = [&](const char* key) { return params.contains(key) && params[key].is_string() ? params[key].get<std::string>() : ""; };
    std::string text;
    if (name == "tutorial_begin") text = "Tutorial begins, language " + p("language");
    else if (name == "tutorial_complete") text = "Tutorial complete";
    else if (name == "ad_show") text = "Ad shown: " + p("ad_type") + (p("position").empty() ? "" : " at " + p("position"));
    else if (name == "ad_native_inter_show") text = "Ad shown: native interstitial";
    else if (name == "panel_load_ads") text = "Ad break at " + p("position");
    else if (name.rfind("start_level_", 0) == 0) text = "Level started: " + name.substr(12);
    else if (name == "player_game_over") text = "Game over";
    else if (name == "player_revive") text = "Revived";
    else if (name == "rate_game") text = "Rated " + p("rate") + " stars";
    return engine::TextUtil::EscapeInvalidUtf8(text);
}

double CpuSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

// Frames played and CPU time spent per scene, in the order first visited.
// Reading the CPU clock is a system call, dearer than some frames, so it is
// read only where the scene changes, around a tool's own work and at the end:
// a scene's CPU is what the run spent from its frame to the next scene's.
class SceneFrames {
public:
    // Before each frame, with the scene it plays.
    void Frame(const std::string& scene) {
        if (current_ >= scenes_.size() || scenes_[current_].scene != scene) {
            Charge();
            auto it = std::find_if(scenes_.begin(), scenes_.end(), [&](const Entry& e) { return e.scene == scene; });
            current_ = static_cast<size_t>(it - scenes_.begin());
            if (it == scenes_.end()) scenes_.push_back(Entry{scene, 0, 0});
        }
        ++scenes_[current_].frames;
    }
    // Books the CPU spent since the last look to the scene playing.
    void Charge() {
        const double now = CpuSeconds();
        if (current_ < scenes_.size()) scenes_[current_].cpu += now - mark_;
        mark_ = now;
    }
    // What was spent since the last look was no frame's (a tool's hook).
    void Skip() { mark_ = CpuSeconds(); }
    double TotalCpu() const {
        double total = 0;
        for (const Entry& e : scenes_) total += e.cpu;
        return total;
    }
    json Report() const {
        json out = json::array();
        for (const Entry& e : scenes_)
            out.push_back({{"scene", Escaped(e.scene)},
                           {"frames", e.frames},
                           {"cpuSeconds", e.cpu},
                           {"cpuMsPerFrame", e.frames ? e.cpu * 1000 / static_cast<double>(e.frames) : 0.0}});
        return out;
    }
    void Print() const {
        for (const Entry& e : scenes_)
            std::fprintf(stderr, "bearworld: %-10s %7ld frames, %.3f ms CPU a frame\n", Escaped(e.scene).c_str(),
                         e.frames, e.frames ? e.cpu * 1000 / static_cast<double>(e.frames) : 0.0);
        std::fprintf(stderr, "bearworld: %.2f s CPU in all\n", TotalCpu());
    }

private:
    struct Entry {
        std::string scene;
        long frames;
        double cpu;
    };
    static std::string Escaped(const std::string& t) { return engine::TextUtil::EscapeInvalidUtf8(t); }
    std::vector<Entry> scenes_;
    size_t current_ = SIZE_MAX;
    double mark_ = 0;
};

json WatchReport(const std::vector<std::string>& watch, engine::FrameRenderer* drawn) {
    return WatchedPoses(watch, [drawn](const engine::Object& o, json& pose) {
        pose["activeSelf"] = o.ActiveSelf();
        // What it shows, where it shows a model.
        if (auto* holder = o.GetComponent<engine::MeshHolder>()) pose["mesh"] = holder->mesh;
        if (auto* rect = o.GetComponent<engine::RectTransform>()) {
            engine::Rect r = rect->ScreenRect();
            pose["screenRect"] = json::array({r.XMin(), r.YMin(), r.XMax(), r.YMax()});
        }
        if (auto* renderer = o.GetComponent<engine::Renderer>()) {
            std::shared_ptr<engine::Material> m = renderer->ActiveMaterial();
            pose["material"] = m ? m->name : "";
        }
        if (auto* text = o.GetComponent<engine::Text>()) pose["text"] = text->text;
        if (auto* text = o.GetComponent<engine::TextMesh>()) pose["text"] = text->text;
        // What a player sees of it in the last drawn frame.
        if (drawn) pose["pixels"] = drawn->PixelsOf(&o);
    });
}

// Settings as the report shows them; text that is not valid UTF-8 (a
// hand-edited store) is escaped, never thrown over.
json SettingsReport() {
    json settings = json::object();
    for (const auto& entry : engine::Settings::All()) {
        std::string key = engine::TextUtil::EscapeInvalidUtf8(entry.key);
        if (entry.type == engine::SettingType::Int)
            settings[key] = std::get<int32_t>(entry.value);
        else if (entry.type == engine::SettingType::Float)
            settings[key] = std::get<float>(entry.value);
        else
            settings[key] = engine::TextUtil::EscapeInvalidUtf8(std::get<std::string>(entry.value));
    }
    return settings;
}

// For the console and one-line errors: control characters escaped too.
std::string Escaped(const std::string& text) { return engine::TextUtil::Escaped(text); }

// A picture can be written there: its folder exists and takes files, and it
// is not itself a folder. Checked before anything is touched.
bool CanWritePicture(const std::string& path, std::string& error) {
    std::error_code ec;
    fs::path p(path);
    fs::path folder = p.has_parent_path() ? p.parent_path() : fs::path(".");
    if (path.empty() || fs::is_directory(p, ec) || !fs::is_directory(folder, ec) ||
        access(folder.c_str(), W_OK) != 0 || (fs::exists(p, ec) && access(p.c_str(), W_OK) != 0)) {
        error = "cannot write the picture '" + Escaped(path) + "'";
        return false;
    }
    return true;
}

// A picture's file name for a line of the run's account: the time, then the
// line's words.
std::string ShotName(double seconds, const std::string& line, int index) {
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, "%08.2f-%03d-", seconds, index);
    std::string name = stamp;
    for (unsigned char c : line) {
        if (name.size() >= 96) break;
        if (std::isalnum(c)) name += static_cast<char>(c);
        else if (name.back() != '-') name += '-';
    }
    while (name.back() == '-') name.pop_back();
    return name + ".png";
}

// The run's drawing: made when the run asks for a picture, fed after the
// frames that need one.
struct Drawing {
    std::unique_ptr<engine::FrameRenderer> renderer;
    int width = 0, height = 0;
    std::string shotsDir;
    std::vector<std::string> shotLines;
    int shots = 0;
    bool drewAny = false;

    void Draw() {
        renderer->DrawFrame(width, height);
        drewAny = true;
    }
    void Write(const std::string& path) {
        std::string error;
        if (!renderer->WritePng(path, error)) engine::Log::Error("Picture not written: " + error);
    }
    // After a frame: the pictures its inputs asked for and one for each line
    // of the account it printed.
    void AfterFrame(std::vector<std::string>& asked, double now) {
        if (!renderer || (asked.empty() && shotLines.empty())) return;
        Draw();
        for (const std::string& path : asked) Write(path);
        asked.clear();
        for (const std::string& line : shotLines) Write(shotsDir + "/" + ShotName(now, line, ++shots));
        shotLines.clear();
    }
};

int Run(int argc, char** argv, const FrameHook& beforeFrame) {
    std::vector<std::string> args(argv + 1, argv + argc);
    RunnerOptions o;
    std::string error;
    if (!ParseOptions(args, o, error)) return Fail(error);
    if (o.help) {
        std::fputs(UsageText().c_str(), stdout);
        return 0;
    }

    std::string content = ContentDir(o);
    // With neither an input file, a scene nor a demo, the runner plays the
    // whole game as a first run: the bundled timeline from the first scene.
    // In a window a person plays instead.
    if (o.inputFile.empty() && o.scene.empty() && o.demo.empty() && !o.window) o.demo = "whole-game";
    const bool demoRun = !o.demo.empty();
    if (demoRun) {
        o.inputFile = content + "/demo/" + o.demo + ".txt";
        std::error_code ec;
        if (!fs::is_regular_file(o.inputFile, ec)) return Fail("--demo " + o.demo + ": no such bundled timeline");
    }
    // Everything is checked before the data folder is touched: --fresh and
    // --set take effect only once the run will start.
    InputTimeline timeline;
    if (!o.inputFile.empty() && !timeline.Load(o.inputFile, error)) return Fail(error);
    const bool freshAsked = o.fresh;
    if (demoRun && !ApplyDemoHeader(timeline.Text(), o.demo, o, error)) return Fail(error);
    std::vector<std::string> buildList;
    if (!ReadBuildList(content, buildList, error)) return Fail(error);
    std::string firstScene;
    if (!ResolveFirstScene(content, buildList, o.scene, firstScene, error)) return Fail(error);
    std::unique_ptr<GameWindow> window;
    if (o.window && !(window = GameWindow::Open(o.windowWidth, o.windowHeight, error))) return Fail(error);
    // The window never empties the user's data folder: a demo that starts
    // from an empty one plays in a scratch folder of its own.
    std::unique_ptr<ScratchDataFolder> scratch;
    if (window && o.fresh && !freshAsked && !(scratch = ScratchDataFolder::Make(o.dataDir, o.quiet, error))) return Fail(error);

    // Drawing is checked and made before the data folder is touched: a run
    // that cannot draw what it was asked to stops here.
    Drawing drawing;
    bool timelinePictures = false;
    for (const InputEvent& ev : timeline.Events()) {
        if (ev.kind != InputEvent::Kind::Screenshot) continue;
        timelinePictures = true;
        if (!CanWritePicture(ev.target, error)) return Fail("input line " + std::to_string(ev.line) + ": " + error);
    }
    if (!o.screenshot.empty() && !CanWritePicture(o.screenshot, error)) return Fail(error);
    if (!o.shotsDir.empty()) {
        std::error_code ec;
        if (fs::exists(o.shotsDir, ec) && !fs::is_directory(o.shotsDir, ec))
            return Fail("--shots " + Escaped(o.shotsDir) + " is not a folder");
        // Made at the start, with the folders above it that are missing: the
        // nearest one that exists must take them.
        fs::path nearest = fs::absolute(o.shotsDir, ec);
        while (!nearest.empty() && !fs::exists(nearest, ec) && nearest.has_parent_path() && nearest != nearest.parent_path())
            nearest = nearest.parent_path();
        if (!fs::is_directory(nearest, ec) || access(nearest.c_str(), W_OK) != 0)
            return Fail("--shots " + Escaped(o.shotsDir) + ": cannot make that folder");
    }
    if (!o.screenshot.empty() || !o.shotsDir.empty() || timelinePictures) {
        drawing.renderer = engine::FrameRenderer::CreateHeadless(error);
        if (!drawing.renderer) return Fail(error);
        drawing.width = o.screenWidth;
        drawing.height = o.screenHeight;
        drawing.shotsDir = o.shotsDir;
    }

    // A timeline's own end (its last input and a few seconds) has the same cap.
    if (!o.frames && !o.seconds && !timeline.Events().empty() && std::isfinite(timeline.LastTime()) &&
        !WithinFrameCap("the input timeline's " + engine::TextUtil::FormatNumber(timeline.LastTime() + 4) + " s",
                        timeline.LastTime() + 4, o.frameTime, error))
        return Fail(error);

    // One run at a time on a data folder, and every check of a file the run
    // writes, before any is written.
    if (!o.dataDir.empty()) engine::DataFolder::SetPath(o.dataDir);
    const std::string data = engine::DataFolder::Resolve();
    DataFolderLock lock;
    if (!lock.Acquire(data, error)) return Fail(error);
    if (demoRun && !scratch) {
        if (o.eventsFile.empty()) o.eventsFile = data + "/" + o.demo + "-events.jsonl";
        if (o.reportFile.empty()) o.reportFile = data + "/" + o.demo + "-report.json";
    }
    if (!CheckOutputFile("--log", o.logFile, data, error) || !CheckOutputFile("--events", o.eventsFile, data, error) ||
        !CheckOutputFile("--report", o.reportFile, data, error))
        return Fail(error);

    std::unique_ptr<std::ofstream> logFile;
    if (!o.logFile.empty()) {
        logFile = std::make_unique<std::ofstream>(o.logFile, std::ios::trunc);
        if (!*logFile) return Fail("cannot write the log file '" + Escaped(o.logFile) + "'");
    }
    {
        std::error_code ec;
        if (engine::DataFolder::Path() != data || !fs::is_directory(data, ec))
            return Fail("cannot use the data folder '" + Escaped(data) + "'");
    }
    std::unique_ptr<std::ofstream> eventsFile;
    if (!o.eventsFile.empty()) {
        eventsFile = std::make_unique<std::ofstream>(o.eventsFile, std::ios::trunc);
        if (!*eventsFile) return Fail("cannot write the events file '" + Escaped(o.eventsFile) + "'");
    }
    Trace trace;
    if (!o.traceFile.empty() && !trace.Open(o.traceFile)) {
        return Fail("cannot write the trace file '" + Escaped(o.traceFile) + "'");
    }

    // The data folder.
    if (o.fresh) FreshFolder(data, {o.logFile, o.eventsFile, o.reportFile, o.traceFile}, o.quiet);
    engine::Settings::Open(data);
    for (auto& [key, value] : o.settings) ApplySetting(key, value);
    if (!o.settings.empty()) engine::Settings::Save();

    if (!o.shotsDir.empty()) {
        std::error_code ec;
        fs::create_directories(o.shotsDir, ec);
    }
    const bool shots = drawing.renderer && !o.shotsDir.empty();
    ProblemLines problems;
    engine::Log::SetSink([&](const engine::LogLine& line) {
        if (logFile) *logFile << "[" << engine::ToString(line.level) << "] " << line.text << "\n";
        if (shots && IsAccountLine(line.text)) drawing.shotLines.push_back(line.text);
        if (o.quiet) return;
        if (demoRun) {
            // A short account of the road, not every log line; but every
            // kind of trouble.
            if (IsAccountLine(line.text)) Account(line.text);
            else problems.Print(line);
        } else if (!logFile) {
            std::fprintf(stderr, "[%s] %s\n", engine::ToString(line.level), engine::TextUtil::Escaped(line.text).c_str());
        }
    });

    json report;
    // A road that stops short of its end is a failed run.
    bool roadStopped = false;
    {
        engine::EngineConfig cfg;
        cfg.frameTime = o.frameTime;
        cfg.seed = o.seed;
        cfg.contentDir = content;
        cfg.dataDir = data;
        engine::Engine e(cfg);
        engine::SceneManager::SetBuildList(buildList);
        engine::AdFillMode adMode = engine::AdFillMode::Fill;
        engine::ParseAdFillMode(o.ads, adMode);
        engine::AdNetworkSim::SetDefaultMode(adMode);
        engine::AdNetworkSim::SetDefaultAnswerAfterFrames(
            o.ads == "late" ? static_cast<int>(std::ceil(kLateAdAnswerSeconds / o.frameTime)) : 1);
        engine::AdNetworkSim::SetDefaultFailAfterOpen(o.ads == "failshow");
        engine::ConsentScenario consent;
        engine::ParseConsentScenario(o.consent, consent);
        engine::ConsentSim::SetScenario(consent);
        engine::Platform::SetNow(o.date.value_or(engine::DateTime{}));
        // A window's screen is its drawable, set when it starts.
        engine::Platform::SetScreenSize(o.screenWidth, o.screenHeight);
        if (window) window->Start();
        engine::Platform::SetReachability(o.network == "online" ? engine::NetworkReachability::ViaLocalArea
                                                                : engine::NetworkReachability::NotReachable);
        for (auto& [key, value] : o.remote) engine::RemoteConfigService::SetServerValue(key, value);
        if (eventsFile || (demoRun && !o.quiet) || shots)
            engine::AnalyticsService::SetEventsSink([&](const std::string& line) {
                if (eventsFile) *eventsFile << line << '\n';
                std::string said = AccountEvent(line);
                if (said.empty()) return;
                if (demoRun && !o.quiet) Account(said);
                if (shots) drawing.shotLines.push_back(said);
            });
        if (!engine::SceneManager::LoadFirstScene(firstScene)) {
            engine::Log::SetSink(nullptr);
            return Fail("scene '" + firstScene + "' could not be loaded");
        }

        long frames = 0;
        long maxFrames = o.frames ? *o.frames : -1;
        // A timeline runs to its last input and a few seconds more; inputs
        // that wait for a scene move that end until their scene has come.
        auto endTime = [&]() -> double {
            if (o.seconds) return *o.seconds;
            if (o.frames || window) return -1;
            return timeline.Events().empty() ? 10.0 : timeline.LastTime() + 4.0;
        };
        auto& clock = e.GetClock();
        SceneFrames perScene;
        engine::SceneHandle lastActive = 0;
        double waitingSince = -1;
        std::string language;
        while (!e.QuitRequested()) {
            engine::SceneInfo active = engine::SceneManager::ActiveScene();
            if (active.handle != lastActive) {
                lastActive = active.handle;
                timeline.SceneActivated(active.name, clock.realTime);
            }
            if (demoRun && !o.quiet) {
                // The language shows in the store the moment it is picked.
                std::string lang = engine::Settings::GetString("lang", "");
                if (lang != language) {
                    language = lang;
                    if (!lang.empty()) Account("Language: " + lang);
                }
            }
            if (maxFrames >= 0 && frames >= maxFrames) break;
            double seconds = endTime();
            if (seconds >= 0 && clock.realTime + 1e-9 >= seconds) break;
            timeline.Apply(clock.realTime);
            int line = 0;
            if (const std::string* scene = timeline.WaitingFor(line); scene && !o.seconds && !o.frames && !window) {
                // Played to its end, a road whose scene never comes would run forever.
                if (waitingSince < 0) waitingSince = clock.realTime;
                if (clock.realTime - waitingSince > kMaxSceneWait) {
                    engine::Log::Error("input line " + std::to_string(line) + ": scene '" + *scene +
                                       "' did not become active within " + std::to_string(int(kMaxSceneWait)) +
                                       " s; the run stops");
                    roadStopped = true;
                    break;
                }
            } else {
                waitingSince = -1;
            }
            // Closing the window is the app's quit.
            if (window && !window->BeforeFrame(clock)) break;
            if (!engine::Platform::InForeground()) {
                if (window) continue;  // it waited for its events; real time went on
                // In the background no frame runs; real time goes on to the
                // next input (the way back to the foreground), else to the end.
                double next = timeline.NextTime();
                if (seconds >= 0) next = std::min(next, seconds);
                if (!std::isfinite(next)) break;
                clock.realTime = std::max(clock.realTime, next);
                continue;
            }
            if (beforeFrame) {
                perScene.Charge();
                beforeFrame(clock.realTime);
                perScene.Skip();
            }
            perScene.Frame(active.name);
            e.Frame();
            if (window) window->AfterFrame();
            ++frames;
            // Only a frame that asks for a picture pays for reading the CPU clock.
            if (drawing.renderer && (!timeline.Screenshots().empty() || !drawing.shotLines.empty())) {
                perScene.Charge();
                drawing.AfterFrame(timeline.Screenshots(), clock.realTime);
                perScene.Skip();
            }
            trace.Frame(frames, clock.time, o.traceEvery, o.watch);
        }
        trace.Close();
        perScene.Charge();
        if (!o.screenshot.empty()) {
            if (o.overview) LookFromAbove(static_cast<float>(o.screenWidth) / static_cast<float>(o.screenHeight));
            drawing.Draw();
            drawing.Write(o.screenshot);
        }

        engine::SceneInfo active = engine::SceneManager::ActiveScene();
        report["scene"] = active.name;
        report["buildIndex"] = active.buildIndex;
        report["frames"] = frames;
        report["seconds"] = clock.time;
        report["realSeconds"] = clock.realTime;
        report["timeScale"] = engine::Time::TimeScale();
        report["watch"] = WatchReport(o.watch, drawing.drewAny ? drawing.renderer.get() : nullptr);
        report["scenes"] = perScene.Report();
        report["cpuSeconds"] = perScene.TotalCpu();
        if (window) report["window"] = window->Report();
        if (demoRun && !o.quiet) perScene.Print();
        if (!o.quiet)
            std::fprintf(stderr, "bearworld: %ld frames, %s s, scene '%s'\n", frames,
                         engine::TextUtil::FormatNumber(std::round(clock.realTime * 100) / 100).c_str(), active.name.c_str());
        e.Quit();
    }
    engine::Settings::Shutdown();
    engine::Settings::Open(data);
    report["settings"] = SettingsReport();
    engine::Settings::Close();
    engine::Log::SetSink(nullptr);

    if (!o.reportFile.empty()) {
        // Whatever text a watched name or a stored value holds, the report is
        // written; bytes that are not UTF-8 were escaped above.
        std::string text = report.dump(2, ' ', false, json::error_handler_t::replace) + "\n";
        if (!engine::Files::WriteTextAtomic(o.reportFile, text))
            return Fail("cannot write the report '" + Escaped(o.reportFile) + "'");
        if (!o.quiet) std::fprintf(stderr, "bearworld: report written to %s\n", o.reportFile.c_str());
    }
    if (eventsFile) {
        eventsFile->flush();
        if (!o.quiet) std::fprintf(stderr, "bearworld: events written to %s\n", o.eventsFile.c_str());
    }
    return roadStopped ? 1 : 0;
}

}  // namespace

int RunMain(int argc, char** argv, const FrameHook& beforeFrame) {
    // Last resort: an error nothing below expected (the file system, memory)
    // ends the run with one line, never an abort.
    try {
        return Run(argc, argv, beforeFrame);
    } catch (const std::exception& ex) {
        engine::Log::SetSink(nullptr);
        std::fprintf(stderr, "bearworld: stopped: %s\n", Escaped(ex.what()).c_str());
        return 1;
    } catch (...) {
        engine::Log::SetSink(nullptr);
        std::fprintf(stderr, "bearworld: stopped by an unknown error\n");
        return 1;
    }
}

}  // namespace bearworld
