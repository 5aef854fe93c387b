#include "WindowRun.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <filesystem>
#include <map>
#include <thread>

#include "BareDisplay.h"
#include "RunnerOptions.h"
#include "WindowInput.h"
#include "engine/log/Log.h"
#include "engine/platform/Platform.h"
#include "engine/render/FrameRenderer.h"
#include "engine/time/Time.h"

namespace bearworld {

using engine::KeyCode;
using engine::Vector2;
using Seconds = std::chrono::duration<double>;
using SteadyClock = std::chrono::steady_clock;

namespace {

// How long one look for events waits while the app is in the background.
constexpr int kBackgroundWaitMs = 50;
// The refresh assumed where the display tells none.
constexpr int kDefaultRefresh = 60;
// Fingers take touch ids from 1 to this; the mouse is 0.
constexpr int kMaxFingers = 32;

KeyCode KeyFromScancode(SDL_Scancode sc) {
    auto offset = [](KeyCode first, int by) { return static_cast<KeyCode>(static_cast<int>(first) + by); };
    if (sc >= SDL_SCANCODE_A && sc <= SDL_SCANCODE_Z) return offset(KeyCode::A, sc - SDL_SCANCODE_A);
    if (sc >= SDL_SCANCODE_1 && sc <= SDL_SCANCODE_9) return offset(KeyCode::Digit1, sc - SDL_SCANCODE_1);
    if (sc >= SDL_SCANCODE_F1 && sc <= SDL_SCANCODE_F12) return offset(KeyCode::F1, sc - SDL_SCANCODE_F1);
    switch (sc) {
        case SDL_SCANCODE_0: return KeyCode::Digit0;
        case SDL_SCANCODE_ESCAPE: return KeyCode::Escape;
        case SDL_SCANCODE_SPACE: return KeyCode::Space;
        case SDL_SCANCODE_RETURN:
        case SDL_SCANCODE_KP_ENTER: return KeyCode::Return;
        case SDL_SCANCODE_BACKSPACE: return KeyCode::Backspace;
        case SDL_SCANCODE_TAB: return KeyCode::Tab;
        case SDL_SCANCODE_DELETE: return KeyCode::Delete;
        case SDL_SCANCODE_LSHIFT: return KeyCode::LeftShift;
        case SDL_SCANCODE_RSHIFT: return KeyCode::RightShift;
        case SDL_SCANCODE_LCTRL: return KeyCode::LeftControl;
        case SDL_SCANCODE_RCTRL: return KeyCode::RightControl;
        case SDL_SCANCODE_LALT: return KeyCode::LeftAlt;
        case SDL_SCANCODE_RALT: return KeyCode::RightAlt;
        case SDL_SCANCODE_UP: return KeyCode::UpArrow;
        case SDL_SCANCODE_DOWN: return KeyCode::DownArrow;
        case SDL_SCANCODE_LEFT: return KeyCode::LeftArrow;
        case SDL_SCANCODE_RIGHT: return KeyCode::RightArrow;
        default: return KeyCode::None;
    }
}

bool Set(const char* name) {
    const char* v = std::getenv(name);
    return v && *v;
}

// The few GL calls the plain-colour frame and the ad's screen need, looked
// up on the context.
struct ClearCalls {
    void (*viewport)(int, int, int, int) = nullptr;
    void (*clearColor)(float, float, float, float) = nullptr;
    void (*clear)(unsigned) = nullptr;
    void (*scissor)(int, int, int, int) = nullptr;
    void (*enable)(unsigned) = nullptr;
    void (*disable)(unsigned) = nullptr;
    bool Ready() const { return viewport && clearColor && clear; }
    bool CanCut() const { return Ready() && scissor && enable && disable; }
    // A rectangle of one colour, in drawable pixels from the bottom left.
    void Fill(int x, int y, int w, int h, float r, float g, float b) const {
        scissor(x, y, std::max(0, w), std::max(0, h));
        clearColor(r, g, b, 1);
        clear(kColorBufferBit);
    }
    static constexpr unsigned kColorBufferBit = 0x4000;
    static constexpr unsigned kScissorTest = 0x0C11;
};

// The ad screen's word, in blocks: rows from the top, one letter a block.
constexpr const char* kAdWord[] = {
    ".###. ####.",
    "#...# #...#",
    "#...# #...#",
    "##### #...#",
    "#...# #...#",
    "#...# #...#",
    "#...# ####.",
};

const char* const kTitle = "Bear World";
const char* const kAdTitle = "Bear World - an ad: its close box is at the top right (or press Escape)";

}  // namespace

std::unique_ptr<ScratchDataFolder> ScratchDataFolder::Make(std::string& path, bool quiet, std::string& error) {
    std::error_code ec;
    std::string pattern = (std::filesystem::temp_directory_path(ec) / "bearworld-window-XXXXXX").string();
    if (ec || !mkdtemp(pattern.data())) {
        error = "--window: cannot make a scratch data folder for the demo";
        return nullptr;
    }
    path = pattern;
    if (!quiet)
        std::fprintf(stderr, "bearworld: the demo starts from an empty data folder: it plays in %s, not in yours\n",
                     path.c_str());
    return std::unique_ptr<ScratchDataFolder>(new ScratchDataFolder(pattern));
}

ScratchDataFolder::~ScratchDataFolder() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

float FrameTimeFor(double measured, double most) {
    return static_cast<float>(std::clamp(std::min(measured, most), kMinFrameTime, kMaxFrameTime));
}

struct GameWindow::State {
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    std::unique_ptr<engine::FrameRenderer> renderer;
    ClearCalls gl;
    WindowInput input;
    int drawWidth = 0, drawHeight = 0;
    int refresh = kDefaultRefresh;
    bool closed = false;
    bool mouseDown = false;
    std::map<SDL_FingerID, int> fingers;

