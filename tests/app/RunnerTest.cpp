#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "InputTimeline.h"
#include "Runner.h"
#include "tests/app/RunGame.h"
#include "DataFolderGuard.h"
#include "support/FolderSnapshot.h"
#include "RunnerOptions.h"
#include "engine/core/Object.h"
#include "engine/platform/Platform.h"
#include "engine/scene/SceneManager.h"
#include "engine/store/FileSystem.h"
#include "engine/store/SettingsStore.h"

namespace fs = std::filesystem;
using bearworld::InputTimeline;
using bearworld::RunnerOptions;

namespace {
struct TempDir {
    TempFolder temp;
    fs::path path{temp.Path()};
};

}  // namespace

TEST(RunnerOptions, RejectsBadArguments) {
    struct Case {
        std::vector<std::string> args;
        std::string error;
    };
    std::vector<Case> cases = {
        {{"--frames", "x"}, "--frames takes a whole number"},
        {{"--frames", "-3"}, "--frames takes a whole number"},
        {{"--seconds", "nan"}, "--seconds takes"},
        {{"--frames", "3", "--seconds", "2"}, "cannot be used together"},
        {{"--set", "=1"}, "--set takes KEY=VALUE"},
        {{"--frame-time", "0"}, "--frame-time takes"},
        {{"--scene"}, "--scene needs a value"},
        {{"--what"}, "unknown argument '--what'"},
        {{"--ads", "some"}, "--ads takes fill, nofill, never, late or failshow"},
        {{"--consent", "yes"}, "--consent takes"},
        {{"--network", "wifi"}, "--network takes online or offline"},
        {{"--remote", "x"}, "--remote takes KEY=VALUE"},
        // Every value has a range.
        {{"--frame-time", "1e-50"}, "--frame-time takes seconds from 0.0001 to 1"},
        {{"--frame-time", "2"}, "--frame-time takes"},
        {{"--seconds", "1e300"}, "--seconds takes a number of seconds from 0 to 86400"},
        {{"--frames", "1e12"}, "--frames takes a whole number"},
        {{"--frames", "200000000"}, "--frames takes a whole number"},
        // The parser's own words come as one line of UTF-8, whatever was typed.
        {{"--fresh=\xff\nx"}, "--fresh = \\xff\\nx"},
        // A day at the finest frame time is 864 million frames.
        {{"--seconds", "86400", "--frame-time", "0.0001"}, "more than 100000000 frames"},
        {{"--seed", "-1"}, "--seed takes a whole number"},
        {{"--seed", "18446744073709551616"}, "--seed takes a whole number"},
        {{"--date", "2026-02-30"}, "--date takes a date YYYY-MM-DD"},
        {{"--date", "26-1-1"}, "--date takes a date"},
        {{"--set", "tutorial=99999999999"}, "whole numbers run from -2147483648 to 2147483647"},
        {{"--set", "name=\xff\xfe"}, "'name=\\xff\\xfe' is not valid UTF-8"},
        {{"-\rseconds"}, "unknown argument '-\\rseconds'"},
        {{"--trace-every", "0"}, "--trace-every takes a whole number from 1"},
        {{"--trace-every", "2.5"}, "--trace-every takes a whole number"},
        {{"--trace"}, "--trace needs a value"},
        // An option never takes the next option as its value.
        {{"--scene", "--fresh"}, "--scene needs a value"},
        {{"--data", ""}, "--data needs a value"},
        {{"--frames", "3", "--frames", "4"}, "--frames is given more than once"},
        {{"--fresh", "extra"}, "unknown argument 'extra'"},
        // A demo is a bundled name, never a path.
        {{"--demo", "../../etc/passwd"}, "--demo takes a name of letters"},
        {{"--demo", "main-road", "--input", "x.txt"}, "--demo and --input cannot be used together"},
        {{"--size", "1920"}, "--size takes WIDTHxHEIGHT"},
        {{"--size", "0x1080"}, "--size takes WIDTHxHEIGHT, each from 1 to 8192"},
        {{"--size", "1920x8193"}, "--size takes"},
        {{"--size", "-1920x1080"}, "--size takes"},
        {{"--window-size", "1280"}, "--window-size takes WIDTHxHEIGHT"},
        {{"--window-size", "63x720"}, "each from 64 to 16384 pixels"},
        {{"--window-size", "1280x99999"}, "--window-size takes"},
        {{"--window-size", "-1x-1"}, "--window-size takes"},
    };
    for (const Case& c : cases) {
        RunnerOptions o;
        std::string error;
        EXPECT_FALSE(bearworld::ParseOptions(c.args, o, error)) << c.args[0];
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
    }
}

