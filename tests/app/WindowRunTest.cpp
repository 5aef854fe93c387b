// The runner in its window on a virtual X server of the test's own, played
// through the window system as a person would: keys held, a click where the
// pause button is, the window closed. Each run is the runner's own process;
// what it did is read from its report and data folder.
#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "Runner.h"
#include "WindowInput.h"
#include "engine/core/Object.h"
#include "engine/platform/Platform.h"
#include "engine/resource/Resources.h"
#include "engine/store/FileSystem.h"
#include "engine/store/TempFolder.h"
#include "engine/ui/RectTransform.h"
#include "tests/app/VirtualDisplay.h"

using nlohmann::json;
using namespace window_test;

namespace {

const std::string kPauseMenu = "GameManager/Canvas/Player UI/Pause Menu";
const std::string kPauseButton = "GameManager/Canvas/Player UI/Pause Button";
// GameManager's first line once it has started: the controls are up. The
// runner prints every log line at once on its console when not told --log.
const char* kStarted = "Start...........";
// The window the tests open (small, so that drawing keeps up on a busy
// machine), and the virtual screen's own size (full screen).
constexpr int kWidth = 960, kHeight = 540;
constexpr int kScreenWidth = 1920, kScreenHeight = 1080;

struct WindowSession {
    TempFolder folder;
    VirtualDisplay display{folder.Path()};
    pid_t runner = -1;
    std::string window;
    std::string scene = "hub";