    // Pacing and its measure.
    SteadyClock::time_point lastStart, nextDeadline;
    bool started = false;
    long frames = 0;
    double playedSeconds = 0;
    double worst = 0;

    ~State() {
        renderer.reset();
        if (context) SDL_GL_DeleteContext(context);
        if (window) SDL_DestroyWindow(window);
        SDL_Quit();
    }

    // Screen pixels, origin bottom left, of a point in window coordinates.
    Vector2 ScreenPoint(int x, int y) const {
        int w = 1, h = 1;
        SDL_GetWindowSize(window, &w, &h);
        float sx = static_cast<float>(drawWidth) / static_cast<float>(std::max(1, w));
        float sy = static_cast<float>(drawHeight) / static_cast<float>(std::max(1, h));
        return {(static_cast<float>(x) + 0.5f) * sx, static_cast<float>(drawHeight) - (static_cast<float>(y) + 0.5f) * sy};
    }
    Vector2 FingerPoint(float x, float y) const {
        return {x * static_cast<float>(drawWidth), (1 - y) * static_cast<float>(drawHeight)};
    }
    int FingerId(SDL_FingerID finger, bool begin) {
        if (auto it = fingers.find(finger); it != fingers.end()) return it->second;
        if (!begin) return -1;
        for (int id = 1; id <= kMaxFingers; ++id) {
            bool used = std::any_of(fingers.begin(), fingers.end(), [&](const auto& f) { return f.second == id; });
            if (!used) return fingers[finger] = id;
        }
        return -1;
    }

    // Set when the screen the game sees took a new size in this look at
    // the window's events.
    bool resized = false;
    void FollowDrawableSize() {
        SDL_GL_GetDrawableSize(window, &drawWidth, &drawHeight);
        drawWidth = std::max(1, drawWidth);
        drawHeight = std::max(1, drawHeight);
        if (drawWidth != engine::Platform::ScreenWidth() || drawHeight != engine::Platform::ScreenHeight()) {
            engine::Platform::SetScreenSize(drawWidth, drawHeight);
            resized = true;
        }
    }

