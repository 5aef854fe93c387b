#pragma once
// The game played live in a window: an SDL2 window with a GL 3.3 core
// context, one game frame per display refresh, the engine clock's frame time
// following the measured frame, the window's events turned into the engine's
// input, and each frame drawn through the engine's renderer (or, while none
// can be made, the window cleared to a plain colour).
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

namespace engine {
class Clock;
}

namespace bearworld {

class GameWindow {
public:
    // Null with a one-line reason when no window can be opened (no display).
    // Opens nothing in the engine: call it before anything is touched.
    static std::unique_ptr<GameWindow> Open(int width, int height, std::string& error);
    ~GameWindow();
    GameWindow(const GameWindow&) = delete;
    GameWindow& operator=(const GameWindow&) = delete;

    // Once the engine exists, before the first scene loads: the screen size
    // follows the window's drawable, and the renderer is made.
    void Start();
    // Before each frame: the window's events become input, and the clock's
    // frame time is the time since the last frame began. While the app is in
    // the background it waits for the window's events a little and moves the
    // clock's real time on instead. False once the window was closed.
    bool BeforeFrame(engine::Clock& clock);
    // After each frame: draws it, shows it and waits for the next refresh.
    void AfterFrame();
    // Frames shown, frames per second and the worst frame, in milliseconds.
    nlohmann::json Report() const;

    struct State;

private:
    explicit GameWindow(std::unique_ptr<State> state);
    std::unique_ptr<State> s_;
};

// A data folder of the run's own, removed when the run ends: where a demo
// that starts from an empty folder plays in the window.
class ScratchDataFolder {
public:
    // Null with a one-line reason when none can be made; `path` names it.
    static std::unique_ptr<ScratchDataFolder> Make(std::string& path, bool quiet, std::string& error);
    ~ScratchDataFolder();

private:
    explicit ScratchDataFolder(std::string path) : path_(std::move(path)) {}
    std::string path_;
};

// The frame time the clock takes for a measured frame: the measure, up to
// `mostSeconds`, within the runner's accepted range of frame times.
float FrameTimeFor(double measuredSeconds, double mostSeconds);

}  // namespace bearworld