    std::string File(const std::string& name) const { return folder.File(name); }
    // The runner in a window on the hub, tutorial done, on a fresh data folder.
    void Start(std::vector<std::string> more,
               const std::string& size = std::to_string(kWidth) + "x" + std::to_string(kHeight)) {
        std::vector<std::string> args = {BEARWORLD_RUNNER, "--window", "--window-size", size, "--scene", scene, "--set", "tutorial=2", "--fresh",
                                         "--data", File("data"),
                                         "--report", File("report.json"), "--watch", kPauseMenu,
                                         "--trace", File("trace.jsonl")};
        args.insert(args.end(), more.begin(), more.end());
        std::filesystem::create_directory(File("data"));
        runner = window_test::Start(args, display.Environment(), File("output.txt"));
        window = display.FindWindow();
    }
    // Holds until the game's controls are up (or the run ended), then gives
    // the window the keyboard.
    bool Ready() {
        if (window.empty() || !WaitForText(File("output.txt"), kStarted, 30000ms)) return false;
        display.Tool({"windowfocus", "--sync", window});
        return true;
    }
    int End(std::chrono::milliseconds limit = 10000ms) { return Wait(runner, limit); }
    // Closes the window as its close button would, and waits for the run.
    int Close() {
        // The window takes a few frames to act on what was sent before, and
        // a frame can take a while on a busy machine.
        std::this_thread::sleep_for(1500ms);
        EXPECT_TRUE(display.AskToClose(window)) << Whereabouts();
        return End();
    }
    // What a failed close found: whether the runner still runs (or how it
    // ended), and the windows of its name on the display now.
    std::string Whereabouts() {
        int status = 0;
        std::string runnerState = "running";
        if (waitpid(runner, &status, WNOHANG) == runner) {
            runnerState = WIFEXITED(status)     ? "exited with " + std::to_string(WEXITSTATUS(status))
                          : WIFSIGNALED(status) ? "ended by signal " + std::to_string(WTERMSIG(status))
                                                : "ended";
            runner = -1;
        }
        return "window " + window + "; the runner " + runnerState + "; windows named so now: " +
               display.Tool({"search", "--name", "Bear World"}) + "; its output:\n" + ReadFile(File("output.txt"));
    }
    json Report() const { return json::parse(ReadFile(File("report.json")), nullptr, false); }
    bool PauseMenuOpen() const { return Report()["watch"][kPauseMenu].value("active", false); }
    // Holds until the last frame of the run's trace shows what `seen` looks
    // for in its watched objects, as long as a busy machine takes to play the
    // frames that act on an input.
    bool TraceShows(const std::function<bool(const json& objects)>& seen, std::chrono::milliseconds limit = 15000ms) const {
        return TraceFrameShows([&](const json& frame) { return frame["objects"].is_object() && seen(frame["objects"]); },
                               limit);
    }
    bool TraceFrameShows(const std::function<bool(const json& frame)>& seen, std::chrono::milliseconds limit = 15000ms) const {
        for (auto until = std::chrono::steady_clock::now() + limit; std::chrono::steady_clock::now() < until;) {
            if (json frame = LastTraceFrame(); frame.is_object() && seen(frame)) return true;
            std::this_thread::sleep_for(50ms);
        }
        return false;
    }
    std::vector<json> TraceFrames() const {
        std::ifstream in(File("trace.jsonl"));
        std::vector<json> frames;
        for (std::string line; std::getline(in, line);)
            if (json frame = json::parse(line, nullptr, false); frame.is_object()) frames.push_back(frame);
        return frames;
    }
    json LastTraceFrame() const {
        std::vector<json> frames = TraceFrames();
        return frames.empty() ? json() : frames.back();
    }
    // Holds until the window's title shows `seen`, as long as `TraceShows`.
    bool TitleShows(const std::function<bool(const std::string&)>& seen) const {
        for (auto until = std::chrono::steady_clock::now() + 15000ms; std::chrono::steady_clock::now() < until;) {
            std::string title = display.Tool({"getwindowname", window});
            if (!title.empty() && title.back() == '\n') title.pop_back();
            if (seen(title)) return true;
            std::this_thread::sleep_for(50ms);
        }
        return false;
    }
    // Holds until the window system gives the window this size.
    bool WindowSizeIs(int width, int height) const {
        const std::string want = "Geometry: " + std::to_string(width) + "x" + std::to_string(height);
        for (auto until = std::chrono::steady_clock::now() + 15000ms; std::chrono::steady_clock::now() < until;) {
            if (display.Tool({"getwindowgeometry", window}).find(want) != std::string::npos) return true;
            std::this_thread::sleep_for(50ms);
        }
        return false;
    }
    bool TraceShowsPauseMenu(bool open, std::chrono::milliseconds limit = 15000ms) const {
        return TraceShows(
            [open](const json& objects) {
                return objects[kPauseMenu].is_object() && objects[kPauseMenu].value("active", !open) == open;
            },
            limit);
    }
};

// Where the pause button is in a window of this size: its screen
// rectangle, with the window's y running down.
struct WindowRect {
    int x0 = -1, y0 = -1, x1 = -1, y1 = -1;
    bool Contains(int x, int y) const { return x >= x0 && x < x1 && y >= y0 && y < y1; }
};
WindowRect PauseButtonRect(int width = kWidth, int height = kHeight) {
    TempFolder folder;
    std::ofstream(folder.File("input.txt")) << "# nothing\n";
    std::vector<std::string> args = {"bearworld", "--quiet", "--fresh", "--data", folder.File("data"),
                                     "--input", folder.File("input.txt"), "--scene", "hub",
                                     "--set", "tutorial=2", "--frames", "30"};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    WindowRect rect;
    bearworld::RunMain(static_cast<int>(argv.size()), argv.data(), [&](double) {
        engine::Platform::SetScreenSize(width, height);
        if (engine::Object* button = engine::Object::Find(kPauseButton)) {
            const engine::Rect r = button->GetComponent<engine::RectTransform>()->ScreenRect();
            rect = {static_cast<int>(r.XMin()), height - static_cast<int>(r.YMax()), static_cast<int>(r.XMax()),
                    height - static_cast<int>(r.YMin())};
        }
    });
    engine::Resources::SetContentFolder(BEARWORLD_CONTENT_DIR);
    engine::DataFolder::SetPath("");
    return rect;
}
std::pair<int, int> PauseButtonInWindow(int width = kWidth, int height = kHeight) {
    const WindowRect r = PauseButtonRect(width, height);
    return {(r.x0 + r.x1) / 2, (r.y0 + r.y1) / 2};
}

}  // namespace