TEST(RunnerOptions, GoodValuesAreTakenWithTheirLimits) {
    RunnerOptions o;
    std::string error;
    // The finest frame time and the longest run, each within the frame cap.
    ASSERT_TRUE(bearworld::ParseOptions({"--frame-time", "1", "--seconds", "86400"}, o, error)) << error;
    ASSERT_TRUE(bearworld::ParseOptions({"--frame-time", "0.0001", "--seconds", "9999", "--seed", "18446744073709551615",
                                         "--date", "2028-02-29", "--set", "a=1", "--set", "b=x", "--watch", "Bear",
                                         "--size", "2400x1080", "--window-size", "16384x64"},
                                        o, error))
        << error;
    EXPECT_EQ(o.screenWidth, 2400);
    EXPECT_EQ(o.screenHeight, 1080);
    EXPECT_FLOAT_EQ(o.frameTime, 1e-4f);
    EXPECT_EQ(o.seed, 18446744073709551615ull);
    ASSERT_TRUE(o.date);
    EXPECT_EQ(o.date->month, 2);
    EXPECT_EQ(o.date->day, 29);
    EXPECT_EQ(o.settings.size(), 2u);
    EXPECT_EQ(o.watch, std::vector<std::string>{"Bear"});
    EXPECT_EQ(o.windowWidth, 16384);
    EXPECT_EQ(o.windowHeight, 64);
}

TEST(RunnerOptions, HelpListsEveryOptionWithItsMeaning) {
    const std::string usage = bearworld::UsageText();
    for (const char* option : {"--scene", "--frames", "--seconds", "--frame-time", "--input", "--data", "--fresh",
                               "--set", "--seed", "--date", "--log", "--quiet", "--events", "--report", "--watch", "--demo",
                               "--network", "--remote", "--ads", "--consent", "--content", "--size", "--screenshot",
                               "--shots", "--window", "--window-size", "--help"}) {
        size_t at = usage.find(std::string("  ") + option);
        if (at == std::string::npos) at = usage.find(std::string(",") + option);
        ASSERT_NE(at, std::string::npos) << option;
        // The meaning follows on the same line (or the next, for long names).
        std::string rest = usage.substr(at, usage.find('\n', usage.find('\n', at) + 1) - at);
        EXPECT_GT(rest.find_first_of("abcdefghijklmnopqrstuvwxyz", std::string(option).size() + 2), 0u) << option;
        // And the parser knows it.
        RunnerOptions o;
        std::string error;
        bearworld::ParseOptions({option}, o, error);
        EXPECT_EQ(error.find("unknown argument"), std::string::npos) << option;
    }
}