    // The simulated networks draw no ad: while one is on screen the window
    // covers the game with it, and its close box where a click closes it.
    bool adShown = false;
    void ShowAd() {
        const bool up = AdOnScreen();
        if (up != adShown) {
            adShown = up;
            SDL_SetWindowTitle(window, up ? kAdTitle : kTitle);
        }
        if (!up || !gl.CanCut()) return;
        gl.viewport(0, 0, drawWidth, drawHeight);
        gl.enable(ClearCalls::kScissorTest);
        gl.Fill(0, 0, drawWidth, drawHeight, 0.12f, 0.12f, 0.14f);
        // "AD" in the middle, so that the screen says what it is.
        const int rows = static_cast<int>(std::size(kAdWord)), columns = static_cast<int>(std::strlen(kAdWord[0]));
        const int cell = std::max(2, std::min(drawWidth / (columns * 3), drawHeight / (rows * 4)));
        const int left = (drawWidth - columns * cell) / 2, top = (drawHeight + rows * cell) / 2;
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < columns; ++c)
                if (kAdWord[r][c] == '#') gl.Fill(left + c * cell, top - (r + 1) * cell, cell, cell, 0.5f, 0.5f, 0.55f);
        const AdCloseBox box = AdCloseBoxFor(drawWidth, drawHeight);
        const int x = static_cast<int>(box.x), y = static_cast<int>(box.y), side = static_cast<int>(box.side);
        gl.Fill(x, y, side, side, 0.9f, 0.9f, 0.9f);
        // Its cross, both diagonals in small squares.
        const int dot = std::max(2, side / 10), steps = side * 6 / 10 / std::max(1, dot / 2);
        const int from = side / 5, span = side - 2 * from - dot;
        for (int i = 0; i <= steps; ++i) {
            const int along = steps ? span * i / steps : 0;
            gl.Fill(x + from + along, y + from + along, dot, dot, 0.15f, 0.15f, 0.15f);
            gl.Fill(x + from + along, y + side - from - dot - along, dot, dot, 0.15f, 0.15f, 0.15f);
        }
        gl.disable(ClearCalls::kScissorTest);
    }

    // Where the window was before full screen.
    int windowedX = 0, windowedY = 0, windowedWidth = 0, windowedHeight = 0;
    void ToggleFullScreen() {
        const bool full = SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN_DESKTOP;
        if (!full) {
            SDL_GetWindowPosition(window, &windowedX, &windowedY);
            SDL_GetWindowSize(window, &windowedWidth, &windowedHeight);
        }
        if (SDL_SetWindowFullscreen(window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP) != 0) {
            engine::Log::Warning(std::string("Window: full screen refused: ") + SDL_GetError());
            return;
        }
        // Where no window manager gives the window its new place, it takes
        // it itself: the whole screen SDL now counts it as, or the old one.
        SDL_Rect screen{};
        if (!full && SDL_GetDisplayBounds(std::max(0, SDL_GetWindowDisplayIndex(window)), &screen) == 0)
            PlaceOnABareDisplay(window, screen.x, screen.y, screen.w, screen.h);
        else if (full)
            PlaceOnABareDisplay(window, windowedX, windowedY, windowedWidth, windowedHeight);
    }