// The Must-show run: W held down through the window system walks the bear.
// The key goes down once the game's controls are up and the window has the
// keyboard, and is held until the run's trace shows the bear walked, however
// long a busy machine takes to get there.
// A failed window test must not stop the whole run: the programs it starts
// keep none of its descriptors (the test runner waits for its output pipe
// to close), and asking a window that is gone to close fails instead of
// ending the test's process, which would leave its server behind.
TEST(WindowRun, WhatAWindowTestStartsHoldsNoneOfItsDescriptors) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    const auto holds = [&](pid_t pid) {
        const std::string pipeName = std::filesystem::read_symlink("/proc/self/fd/" + std::to_string(fds[1])).string();
        for (const auto& entry : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/fd")) {
            std::error_code ignored;
            if (std::filesystem::read_symlink(entry.path(), ignored).string() == pipeName) return true;
        }
        return false;
    };
    {
        TempFolder folder;
        VirtualDisplay display{folder.Path()};
        ASSERT_TRUE(display.Ok()) << "no virtual X server (Xvfb; scripts/setup installs it)";
        EXPECT_FALSE(holds(display.Server())) << "the X server";
        const pid_t sleeper = Start({"sleep", "30"}, display.Environment());
        ASSERT_GT(sleeper, 0);
        EXPECT_FALSE(holds(sleeper)) << "a program the test started";
        kill(sleeper, SIGKILL);
        Wait(sleeper, 5000ms);
        EXPECT_FALSE(display.AskToClose("12345")) << "no such window";
    }
    close(fds[0]);
    close(fds[1]);
}

TEST(WindowRun, KeysSentThroughTheWindowSystemMoveTheBear) {
    WindowSession s;
    ASSERT_TRUE(s.display.Ok()) << "no virtual X server (Xvfb; scripts/setup installs it)";
    s.Start({"--seconds", "10", "--watch", "Player"}, "1280x720");
    ASSERT_TRUE(s.Ready()) << ReadFile(s.File("output.txt"));
    s.display.Tool({"keydown", "w"});
    EXPECT_TRUE(s.TraceShows([](const json& objects) {
        const json& at = objects["Player"]["position"];
        return at.is_array() && at[2].get<double>() > 3;
    })) << ReadFile(s.File("output.txt"));
    s.display.Tool({"keyup", "w"});
    EXPECT_EQ(s.End(60000ms), 0) << ReadFile(s.File("output.txt"));
    json report = s.Report();
    ASSERT_TRUE(report.is_object());
    const json& at = report["watch"]["Player"]["position"];
    EXPECT_GT(at[2].get<double>(), 3) << "the bear walked north from its spawn at the origin: " << at;
    // Ten seconds of the display's frames, in real time: the run ends with
    // the first frame that reaches them, so past them by less than its
    // longest frame (at least ten a second even in the sanitizer build on a
    // busy machine).
    const double realSeconds = report["realSeconds"].get<double>();
    EXPECT_GE(realSeconds, 10 - 1e-6);
    EXPECT_LE(realSeconds, 10 + report["window"]["worstFrameMs"].get<double>() / 1000 + 1e-6) << report["window"];
    EXPECT_GT(report["window"]["frames"].get<int>(), 100);
    EXPECT_EQ(report["window"]["width"], 1280);
}

// A key held on the stick through a resize keeps the bear running: the
// window turned upright lays the stick out smaller elsewhere, and the
// key's thumb, kept to the old place, pushed it a little way off its
// centre, so the bear slowed to a walk (and the knob stood off the stick).
// The bear's speed is read in the game's own time, a while after the
// resize and a while before it.
TEST(WindowRun, AKeyHeldOnTheStickThroughAResizeKeepsTheBearRunning) {
    WindowSession s;
    ASSERT_TRUE(s.display.Ok()) << "no virtual X server (Xvfb; scripts/setup installs it)";
    s.Start({"--watch", "Player"}, "1280x720");
    ASSERT_TRUE(s.Ready()) << ReadFile(s.File("output.txt"));
    auto x = [](const json& frame) { return frame["objects"]["Player"]["position"][0].get<double>(); };
    auto time = [](const json& frame) { return frame["time"].get<double>(); };
    // West from the spawn, where the hub lies open for tens of metres.
    s.display.Tool({"keydown", "a"});
    EXPECT_TRUE(s.TraceFrameShows([&](const json& frame) { return frame["objects"].is_object() && x(frame) < -5; }));
    const double before = time(s.LastTraceFrame());
    s.display.Tool({"windowsize", "--sync", s.window, "540", "960"});
    EXPECT_TRUE(s.WindowSizeIs(540, 960));
    const double resized = time(s.LastTraceFrame());
    EXPECT_TRUE(s.TraceFrameShows([&](const json& frame) { return time(frame) > resized + 1.7; }));
    s.display.Tool({"keyup", "a"});
    EXPECT_EQ(s.Close(), 0);
    // Metres a second between the frames nearest two moments.
    const std::vector<json> frames = s.TraceFrames();
    auto at = [&](double t) {
        return *std::min_element(frames.begin(), frames.end(), [&](const json& a, const json& b) {
            return std::abs(time(a) - t) < std::abs(time(b) - t);
        });
    };
    auto speed = [&](double from, double to) {
        const json a = at(from), b = at(to);
        return std::abs(x(b) - x(a)) / std::max(1e-6, time(b) - time(a));
    };
    const double running = speed(before - 0.3, before), after = speed(resized + 0.8, resized + 1.6);
    EXPECT_GT(running, 6) << "the bear ran before the resize";
    EXPECT_GT(after, running * 0.9) << "metres a second: " << running << " before, " << after << " after";
}

