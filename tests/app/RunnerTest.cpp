#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "InputTimeline.h"
#include "Runner.h"
#include "RunnerOptions.h"

namespace fs = std::filesystem;
using bearworld::InputTimeline;
using bearworld::RunnerOptions;

namespace {
struct TempDir {
    fs::path path;
    TempDir() {
        path = fs::temp_directory_path() / ("bw-runner-" + std::to_string(::getpid()) + "-" +
                                            std::to_string(reinterpret_cast<uintptr_t>(this)));
        fs::create_directories(path);
    }
    ~TempDir() { fs::remove_all(path); }
};

int RunBearworld(std::vector<std::string> args) {
    args.insert(args.begin(), "bearworld");
    args.push_back("--quiet");
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    return bearworld::RunMain(static_cast<int>(argv.size()), argv.data());
}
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
        {{"--ads", "some"}, "--ads takes fill, nofill or never"},
        {{"--consent", "yes"}, "--consent takes"},
        {{"--network", "wifi"}, "--network takes online or offline"},
        {{"--remote", "x"}, "--remote takes KEY=VALUE"},
    };
    for (const Case& c : cases) {
        RunnerOptions o;
        std::string error;
        EXPECT_FALSE(bearworld::ParseOptions(c.args, o, error)) << c.args[0];
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
    }
}

TEST(Runner, BadInputLeavesTheDataFolderUntouched) {
    TempDir data;
    std::ofstream(data.path / "keep.txt") << "old";
    fs::path input = data.path / "input.txt";
    std::ofstream(input) << "0.5 key down Space\n1.0 hop\n";
    EXPECT_EQ(RunBearworld({"--data", data.path.string(), "--fresh", "--input", input.string()}), 2);
    EXPECT_EQ(RunBearworld({"--data", data.path.string(), "--fresh", "--scene", "no_such_scene"}), 2);
    EXPECT_EQ(RunBearworld({"--data", data.path.string(), "--fresh", "--scene", "99"}), 2);
    EXPECT_TRUE(fs::exists(data.path / "keep.txt"));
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
                        "7 choose 4 Options/Language Box\n",
                        error))
        << error;
    ASSERT_EQ(t.Events().size(), 13u);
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
             {"1 tap 1 2 3", "unexpected '3'"}}) {
        EXPECT_FALSE(t.Parse(text, error)) << text;
        EXPECT_NE(error.find(where), std::string::npos) << error;
    }
}