    void Handle(const SDL_Event& ev) {
        switch (ev.type) {
            case SDL_QUIT: closed = true; break;
            case SDL_WINDOWEVENT:
                switch (ev.window.event) {
                    case SDL_WINDOWEVENT_CLOSE: closed = true; break;
                    case SDL_WINDOWEVENT_SIZE_CHANGED: FollowDrawableSize(); break;
                    case SDL_WINDOWEVENT_FOCUS_GAINED: input.Focus(true); break;
                    case SDL_WINDOWEVENT_FOCUS_LOST: input.Focus(false); break;
                    case SDL_WINDOWEVENT_MINIMIZED:
                    case SDL_WINDOWEVENT_HIDDEN: input.Shown(false); break;
                    case SDL_WINDOWEVENT_RESTORED:
                    case SDL_WINDOWEVENT_SHOWN: input.Shown(true); break;
                    default: break;
                }
                break;
            case SDL_KEYDOWN:
            case SDL_KEYUP:
                if (ev.key.repeat) break;
                if (ev.type == SDL_KEYDOWN && ev.key.keysym.scancode == SDL_SCANCODE_F11) ToggleFullScreen();
                input.Key(KeyFromScancode(ev.key.keysym.scancode), ev.type == SDL_KEYDOWN);
                break;
            // Fingers come as touches of their own; the mouse events SDL
            // makes of them would press twice.
            case SDL_MOUSEBUTTONDOWN:
                if (ev.button.which == SDL_TOUCH_MOUSEID || ev.button.button != SDL_BUTTON_LEFT) break;
                mouseDown = true;
                input.PointerDown(0, ScreenPoint(ev.button.x, ev.button.y));
                break;
            case SDL_MOUSEMOTION:
                if (ev.motion.which == SDL_TOUCH_MOUSEID || !mouseDown) break;
                input.PointerMove(0, ScreenPoint(ev.motion.x, ev.motion.y));
                break;
            case SDL_MOUSEBUTTONUP:
                if (ev.button.which == SDL_TOUCH_MOUSEID || ev.button.button != SDL_BUTTON_LEFT || !mouseDown) break;
                mouseDown = false;
                input.PointerUp(0);
                break;
            case SDL_FINGERDOWN:
                if (int id = FingerId(ev.tfinger.fingerId, true); id > 0)
                    input.PointerDown(id, FingerPoint(ev.tfinger.x, ev.tfinger.y));
                break;
            case SDL_FINGERMOTION:
                if (int id = FingerId(ev.tfinger.fingerId, false); id > 0)
                    input.PointerMove(id, FingerPoint(ev.tfinger.x, ev.tfinger.y));
                break;
            case SDL_FINGERUP:
                if (int id = FingerId(ev.tfinger.fingerId, false); id > 0) {
                    input.PointerUp(id);
                    fingers.erase(ev.tfinger.fingerId);
                }
                break;
            default: break;
        }
        // Focus lost takes the mouse's touch with it.
        if (ev.type == SDL_WINDOWEVENT && ev.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
            mouseDown = false;
            fingers.clear();
        }
    }
};

GameWindow::GameWindow(std::unique_ptr<State> state) : s_(std::move(state)) {}
GameWindow::~GameWindow() = default;

std::unique_ptr<GameWindow> GameWindow::Open(int width, int height, std::string& error) {
    // SDL would try a console's own screen too; a window needs a window system.
    if (!Set("DISPLAY") && !Set("WAYLAND_DISPLAY") && !Set("SDL_VIDEODRIVER")) {
        error = "--window: there is no display to open a window on (DISPLAY is not set)";
        return nullptr;
    }
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        error = std::string("--window: cannot open a window: ") + SDL_GetError();
        return nullptr;
    }
    auto s = std::make_unique<State>();
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    s->window = SDL_CreateWindow(kTitle, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                                 SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!s->window) {
        error = std::string("--window: cannot open a window: ") + SDL_GetError();
        return nullptr;
    }
    s->context = SDL_GL_CreateContext(s->window);
    if (!s->context) {
        error = std::string("--window: no OpenGL 3.3 core context: ") + SDL_GetError();
        return nullptr;
    }
    // One frame a refresh where the driver waits for it; the pacing below
    // keeps to the refresh where it does not.
    SDL_GL_SetSwapInterval(1);
    SDL_DisplayMode mode{};
    if (SDL_GetCurrentDisplayMode(std::max(0, SDL_GetWindowDisplayIndex(s->window)), &mode) == 0 &&
        mode.refresh_rate > 0)
        s->refresh = mode.refresh_rate;
    s->gl.viewport = reinterpret_cast<void (*)(int, int, int, int)>(SDL_GL_GetProcAddress("glViewport"));
    s->gl.clearColor = reinterpret_cast<void (*)(float, float, float, float)>(SDL_GL_GetProcAddress("glClearColor"));
    s->gl.clear = reinterpret_cast<void (*)(unsigned)>(SDL_GL_GetProcAddress("glClear"));
    s->gl.scissor = reinterpret_cast<void (*)(int, int, int, int)>(SDL_GL_GetProcAddress("glScissor"));
    s->gl.enable = reinterpret_cast<void (*)(unsigned)>(SDL_GL_GetProcAddress("glEnable"));
    s->gl.disable = reinterpret_cast<void (*)(unsigned)>(SDL_GL_GetProcAddress("glDisable"));
    return std::unique_ptr<GameWindow>(new GameWindow(std::move(s)));
}