TEST(WindowRun, AClickOnThePauseButtonOpensThePauseMenu) {
    const auto [x, y] = PauseButtonInWindow();
    ASSERT_GE(x, 0);
    WindowSession s;
    ASSERT_TRUE(s.display.Ok()) << "no virtual X server (Xvfb; scripts/setup installs it)";
    s.Start({});
    ASSERT_TRUE(s.Ready()) << ReadFile(s.File("output.txt"));
    s.display.Tool({"mousemove", "--window", s.window, std::to_string(x), std::to_string(y), "click", "1"});
    EXPECT_TRUE(s.TraceShowsPauseMenu(true));
    EXPECT_EQ(s.Close(), 0);
    EXPECT_TRUE(s.PauseMenuOpen());
}

// A first run's loader shows its ad, which the window draws with its close
// box (and says so in its title); a click on the box closes it, and the
// game hears the close.
TEST(WindowRun, TheLoadersAdClosesByAClickOnItsCloseBox) {
    WindowSession s;
    ASSERT_TRUE(s.display.Ok()) << "no virtual X server (Xvfb; scripts/setup installs it)";
    s.scene = "0";
    s.Start({"--events", s.File("events.jsonl")});
    ASSERT_FALSE(s.window.empty()) << ReadFile(s.File("output.txt"));
    auto adUp = [](const std::string& title) { return title.find("an ad") != std::string::npos; };
    ASSERT_TRUE(s.TitleShows(adUp)) << ReadFile(s.File("output.txt"));
    const bearworld::AdCloseBox box = bearworld::AdCloseBoxFor(kWidth, kHeight);
    const int x = static_cast<int>(box.x + box.side / 2), y = kHeight - static_cast<int>(box.y + box.side / 2);
    s.display.Tool({"mousemove", "--window", s.window, std::to_string(x), std::to_string(y), "click", "1"});
    EXPECT_TRUE(s.TitleShows([](const std::string& title) { return title == "Bear World"; }));
    EXPECT_EQ(s.Close(), 0);
    EXPECT_NE(ReadFile(s.File("events.jsonl")).find("\"ad_inter_open_show\""), std::string::npos)
        << "the game heard the close";
}

// A machine that stalls (here the runner stopped for a second and a half)
// gives the window one long frame: the game plays it as no more than the
// physics catches up on in a frame (the engine's 8 steps of 0.02 s), so
// what moves goes on from where it was instead of jumping ahead, and real
// time still keeps to the wall's.
TEST(WindowRun, AStalledFrameSlowsTheGameInsteadOfMakingItJump) {
    WindowSession s;
    ASSERT_TRUE(s.display.Ok()) << "no virtual X server (Xvfb; scripts/setup installs it)";
    s.Start({});
    ASSERT_TRUE(s.Ready()) << ReadFile(s.File("output.txt"));
    ASSERT_TRUE(s.TraceFrameShows([](const json& frame) { return frame["time"].get<double>() > 0.5; }));
    const double before = s.LastTraceFrame()["time"].get<double>();
    kill(s.runner, SIGSTOP);
    std::this_thread::sleep_for(1500ms);  // the stall itself
    kill(s.runner, SIGCONT);
    EXPECT_TRUE(s.TraceFrameShows([&](const json& frame) { return frame["time"].get<double>() > before + 0.5; }));
    EXPECT_EQ(s.Close(), 0);
    double longest = 0;
    const std::vector<json> frames = s.TraceFrames();
    for (size_t i = 1; i < frames.size(); ++i)
        longest = std::max(longest, frames[i]["time"].get<double>() - frames[i - 1]["time"].get<double>());
    EXPECT_LE(longest, 0.16 + 1e-3) << "the game's longest frame, in seconds";
    json report = s.Report();
    ASSERT_TRUE(report.is_object()) << ReadFile(s.File("output.txt"));
    EXPECT_GE(report["window"]["worstFrameMs"].get<double>(), 1400) << "the stall was one frame";
    EXPECT_GE(report["realSeconds"].get<double>() - report["seconds"].get<double>(), 1.2) << "real time went on";
}