// Every refusal comes before the data folder is touched: --fresh does not
// empty it and --set stores nothing.
TEST(Runner, RefusalsLeaveTheDataFolderAsItWas) {
    TempDir dir;
    fs::path data = dir.path / "data";
    fs::create_directories(data);
    std::ofstream(data / "keep.txt") << "old";
    {
        engine::SettingsStore progress;
        ASSERT_TRUE(progress.Open(data.string()));
        progress.SetInt("bear", 4);
    }
    std::ofstream(dir.path / "bad-command.txt") << "0.5 key down Space\n1.0 hop\n";
    std::ofstream(dir.path / "far-future.txt") << "1e300 key down Space\n";
    std::ofstream(dir.path / "past-a-day.txt") << "86401 key down Space\n";
    std::ofstream(dir.path / "late.txt") << "86000 key down Space\n";
    fs::create_directories(dir.path / "a-folder.txt");
    // A content folder whose only scene does not parse.
    fs::create_directories(dir.path / "content/scenes");
    std::ofstream(dir.path / "content/build.json") << R"({"scenes":["broken"]})";
    std::ofstream(dir.path / "content/scenes/broken.json") << "{\"objects\": [";
    // One whose first scene parses, but nests deeper than the engine reads.
    fs::create_directories(dir.path / "deep/scenes");
    std::ofstream(dir.path / "deep/build.json") << R"({"scenes":["loading"]})";
    std::ofstream(dir.path / "deep/scenes/loading.json")
        << "{\"objects\": " + std::string(300, '[') + std::string(300, ']') + "}";
    std::ofstream(dir.path / "content-no-list") << "";
    std::ofstream(dir.path / "a-file") << "x";

    auto in = [&](const char* name) { return (dir.path / name).string(); };
    const std::string store = (data / engine::SettingsStore::kFileName).string();
    std::vector<std::vector<std::string>> refused = {
        {"--input", in("bad-command.txt")},
        {"--input", in("far-future.txt")},
        {"--input", in("past-a-day.txt")},
        {"--input", in("late.txt"), "--frame-time", "0.0001"},
        {"--input", in("no-such-file.txt")},
        {"--input", in("a-folder.txt")},
        {"--scene", "no_such_scene"},
        {"--scene", "99"},
        {"--scene", "../scenes/hub"},
        {"--content", in("content")},
        {"--content", in("content"), "--scene", "broken"},
        {"--content", in("content-no-list")},
        {"--content", in("deep")},
        {"--frame-time", "1e-50"},
        {"--log", in("no-such-folder/log.txt")},
        {"--report", in("no-such-folder/report.json")},
        {"--events", in("no-such-folder/events.jsonl")},
        // The run's outputs never land on the game's own files.
        {"--events", store},
        {"--report", store},
        {"--log", (data / "consent.json").string()},
        // A value the store would turn into another.
        {"--set", "VolMusic=1e39"},
        // Names too long for the file system are errors, not aborts.
        {"--scene", std::string(5000, 's')},
        {"--input", in(std::string(5000, 'i').c_str())},
        {"--content", in(std::string(5000, 'c').c_str())},
    };
    const auto before = FolderSnapshot(dir.path.string());
    for (auto args : refused) {
        SCOPED_TRACE(args[0] + " " + args[1]);
        args.insert(args.end(), {"--data", data.string(), "--fresh", "--set", "tutorial=1"});
        EXPECT_EQ(RunBearworld(args), 2);
        EXPECT_EQ(SnapshotDifference(before, FolderSnapshot(dir.path.string())), "");
    }
    // A data folder that is a file, or one whose name is too long, is
    // refused, and the file stays.
    EXPECT_EQ(RunBearworld({"--data", in("a-file"), "--fresh", "--scene", "sandbox", "--frames", "1"}), 2);
    EXPECT_EQ(RunBearworld({"--data", in(std::string(5000, 'd').c_str()), "--scene", "sandbox", "--frames", "1"}), 2);
    std::ifstream kept(dir.path / "a-file");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "x");
}