void GameWindow::Start() {
    s_->FollowDrawableSize();
    std::string error;
    s_->renderer = engine::FrameRenderer::CreateOnCurrentContext(error);
    // The window only shows its frames; nothing counts their pixels.
    if (s_->renderer) s_->renderer->KeepIds(false);
    if (!s_->renderer) engine::Log::Warning("Window: " + error + "; the window shows a plain colour");
}

bool GameWindow::BeforeFrame(engine::Clock& clock) {
    State& s = *s_;
    SDL_Event ev;
    if (!engine::Platform::InForeground()) {
        // No frames away from the screen; real time goes on.
        const auto from = SteadyClock::now();
        if (SDL_WaitEventTimeout(&ev, kBackgroundWaitMs)) s.Handle(ev);
        while (SDL_PollEvent(&ev)) s.Handle(ev);
        const auto now = SteadyClock::now();
        clock.realTime += Seconds(now - from).count();
        s.lastStart = s.nextDeadline = now;
        return !s.closed;
    }
    // The game hit-tests a touch against its controls as its last frame
    // laid them out. What comes after a new screen size (a click on the
    // window just grown to the screen, read together with the resize on a
    // busy machine) waits for the next frame, which lays the controls out
    // on the new screen first: tested at once, it fell where the old
    // screen had them and was lost.
    s.resized = false;
    while (!s.resized && SDL_PollEvent(&ev)) s.Handle(ev);
    if (s.closed) return false;
    const auto now = SteadyClock::now();
    const double period = 1.0 / s.refresh;
    double measured = period;
    if (s.started) {
        measured = Seconds(now - s.lastStart).count();
        s.worst = std::max(s.worst, measured);
        s.playedSeconds += measured;
    } else {
        s.started = true;
        s.nextDeadline = now;
    }
    s.lastStart = now;
    // A frame longer than the physics catches up on in one (a stalled
    // machine, a window being dragged) plays as that much: the game runs
    // slow through the stall instead of jumping ahead, the bear's moves and
    // the bodies' alike, while real time keeps to the wall's.
    const double most = static_cast<double>(clock.fixedStep) * clock.maxStepsPerFrame;
    clock.frameTime = FrameTimeFor(measured, most);
    clock.realTime += std::max(0.0, measured - clock.frameTime);
    s.input.BeforeFrame(clock.frameTime);
    return true;
}

void GameWindow::AfterFrame() {
    State& s = *s_;
    if (s.renderer) {
        s.renderer->DrawFrame(s.drawWidth, s.drawHeight);
        s.renderer->Present(s.drawWidth, s.drawHeight);
    } else if (s.gl.Ready()) {
        s.gl.viewport(0, 0, s.drawWidth, s.drawHeight);
        s.gl.clearColor(0.45f, 0.68f, 0.86f, 1);
        s.gl.clear(ClearCalls::kColorBufferBit);
    }
    s.ShowAd();
    SDL_GL_SwapWindow(s.window);
    ++s.frames;
    // Where the swap did not wait for the refresh, the frame waits for its
    // turn; one that came late starts the count again from now.
    const auto period = std::chrono::duration_cast<SteadyClock::duration>(Seconds(1.0 / s.refresh));
    const auto now = SteadyClock::now();
    s.nextDeadline += period;
    if (now > s.nextDeadline + period) s.nextDeadline = now;
    if (now < s.nextDeadline) std::this_thread::sleep_until(s.nextDeadline);
}

nlohmann::json GameWindow::Report() const {
    const State& s = *s_;
    // The first frame has no measure: it is the frames between starts.
    const long measured = std::max(0L, s.frames - 1);
    return {{"frames", s.frames},
            {"fps", s.playedSeconds > 0 ? static_cast<double>(measured) / s.playedSeconds : 0.0},
            {"worstFrameMs", s.worst * 1000},
            {"refresh", s.refresh},
            {"width", s.drawWidth},
            {"height", s.drawHeight},
            // The screen the game sees, which follows the window's drawable.
            {"screen", {engine::Platform::ScreenWidth(), engine::Platform::ScreenHeight()}},
            {"drawn", s.renderer != nullptr}};
}

}  // namespace bearworld