// Escape opens the menu; a second Escape closes it.
TEST(WindowRun, EscapeOpensAndClosesThePauseMenu) {
    for (int presses : {1, 2}) {
        WindowSession s;
        ASSERT_TRUE(s.display.Ok()) << "no virtual X server (Xvfb; scripts/setup installs it)";
        s.Start({});
        ASSERT_TRUE(s.Ready()) << ReadFile(s.File("output.txt"));
        // Each press once the game has acted on the one before.
        for (int i = 0; i < presses; ++i) {
            s.display.Tool({"key", "Escape"});
            ASSERT_TRUE(s.TraceShowsPauseMenu(i % 2 == 0)) << "after press " << i + 1;
        }
        EXPECT_EQ(s.Close(), 0);
        EXPECT_EQ(s.PauseMenuOpen(), presses == 1) << presses << " presses";
    }
}

// Escape in the options (opened from the pause menu by taps) goes back to
// the pause menu, open as it was; a second Escape closes that.
TEST(WindowRun, EscapeInTheOptionsGoesBackToThePauseMenu) {
    const std::string options = kPauseMenu + "/Options";
    WindowSession s;
    ASSERT_TRUE(s.display.Ok()) << "no virtual X server (Xvfb; scripts/setup installs it)";
    std::ofstream(s.File("input.txt")) << "2 tap " << kPauseButton << "\n3 tap " << kPauseMenu << "/Main/Buttons/Options\n";
    s.Start({"--input", s.File("input.txt"), "--watch", options});
    ASSERT_TRUE(s.Ready()) << ReadFile(s.File("output.txt"));
    auto shows = [&](bool optionsOpen, bool menuOpen) {
        return s.TraceShows([&](const json& objects) {
            return objects[options].value("active", !optionsOpen) == optionsOpen &&
                   objects[kPauseMenu].value("active", !menuOpen) == menuOpen;
        });
    };
    ASSERT_TRUE(shows(true, true)) << "the taps opened the options";
    s.display.Tool({"key", "Escape"});
    EXPECT_TRUE(shows(false, true)) << "back to the pause menu";
    s.display.Tool({"key", "Escape"});
    EXPECT_TRUE(shows(false, false)) << "and back to play";
    EXPECT_EQ(s.Close(), 0);
}

// Closing the window is the app's quit: the run ends there (no time limit
// was given), quit callbacks run and what the game wrote is saved, here the
// shadow quality the game manager writes at its start without a save of its own.
TEST(WindowRun, ClosingTheWindowEndsTheRunAndSaves) {
    WindowSession s;
    ASSERT_TRUE(s.display.Ok()) << "no virtual X server (Xvfb; scripts/setup installs it)";
    s.Start({});
    ASSERT_TRUE(s.Ready()) << ReadFile(s.File("output.txt"));
    EXPECT_EQ(s.Close(), 0);
    json report = s.Report();
    ASSERT_TRUE(report.is_object()) << ReadFile(s.File("output.txt"));
    EXPECT_EQ(report["settings"].value("shadows", -1), 1) << report["settings"];
    EXPECT_GT(report["window"]["frames"].get<int>(), 0);
    EXPECT_LT(report["realSeconds"].get<double>(), 30);
}