namespace {

struct Printed {
    int status = -1;
    std::string out, err;
};

// The runner's status and what it printed on standard output and error.
Printed RunCatchingOutput(std::vector<std::string> args) {
    TempFolder temp;
    Printed p;
    std::fflush(stdout);
    std::fflush(stderr);
    const int saved[2] = {::dup(1), ::dup(2)};
    for (int stream : {1, 2}) {
        const int fd = ::open(temp.File(std::to_string(stream)).c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ::dup2(fd, stream);
        ::close(fd);
    }
    args.insert(args.begin(), "bearworld");
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    p.status = bearworld::RunMain(static_cast<int>(argv.size()), argv.data());
    std::fflush(stdout);
    std::fflush(stderr);
    for (int stream : {1, 2}) {
        ::dup2(saved[stream - 1], stream);
        ::close(saved[stream - 1]);
        std::stringstream text;
        text << std::ifstream(temp.File(std::to_string(stream))).rdbuf();
        (stream == 1 ? p.out : p.err) = text.str();
    }
    engine::DataFolder::SetPath("");
    return p;
}

}  // namespace

TEST(Runner, ASecondRunOnAFolderInUseIsRefusedInOneLineBeforeTouchingIt) {
    TempDir dir;
    fs::path data = dir.path / "data", out = dir.path / "out";
    fs::create_directories(out);
    ASSERT_EQ(RunBearworld({"--data", data.string(), "--scene", "sandbox", "--frames", "3", "--set", "bear=2"}), 0);
    std::ofstream(data / "notes.txt") << "mine";
    const auto before = FolderSnapshot(dir.path.string());
    {
        // The first run holds the folder while it plays.
        bearworld::DataFolderLock first;
        std::string error;
        ASSERT_TRUE(first.Acquire(data.string(), error)) << error;
        Printed p =
            RunCatchingOutput({"--data", data.string(), "--fresh", "--set", "bear=0", "--scene", "sandbox", "--frames",
                               "3", "--log", (out / "log.txt").string(), "--report", (out / "report.json").string()});
        EXPECT_EQ(p.status, 2);
        EXPECT_EQ(p.out, "");
        EXPECT_EQ(p.err, "bearworld: the data folder '" + data.string() + "' is in use by another run\n");
        EXPECT_EQ(SnapshotDifference(before, FolderSnapshot(dir.path.string())), "");
    }
    // Once the first run is over, the folder is free again.
    EXPECT_EQ(RunBearworld({"--data", data.string(), "--scene", "sandbox", "--frames", "3"}), 0);
}

TEST(Runner, BackgroundRunsNoFramesWhileRealTimeGoesOn) {
    TempDir dir;
    fs::path input = dir.path / "input.txt", report = dir.path / "report.json";
    std::ofstream(input) << "1 background\n4 foreground\n";
    ASSERT_EQ(RunBearworld({"--data", (dir.path / "d").string(), "--scene", "sandbox", "--input", input.string(),
                            "--seconds", "6", "--report", report.string()}),
              0);
    nlohmann::json j = nlohmann::json::parse(std::ifstream(report));
    // 1 s before and 2 s after, at 60 frames a second; nothing for the 3 s between.
    EXPECT_EQ(j["frames"], 180);
    EXPECT_NEAR(j["realSeconds"].get<double>(), 6.0, 1e-6);
    EXPECT_NEAR(j["seconds"].get<double>(), 3.0, 1e-3);
}

TEST(Runner, TheReportEscapesStoredTextThatIsNotUtf8) {
    TempDir dir;
    fs::path data = dir.path / "d", report = dir.path / "report.json";
    fs::create_directories(data);
    engine::Settings::Open(data.string());
    engine::Settings::SetString("name\xff", "caf\xe9");
    engine::Settings::Save();
    engine::Settings::Close();
    ASSERT_EQ(RunBearworld({"--data", data.string(), "--scene", "sandbox", "--frames", "2", "--report",
                            report.string(), "--watch", "bad\xc0name"}),
              0);
    nlohmann::json j = nlohmann::json::parse(std::ifstream(report));
    // The store refuses the bad text, and the bad watched name still gives a
    // report that parses, with the bad byte replaced.
    EXPECT_FALSE(j["settings"].contains("name\\xFF"));
    EXPECT_TRUE(j["watch"].contains("bad\xEF\xBF\xBDname")) << j["watch"].dump();
}

TEST(Runner, ReportHoldsSceneFramesSettingsAndWatchedObjects) {
    TempDir data;
    fs::path report = data.path / "report.json";
    ASSERT_EQ(RunBearworld({"--data", (data.path / "d").string(), "--fresh", "--scene", "sandbox", "--frames", "12", "--set",
                   "tutorial=2", "--set", "lang=german", "--set", "VolMusic=0.5", "--report", report.string(),
                   "--watch", "Crate", "--watch", "Main Camera"}),
              0);
    std::ifstream in(report);
    nlohmann::json j = nlohmann::json::parse(in);
    EXPECT_EQ(j["scene"], "sandbox");
    EXPECT_EQ(j["frames"], 12);
    EXPECT_NEAR(j["realSeconds"].get<double>(), 0.2, 1e-6);
    EXPECT_EQ(j["settings"]["tutorial"], 2);
    EXPECT_EQ(j["settings"]["lang"], "german");
    EXPECT_FLOAT_EQ(j["settings"]["VolMusic"].get<float>(), 0.5f);
    EXPECT_TRUE(j["watch"]["Crate"]["active"].get<bool>());
    // The crate has started to fall; the camera stays where the scene put it.
    EXPECT_LT(j["watch"]["Crate"]["position"][1].get<double>(), 2.0);
    EXPECT_EQ(j["watch"]["Main Camera"]["position"], nlohmann::json::array({0.0, 3.0, -8.0}));
}

// The crate falls in the sandbox: its trace shows it over time, every
// second frame, with its body's velocity; a name that is nowhere is null.
TEST(Runner, TraceWritesTheWatchedPosesEveryNthFrame) {
    TempDir data;
    fs::path trace = data.path / "trace.jsonl";
    ASSERT_EQ(RunBearworld({"--data", (data.path / "d").string(), "--fresh", "--scene", "sandbox", "--frames", "12",
                            "--trace", trace.string(), "--trace-every", "2", "--watch", "Crate", "--watch", "Nobody",
                            "--watch", "Main Camera"}),
              0);
    std::ifstream in(trace);
    std::vector<nlohmann::json> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(nlohmann::json::parse(line));
    ASSERT_EQ(lines.size(), 6u);
    double lastY = 1e9;
    for (size_t i = 0; i < lines.size(); ++i) {
        const nlohmann::json& l = lines[i];
        EXPECT_EQ(l["frame"], 2 * (i + 1));
        EXPECT_NEAR(l["time"].get<double>(), (2.0 * (i + 1)) / 60, 1e-6);
        EXPECT_EQ(l["scene"], "sandbox");
        const nlohmann::json& crate = l["objects"]["Crate"];
        ASSERT_TRUE(crate.is_object()) << l.dump();
        EXPECT_TRUE(crate["active"].get<bool>());
        EXPECT_TRUE(crate["parent"].is_null());
        EXPECT_EQ(crate["rotation"].size(), 3u);
        double y = crate["position"][1].get<double>();
        EXPECT_LE(y, lastY);
        lastY = y;
        EXPECT_LT(crate["velocity"][1].get<double>(), 0) << "falling";
        EXPECT_TRUE(l["objects"]["Nobody"].is_null());
        EXPECT_FALSE(l["objects"]["Main Camera"].contains("velocity")) << "no body";
    }
}

TEST(InputTimeline, ParsesEveryCommandAndNamesTheBadLine) {
    InputTimeline t;
    std::string error;
    ASSERT_TRUE(t.Parse("# start\n"
                        "2 key up Space\n"
                        "0.5 key down Space\n"
                        "1 joystick 0 1 for 2\n"
                        "1 button press Jump\n"
                        "1.5 tap 10 20\n"
                        "2 click GameManager/Canvas/Pause Button\n"
                        "3 touch down 2 5 5\n"
                        "3.1 touch up 2\n"
                        "4 network offline\n"
                        "4 focus off\n"
                        "5 background\n"
                        "6 ad reward\n"
                        "7 choose 4 Options/Language Box\n"
                        "8 tap Canvas/Menu/Play Button\n",
                        error))
        << error;
    ASSERT_EQ(t.Events().size(), 14u);
    EXPECT_EQ(t.Events()[13].kind, bearworld::InputEvent::Kind::TapElement);
    EXPECT_EQ(t.Events()[13].target, "Canvas/Menu/Play Button");
    EXPECT_EQ(t.Events()[3].kind, bearworld::InputEvent::Kind::Tap) << "a point stays a point";
    // Sorted by time; equal times keep file order.
    EXPECT_EQ(t.Events()[0].target, "Space");
    EXPECT_EQ(t.Events()[1].kind, bearworld::InputEvent::Kind::Joystick);
    EXPECT_FLOAT_EQ(t.Events()[1].duration, 2);
    EXPECT_EQ(t.Events()[2].target, "Jump");
    EXPECT_EQ(t.Events()[5].target, "GameManager/Canvas/Pause Button");
    EXPECT_EQ(t.Events()[12].target, "Options/Language Box");
    EXPECT_FLOAT_EQ(t.Events()[12].vector.x, 4);

    for (auto [text, where] : std::vector<std::pair<std::string, std::string>>{
             {"x key down Space", "line 1"},
             {"1 key down Nope", "unknown key"},
             {"\n\n1 key sideways A", "line 3"},
             {"1 joystick 1", "joystick X Y"},
             {"1 network maybe", "network online|offline"},
             {"1 ad skip", "ad close|reward|fail"},
             {"1 choose German DropBox", "choose VALUE PATH"},
             {"1 choose 4", "missing object path"},
             {"1 tap 1 2 3", "unexpected '3'"},
             {"1 tap 1e300 0", "tap X Y"},
             {"1 tap 10", "tap X Y"},
             {"1 tap", "'tap X Y' or 'tap PATH'"},
             {"1 touch down 1 0 -2e6", "touch down|move ID X Y"},
             {"1e300 key down Space", "past a day"},
             {"1 joystick 0 1 for 1e9", "for SECONDS"}}) {
        EXPECT_FALSE(t.Parse(text, error)) << text;
        EXPECT_NE(error.find(where), std::string::npos) << error;
    }
}

// Inputs after a scene line count from the moment that scene becomes the
// active one, and each scene line takes an activation after the one the
// line before it took.
TEST(InputTimeline, SceneLinesCountFromTheNextActivationOfTheirScene) {
    using engine::NetworkReachability;
    using engine::Platform;
    InputTimeline t;
    std::string error;
    ASSERT_TRUE(t.Parse("1 network offline\n"
                        "scene hub\n"
                        "0.5 network online\n"
                        "scene level_1   # the level\n"
                        "1 network offline\n"
                        "scene hub\n"
                        "2 network online\n",
                        error))
        << error;
    auto online = [] { return Platform::Reachability() != NetworkReachability::NotReachable; };
    Platform::SetReachability(NetworkReachability::ViaLocalArea);
    t.Apply(1);
    EXPECT_FALSE(online());
    int line = 0;
    ASSERT_NE(t.WaitingFor(line), nullptr);
    EXPECT_EQ(*t.WaitingFor(line), "hub");
    EXPECT_EQ(line, 2);
    EXPECT_TRUE(std::isinf(t.NextTime()));
    EXPECT_TRUE(std::isinf(t.LastTime()));

    t.SceneActivated("level_1", 1.5);  // before the hub: not the level line's
    t.SceneActivated("hub", 2);
    t.Apply(2.4);
    EXPECT_FALSE(online());
    t.Apply(2.5);
    EXPECT_TRUE(online());
    t.Apply(10);
    EXPECT_TRUE(online()) << "waits for a later activation of level_1";
    EXPECT_EQ(*t.WaitingFor(line), "level_1");

    t.SceneActivated("level_1", 11);
    t.SceneActivated("hub", 20);
    EXPECT_DOUBLE_EQ(t.NextTime(), 12);
    t.Apply(12);
    EXPECT_FALSE(online());
    EXPECT_DOUBLE_EQ(t.LastTime(), 22);
    t.Apply(22);
    EXPECT_TRUE(online());
    EXPECT_TRUE(t.Finished());
    EXPECT_EQ(t.WaitingFor(line), nullptr);

    for (auto [text, where] : std::vector<std::pair<std::string, std::string>>{
             {"scene", "line 1: expected 'scene NAME'"}, {"1 tap 1 1\nscene hub level_1", "line 2: unexpected 'level_1'"}}) {
        EXPECT_FALSE(t.Parse(text, error)) << text;
        EXPECT_NE(error.find(where), std::string::npos) << error;
    }
}

// --demo NAME plays a bundled timeline with the options its header asks
// for: the level 1 demo starts in level 1 with the tutorial done.
TEST(Runner, ADemoPlaysItsBundledTimelineWithTheOptionsItsHeaderAsksFor) {
    TempDir dir;
    fs::path data = dir.path / "data";
    fs::create_directories(data);
    ASSERT_EQ(RunBearworld({"--demo", "level_1", "--data", data.string()}), 0);
    nlohmann::json report = nlohmann::json::parse(std::ifstream(data / "level_1-report.json"));
    EXPECT_EQ(report["scene"], "hub");
    EXPECT_EQ(report["settings"]["Bear_lv1"], 8);
    EXPECT_EQ(report["settings"]["tutorial"], 2);
    EXPECT_EQ(report["scenes"][0]["scene"], "level_1");
    EXPECT_TRUE(fs::exists(data / "level_1-events.jsonl"));

    EXPECT_EQ(RunBearworld({"--demo", "nosuch", "--data", data.string()}), 2);
}

// A road that stops short of its end fails the run, and on the console,
// where a demo prints only its account, each kind of trouble shows once.
TEST(Runner, ADemoRoadThatStopsSaysWhyAndFails) {
    TempDir dir;
    const fs::path content = dir.path / "content", shipped = BEARWORLD_CONTENT_DIR;
    fs::create_directories(content / "scenes");
    fs::create_directories(content / "demo");
    std::ofstream(content / "build.json") << R"({"scenes": ["sandbox"]})";
    for (const char* file : {"sandbox.json", "sandbox.navmesh"})
        fs::copy_file(shipped / "scenes" / file, content / "scenes" / file);
    std::ofstream(content / "demo/stops.txt") << "0.5 button press Nowhere\nscene level_9\n0 key down Space\n";
    Printed p = RunCatchingOutput({"--content", content.string(), "--demo", "stops", "--data", (dir.path / "d").string()});
    EXPECT_EQ(p.status, 1);
    const std::string& printed = p.err;
    EXPECT_NE(printed.find("[error] input line 1: button press 'Nowhere' reaches nothing: there is no such object\n"), std::string::npos) << printed;
    const std::string stop = "[error] input line 2: scene 'level_9' did not become active within 300 s";
    ASSERT_NE(printed.find(stop), std::string::npos) << printed;
    EXPECT_EQ(printed.find(stop), printed.rfind(stop));
}

TEST(Runner, ASceneListedTwiceInTheBuildListIsSaid) {
    TempDir dir;
    const fs::path content = dir.path / "content", shipped = BEARWORLD_CONTENT_DIR;
    fs::create_directories(content / "scenes");
    std::ofstream(content / "build.json") << R"({"scenes": ["sandbox", "sandbox"]})";
    for (const char* file : {"sandbox.json", "sandbox.navmesh"})
        fs::copy_file(shipped / "scenes" / file, content / "scenes" / file);
    const std::string log = (dir.path / "log.txt").string();
    ASSERT_EQ(RunBearworld({"--content", content.string(), "--data", (dir.path / "d").string(), "--scene", "1",
                            "--frames", "2", "--log", log}),
              0);
    std::stringstream text;
    text << std::ifstream(log).rdbuf();
    EXPECT_NE(text.str().find("build.json: 'sandbox' is listed again at 1; its first place is its build index"),
              std::string::npos)
        << text.str();
}

// Text from the data folder reaches the terminal with every control
// character escaped: a language could otherwise retitle or clear it.
TEST(Runner, ControlCharactersFromTheDataFolderNeverReachTheTerminal) {
    TempDir dir;
    const std::string lang = "\x1b]0;owned\x07\x1b[2J\xc2\x9b" "31mgermany";
    Printed p = RunCatchingOutput({"--demo", "main-road", "--data", (dir.path / "d").string(), "--set", "lang=" + lang});
    EXPECT_EQ(p.status, 0);
    EXPECT_NE(p.out.find("Language: \\x1b]0;owned\\x07\\x1b[2J\\xc2\\x9b31mgermany\n"), std::string::npos) << p.out;
    for (const std::string* text : {&p.out, &p.err})
        for (unsigned char c : *text) EXPECT_TRUE(c >= 0x20 || c == '\n') << int(c);
    EXPECT_EQ(p.out.find("\xc2\x9b"), std::string::npos);
}

// What --fresh may remove: the stores' files, their logs and temporaries,
// and the demos' outputs; nothing else that merely looks like them.
TEST(DataFolderGuard, KnowsTheGamesOwnFilesByName) {
    for (const char* name : {"settings.db", "settings.db-wal", "consent.json", "remote_config.json",
                             "cosmeticData.json", "playercosmeticData.json", ".settings.db.tmp-12-0",
                             ".consent.json.tmp-1-22", "whole-game-events.jsonl", "level_1-report.json"})
        EXPECT_TRUE(bearworld::IsGameFile(name)) << name;
    for (const char* name : {"notes.txt", "settings.db.bad-20260101-101010", "cosmeticData.json.bad",
                             ".notes.txt.tmp-1-2", ".settings.db.tmp-x-2", ".settings.db.tmp-1-", "-events.jsonl",
                             "my photos-report.json", "a.b-events.jsonl", ".tmp-1-2", "photos"})
        EXPECT_FALSE(bearworld::IsGameFile(name)) << name;
    EXPECT_TRUE(bearworld::IsStoreFile("settings.db-shm"));
    EXPECT_FALSE(bearworld::IsStoreFile("whole-game-report.json"));
}

// The default road is a first run: it empties the default data folder of
// the game's files, but a folder named with --data only with --fresh; what
// is not the game's stays in both.
TEST(Runner, TheDefaultRoadEmptiesTheDefaultDataFolderButNotOneGivenWithData) {
    TempDir dir;
    fs::path home = dir.path / "home", mine = dir.path / "mine";
    for (const fs::path& folder : {home, mine}) {
        fs::create_directories(folder / "photos");
        std::ofstream(folder / "notes.txt") << "x";
        std::ofstream(folder / "photos/bear.png") << "png";
        engine::SettingsStore progress;
        ASSERT_TRUE(progress.Open(folder.string()));
        progress.SetInt("Bear_lv1", 1);
    }
    const char* before = std::getenv("BEARWORLD_DATA");
    const std::string saved = before ? before : "";
    setenv("BEARWORLD_DATA", home.c_str(), 1);
    EXPECT_EQ(RunBearworld({"--seconds", "1"}), 0);
    EXPECT_EQ(RunBearworld({"--seconds", "1", "--data", mine.string()}), 0);
    if (before) setenv("BEARWORLD_DATA", saved.c_str(), 1);
    else unsetenv("BEARWORLD_DATA");
    engine::DataFolder::SetPath("");
    auto progressIn = [](const fs::path& folder) {
        engine::SettingsStore store;
        store.Open(folder.string());
        return store.GetInt("Bear_lv1", 0);
    };
    EXPECT_EQ(progressIn(home), 0);
    EXPECT_EQ(progressIn(mine), 1);
    for (const fs::path& folder : {home, mine}) {
        EXPECT_TRUE(fs::exists(folder / "notes.txt"));
        EXPECT_TRUE(fs::exists(folder / "photos/bear.png"));
    }
    EXPECT_TRUE(fs::exists(home / "whole-game-events.jsonl"));
    EXPECT_TRUE(fs::exists(mine / "whole-game-report.json"));
}

// A timeline's touches are written for the 1920 x 1080 screen; on a wide
// phone, where the controls keep to the screen's corners, a touch written
// on a control still reaches it, so a level's demo frees the same bears at
// the same moments.
TEST(Runner, ADemoPlaysTheSameOnAWidePhone) {
    TempDir dir;
    auto events = [&](const std::string& size) {
        fs::path data = dir.path / size;
        fs::create_directories(data);
        EXPECT_EQ(RunBearworld({"--demo", "level_1", "--data", data.string(), "--size", size}), 0);
        std::stringstream all;
        all << std::ifstream(data / "level_1-events.jsonl").rdbuf();
        return all.str();
    };
    const std::string reference = events("1920x1080");
    EXPECT_NE(reference.find("bear_freed"), std::string::npos);
    EXPECT_EQ(events("2400x1080"), reference);
}

// A level's demo, written for the 1920x1080 screen it was recorded on, plays
// the same on a screen of another shape and odd size: the stick's pushes
// land as they were written (its reach is a whole number of pixels, which
// the screen's scale does not give; on a screen a little taller than the
// reference its knob lies in the moved stick, and a finger put down off
// the stick's centre pushed it aslant; on a 4:3 screen the layout's sums
// put the centre a few millionths of a pixel off the stick's own, enough
// for the press to push it a frame early), so the bear takes the same way
// through the level and frees every bear.
TEST(Runner, ALevelsDemoPlaysTheSameAtAnOddScreenSize) {
    auto play = [](const std::string& size, std::vector<engine::Vector3>& way) {
        double next = 0;
        RunResult r = RunGame({"--scene", "level_1", "--set", "tutorial=2", "--size", size}, LevelDemo(1), {},
                              [&](double now) {
                                  engine::Object* bear = engine::Object::Find("Player");
                                  if (now < next || !bear || engine::SceneManager::ActiveScene().name != "level_1")
                                      return;
                                  way.push_back(bear->GetTransform().Position());
                                  next += 0.5;
                              });
        EXPECT_EQ(r.status, 0);
        return r.report["settings"].value("Bear_lv1", 0);
    };
    std::vector<engine::Vector3> recorded;
    ASSERT_EQ(play("1920x1080", recorded), 8);
    for (const char* size : {"963x541", "1000x563", "1920x1440"}) {
        SCOPED_TRACE(size);
        std::vector<engine::Vector3> way;
        EXPECT_EQ(play(size, way), 8);
        ASSERT_EQ(way.size(), recorded.size());
        float worst = 0;
        for (size_t i = 0; i < way.size(); ++i) worst = std::max(worst, (way[i] - recorded[i]).Magnitude());
        EXPECT_LT(worst, 0.01f) << "metres off the recorded way";
    }
}
