#pragma once
// Key states and the touch list, as of this frame's input step. Tests and the
// runner feed key changes and touches; they take effect at the next input
// step, one change per key or touch per frame, so a press and a release fed
// together still read as two frames.
#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/math/Vector2.h"

namespace engine {

enum class KeyCode : uint16_t {
    None,
    Escape, Space, Return, Backspace, Tab, Delete,
    LeftShift, RightShift, LeftControl, RightControl, LeftAlt, RightAlt,
    UpArrow, DownArrow, LeftArrow, RightArrow,
    A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
    Digit0, Digit1, Digit2, Digit3, Digit4, Digit5, Digit6, Digit7, Digit8, Digit9,
    F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
    MouseLeft, MouseRight,
    Count
};

// "Escape", "Space", "A", "Digit1", "UpArrow", ...; None when unknown.
KeyCode KeyCodeFromName(std::string_view name);
const char* KeyCodeName(KeyCode key);

enum class TouchPhase : uint8_t { Began, Moved, Stationary, Ended };

struct Touch {
    int id = 0;
    Vector2 position;  // pixels, origin at the bottom left
    Vector2 delta;     // pixels moved since the previous frame
    TouchPhase phase = TouchPhase::Began;
};

class Input {
public:
    static bool GetKey(KeyCode key);
    // True for exactly the frame on which the key went down (or up).
    static bool GetKeyDown(KeyCode key);
    static bool GetKeyUp(KeyCode key);
    static bool AnyKey();

    static int TouchCount();
    // Out-of-range indices answer an ended touch with id -1.
    static const Touch& GetTouch(int index);

    // Feeding, for tests and the runner.
    static void SetKey(KeyCode key, bool down);
    static void BeginTouch(int id, Vector2 position);
    static void MoveTouch(int id, Vector2 position);
    static void EndTouch(int id);
    // The mouse as touch 0.
    static void MouseDown(Vector2 position) { BeginTouch(0, position); }
    static void MouseMove(Vector2 position) { MoveTouch(0, position); }
    static void MouseUp() { EndTouch(0); }
    // Releases every key and touch at once (focus loss).
    static void ReleaseAll();
};

// The frame's input step (step 3): applies fed changes, then delivers pointer
// events to the UI under each touch.
class InputSystem : public EngineModule {
public:
    void InputStep() override;
    int Order() const override { return -100; }

    bool Key(KeyCode k) const { return keys_[Index(k)].down; }
    bool KeyDown(KeyCode k) const { return keys_[Index(k)].pressedFrame == frame_ && frame_ != 0; }
    bool KeyUp(KeyCode k) const { return keys_[Index(k)].releasedFrame == frame_ && frame_ != 0; }
    bool AnyKey() const;
    const std::vector<Touch>& Touches() const { return touches_; }

    void FeedKey(KeyCode k, bool down) { keyFeed_.push_back({k, down}); }
    enum class FeedKind : uint8_t { Begin, Move, End };
    void FeedTouch(FeedKind kind, int id, Vector2 pos) { touchFeed_.push_back({kind, id, pos}); }
    void ReleaseAll();

private:
    static size_t Index(KeyCode k) { return static_cast<size_t>(k) < static_cast<size_t>(KeyCode::Count) ? static_cast<size_t>(k) : 0; }
    struct KeyState {
        bool down = false;
        uint64_t pressedFrame = 0;
        uint64_t releasedFrame = 0;
    };
    struct KeyFeed {
        KeyCode key;
        bool down;
    };
    struct TouchFeed {
        FeedKind kind;
        int id;
        Vector2 pos;
    };
    void ApplyKeys();
    void ApplyTouches();

    KeyState keys_[static_cast<size_t>(KeyCode::Count)];
    std::vector<KeyFeed> keyFeed_;
    std::vector<TouchFeed> touchFeed_;
    std::vector<Touch> touches_;
    uint64_t frame_ = 0;
};

}  // namespace engine