// The screen the game sees follows the window: resized, and full screen by
// F11 (the whole virtual screen).
TEST(WindowRun, TheGamesScreenFollowsTheWindowsSize) {
    struct Case {
        std::vector<std::vector<std::string>> tools;
        std::vector<int> screen;
    };
    const std::vector<Case> cases = {
        {{}, {1280, 720}},
        {{{"windowsize", "--sync", "WINDOW", "800", "600"}}, {800, 600}},
        {{{"key", "F11"}}, {kScreenWidth, kScreenHeight}},
    };
    for (const Case& c : cases) {
        WindowSession s;
        ASSERT_TRUE(s.display.Ok()) << "no virtual X server (Xvfb; scripts/setup installs it)";
        s.Start({"--watch", kPauseButton}, "1280x720");
        ASSERT_TRUE(s.Ready()) << ReadFile(s.File("output.txt"));
        const json before = s.LastTraceFrame()["objects"][kPauseButton]["position"];
        for (std::vector<std::string> tool : c.tools) {
            for (std::string& word : tool)
                if (word == "WINDOW") word = s.window;
            s.display.Tool(tool);
        }
        if (!c.tools.empty()) {
            // Until the window has its new size and the game has laid its
            // controls out on it, as long as a busy machine takes.
            EXPECT_TRUE(s.WindowSizeIs(c.screen[0], c.screen[1])) << s.display.Tool({"getwindowgeometry", s.window});
            EXPECT_TRUE(s.TraceShows([&](const json& objects) {
                return objects[kPauseButton].is_object() && objects[kPauseButton]["position"] != before;
            }));
        }
        EXPECT_EQ(s.Close(), 0);
        EXPECT_EQ(s.Report()["window"]["screen"], c.screen) << c.tools.size() << " steps";
    }
}

// The virtual server runs no window manager, the one that gives a window
// the whole screen on a desktop: F11 there still fills the screen, so the
// game's picture is the window's and a click lands on what is drawn under
// it (it stayed a 1280x720 window showing a corner of a 1920x1080 picture,
// and clicks landed a third of the screen above their place); F11 again
// gives the window back its place. The click comes as soon as the window
// has the screen, as a person's does: on a busy machine the window reads
// it together with its new size, and it was lost, tested against the
// controls where the old screen had them.
TEST(WindowRun, FullScreenWithoutAWindowManagerFillsTheScreen) {
    const auto [x, y] = PauseButtonInWindow(kScreenWidth, kScreenHeight);
    ASSERT_GE(x, 0);
    WindowSession s;
    ASSERT_TRUE(s.display.Ok()) << "no virtual X server (Xvfb; scripts/setup installs it)";
    s.Start({}, "1280x720");
    ASSERT_TRUE(s.Ready()) << ReadFile(s.File("output.txt"));
    s.display.Tool({"key", "F11"});
    EXPECT_TRUE(s.WindowSizeIs(kScreenWidth, kScreenHeight)) << s.display.Tool({"getwindowgeometry", s.window});
    s.display.Tool({"mousemove", "--window", s.window, std::to_string(x), std::to_string(y), "click", "1"});
    EXPECT_TRUE(s.TraceShowsPauseMenu(true));
    s.display.Tool({"key", "F11"});
    EXPECT_TRUE(s.WindowSizeIs(1280, 720)) << s.display.Tool({"getwindowgeometry", s.window});
    EXPECT_EQ(s.Close(), 0);
    EXPECT_EQ(s.Report()["window"]["screen"], std::vector<int>({1280, 720}));
}

// The same without the race: the runner held while the window takes the
// screen as F11 gives it on a bare display, and while a click lands on the
// pause button where the full screen draws it but the old one has none.
// Let go, the runner reads the new size and the click in one look; the
// click waits for the frame that lays the controls out on the new screen.
TEST(WindowRun, AClickReadWithANewScreenSizeLandsOnTheNewLayout) {
    const WindowRect full = PauseButtonRect(kScreenWidth, kScreenHeight), old = PauseButtonRect(1280, 720);
    const int x = (std::max(old.x1, full.x0) + full.x1) / 2, y = (std::max(old.y1, full.y0) + full.y1) / 2;
    ASSERT_TRUE(full.Contains(x, y) && !old.Contains(x, y)) << x << "," << y;
    WindowSession s;
    ASSERT_TRUE(s.display.Ok()) << "no virtual X server (Xvfb; scripts/setup installs it)";
    s.Start({}, "1280x720");
    ASSERT_TRUE(s.Ready()) << ReadFile(s.File("output.txt"));
    kill(s.runner, SIGSTOP);
    s.display.Tool({"windowmove", "--sync", s.window, "0", "0"});
    s.display.Tool({"windowsize", "--sync", s.window, std::to_string(kScreenWidth), std::to_string(kScreenHeight)});
    s.display.Tool({"mousemove", "--window", s.window, std::to_string(x), std::to_string(y), "click", "1"});
    kill(s.runner, SIGCONT);
    EXPECT_TRUE(s.TraceShowsPauseMenu(true));
    EXPECT_EQ(s.Close(), 0);
    EXPECT_EQ(s.Report()["window"]["screen"], std::vector<int>({kScreenWidth, kScreenHeight}));
}

