#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "InputTimeline.h"
#include "Runner.h"
#include "tests/app/RunGame.h"
#include "RunnerOptions.h"
#include "engine/platform/Platform.h"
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
        {{"--seed", "-1"}, "--seed takes a whole number"},
        {{"--seed", "18446744073709551616"}, "--seed takes a whole number"},
        {{"--date", "2026-02-30"}, "--date takes a date YYYY-MM-DD"},
        {{"--date", "26-1-1"}, "--date takes a date"},
        {{"--set", "tutorial=99999999999"}, "whole numbers run from -2147483648 to 2147483647"},
        {{"--set", "name=\xff\xfe"}, "'name=\\xFF\\xFE' is not valid UTF-8"},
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
    ASSERT_TRUE(bearworld::ParseOptions({"--frame-time", "0.0001", "--seconds", "86400", "--seed", "18446744073709551615",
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
    std::ofstream(dir.path / "bad-command.txt") << "0.5 key down Space\n1.0 hop\n";
    std::ofstream(dir.path / "far-future.txt") << "1e300 key down Space\n";
    std::ofstream(dir.path / "past-a-day.txt") << "86401 key down Space\n";
    fs::create_directories(dir.path / "a-folder.txt");
    // A content folder whose only scene does not parse.
    fs::create_directories(dir.path / "content/scenes");
    std::ofstream(dir.path / "content/build.json") << R"({"scenes":["broken"]})";
    std::ofstream(dir.path / "content/scenes/broken.json") << "{\"objects\": [";
    std::ofstream(dir.path / "content-no-list") << "";
    std::ofstream(dir.path / "a-file") << "x";

    auto in = [&](const char* name) { return (dir.path / name).string(); };
    std::vector<std::vector<std::string>> refused = {
        {"--input", in("bad-command.txt")},
        {"--input", in("far-future.txt")},
        {"--input", in("past-a-day.txt")},
        {"--input", in("no-such-file.txt")},
        {"--input", in("a-folder.txt")},
        {"--scene", "no_such_scene"},
        {"--scene", "99"},
        {"--scene", "../scenes/hub"},
        {"--content", in("content")},
        {"--content", in("content"), "--scene", "broken"},
        {"--content", in("content-no-list")},
        {"--frame-time", "1e-50"},
        {"--log", in("no-such-folder/log.txt")},
        // Names too long for the file system are errors, not aborts.
        {"--scene", std::string(5000, 's')},
        {"--input", in(std::string(5000, 'i').c_str())},
        {"--content", in(std::string(5000, 'c').c_str())},
    };
    for (auto args : refused) {
        SCOPED_TRACE(args[0] + " " + args[1]);
        args.insert(args.end(), {"--data", data.string(), "--fresh", "--set", "tutorial=1"});
        EXPECT_EQ(RunBearworld(args), 2);
        std::vector<std::string> left;
        for (const auto& entry : fs::directory_iterator(data)) left.push_back(entry.path().filename().string());
        EXPECT_EQ(left, std::vector<std::string>{"keep.txt"});
    }
    // A data folder that is a file, or one whose name is too long, is
    // refused, and the file stays.
    EXPECT_EQ(RunBearworld({"--data", in("a-file"), "--fresh", "--scene", "sandbox", "--frames", "1"}), 2);
    EXPECT_EQ(RunBearworld({"--data", in(std::string(5000, 'd').c_str()), "--scene", "sandbox", "--frames", "1"}), 2);
    std::ifstream kept(dir.path / "a-file");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "x");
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
    EXPECT_EQ(report["settings"]["Bear_lv1"], 2);
    EXPECT_EQ(report["settings"]["tutorial"], 2);
    EXPECT_EQ(report["scenes"][0]["scene"], "level_1");
    EXPECT_TRUE(fs::exists(data / "level_1-events.jsonl"));

    EXPECT_EQ(RunBearworld({"--demo", "nosuch", "--data", data.string()}), 2);
}

// The default road is a first run: it empties the default data folder, but
// a folder named with --data only with --fresh.
TEST(Runner, TheDefaultRoadEmptiesTheDefaultDataFolderButNotOneGivenWithData) {
    TempDir dir;
    fs::path home = dir.path / "home", mine = dir.path / "mine";
    fs::create_directories(home);
    fs::create_directories(mine);
    std::ofstream(home / "old.txt") << "x";
    std::ofstream(mine / "old.txt") << "x";
    const char* before = std::getenv("BEARWORLD_DATA");
    const std::string saved = before ? before : "";
    setenv("BEARWORLD_DATA", home.c_str(), 1);
    EXPECT_EQ(RunBearworld({"--seconds", "1"}), 0);
    EXPECT_EQ(RunBearworld({"--seconds", "1", "--data", mine.string()}), 0);
    if (before) setenv("BEARWORLD_DATA", saved.c_str(), 1);
    else unsetenv("BEARWORLD_DATA");
    engine::DataFolder::SetPath("");
    EXPECT_FALSE(fs::exists(home / "old.txt"));
    EXPECT_TRUE(fs::exists(home / "whole-game-events.jsonl"));
    EXPECT_TRUE(fs::exists(mine / "old.txt"));
    EXPECT_TRUE(fs::exists(mine / "whole-game-report.json"));
}