// Taken off the screen (minimised, unmapped), the app is in the background:
// no frames run while real time goes on, and put back it plays on.
TEST(WindowRun, OffTheScreenNoFramesRunAndRealTimeGoesOn) {
    WindowSession s;
    ASSERT_TRUE(s.display.Ok()) << "no virtual X server (Xvfb; scripts/setup installs it)";
    // A small window, so that drawing keeps up on a busy machine.
    s.Start({"--seconds", "5"}, "320x180");
    ASSERT_TRUE(s.Ready()) << ReadFile(s.File("output.txt"));
    s.display.Tool({"windowunmap", "--sync", s.window});
    std::this_thread::sleep_for(2000ms);
    s.display.Tool({"windowmap", "--sync", s.window});
    EXPECT_EQ(s.End(), 0);
    json report = s.Report();
    ASSERT_TRUE(report.is_object()) << ReadFile(s.File("output.txt"));
    EXPECT_NEAR(report["realSeconds"].get<double>(), 5, 0.1);
    // About three seconds' frames of the five: the other two were away.
    EXPECT_LT(report["frames"].get<int>(), 4 * 60) << report["window"];
    EXPECT_GT(report["frames"].get<int>(), 60) << report["window"];
}

// The window keeps the player's data folder: played from the first scene,
// and also for a demo that starts from an empty folder (it plays in one of
// its own).
TEST(WindowRun, TheWindowNeverEmptiesTheDataFolder) {
    for (std::vector<std::string> more : {std::vector<std::string>{}, std::vector<std::string>{"--demo", "whole-game"}}) {
        TempFolder folder;
        VirtualDisplay display(folder.Path());
        ASSERT_TRUE(display.Ok()) << "no virtual X server (Xvfb; scripts/setup installs it)";
        std::filesystem::create_directory(folder.File("data"));
        std::ofstream(folder.File("data/keep.txt")) << "kept";
        std::vector<std::string> args = {BEARWORLD_RUNNER, "--window", "--seconds", "2", "--quiet"};
        args.insert(args.end(), more.begin(), more.end());
        std::vector<std::string> env = display.Environment();
        std::erase_if(env, [](const std::string& v) { return v.rfind("BEARWORLD_DATA=", 0) == 0; });
        env.push_back("BEARWORLD_DATA=" + folder.File("data"));
        EXPECT_EQ(Wait(Start(args, env, folder.File("output.txt")), 15000ms), 0) << ReadFile(folder.File("output.txt"));
        EXPECT_EQ(ReadFile(folder.File("data/keep.txt")), "kept") << more.size();
    }
}

// No display: one line, status 2, and the data folder as it was, --fresh
// and --set notwithstanding.
TEST(WindowRun, WithoutADisplayItSaysSoInOneLineAndTouchesNothing) {
    TempFolder folder;
    std::filesystem::create_directory(folder.File("data"));
    std::ofstream(folder.File("data/keep.txt")) << "kept";
    pid_t pid = Start({BEARWORLD_RUNNER, "--window", "--fresh", "--set", "tutorial=2", "--data", folder.File("data")},
                      EnvironmentWith(""), folder.File("output.txt"));
    EXPECT_EQ(Wait(pid, 10000ms), 2);
    const std::string out = ReadFile(folder.File("output.txt"));
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1) << out;
    EXPECT_NE(out.find("no display"), std::string::npos) << out;
    std::vector<std::string> left;
    for (const auto& e : std::filesystem::directory_iterator(folder.File("data")))
        left.push_back(e.path().filename().string());
    EXPECT_EQ(left, std::vector<std::string>{"keep.txt"});
}
