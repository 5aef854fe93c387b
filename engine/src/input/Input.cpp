/*
 * Collects key and touch changes and turns them into state that holds for a whole frame. The
 * static Input calls forward to one InputSystem, whose InputStep applies the queued keys and then
 * the queued touches. Both passes apply only what one frame can show and keep the rest queued, in
 * order, for the next. Touches with changes are then handed to the UI, so InputStep has to run
 * once per frame, before code that reads the input.
 */
#include "engine/input/Input.h"

#include <algorithm>
#include <array>
#include <string>

#include "engine/time/Time.h"
#include "engine/ui/UI.h"

namespace engine {

namespace {
InputSystem& Sys() { return Engine::Get().Module<InputSystem>(); }

// Indexed by KeyCode value, so the order must match the enum. The size comes from KeyCode::Count:
// a name left out would still compile and leave a null pointer at the end for KeyCodeFromName to
// compare with.
constexpr std::array<const char*, static_cast<size_t>(KeyCode::Count)> kKeyNames = {
    "None",
    "Escape", "Space", "Return", "Backspace", "Tab", "Delete",
    "LeftShift", "RightShift", "LeftControl", "RightControl", "LeftAlt", "RightAlt",
    "UpArrow", "DownArrow", "LeftArrow", "RightArrow",
    "A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M",
    "N", "O", "P", "Q", "R", "S", "T", "U", "V", "W", "X", "Y", "Z",
    "Digit0", "Digit1", "Digit2", "Digit3", "Digit4", "Digit5", "Digit6", "Digit7", "Digit8", "Digit9",
    "F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8", "F9", "F10", "F11", "F12",
    "MouseLeft", "MouseRight",
};
}  // namespace

KeyCode KeyCodeFromName(std::string_view name) {
    // Starts at 1 because None is also the answer for an unknown name.
    for (size_t i = 1; i < kKeyNames.size(); ++i)
        if (name == kKeyNames[i]) return static_cast<KeyCode>(i);
    return KeyCode::None;
}

const char* KeyCodeName(KeyCode key) {
    auto i = static_cast<size_t>(key);
    return i < kKeyNames.size() ? kKeyNames[i] : "None";
}

bool Input::GetKey(KeyCode key) { return Sys().Key(key); }
bool Input::GetKeyDown(KeyCode key) { return Sys().KeyDown(key); }
bool Input::GetKeyUp(KeyCode key) { return Sys().KeyUp(key); }
bool Input::AnyKey() { return Sys().AnyKey(); }
int Input::TouchCount() { return static_cast<int>(Sys().Touches().size()); }

// An index out of range gives a shared placeholder with id -1 and phase Ended, so callers need no
// null check.
const Touch& Input::GetTouch(int index) {
    static const Touch kNone{-1, {}, {}, TouchPhase::Ended};
    const auto& t = Sys().Touches();
    if (index < 0 || index >= static_cast<int>(t.size())) return kNone;
    return t[static_cast<size_t>(index)];
}

void Input::SetKey(KeyCode key, bool down) {
    if (key == KeyCode::None || key >= KeyCode::Count) return;
    Sys().FeedKey(key, down);
}
void Input::BeginTouch(int id, Vector2 position) { Sys().FeedTouch(InputSystem::FeedKind::Begin, id, position); }
void Input::MoveTouch(int id, Vector2 position) { Sys().FeedTouch(InputSystem::FeedKind::Move, id, position); }
void Input::EndTouch(int id) { Sys().FeedTouch(InputSystem::FeedKind::End, id, {}); }
void Input::ReleaseAll() { Sys().ReleaseAll(); }

bool InputSystem::AnyKey() const {
    for (size_t i = 1; i < static_cast<size_t>(KeyCode::Count); ++i)
        if (keys_[i].down) return true;
    return false;
}

// Pending changes are dropped first, so a press still in the queue never takes effect. Keys and
// touches stay down until the next InputStep applies the releases queued here.
void InputSystem::ReleaseAll() {
    keyFeed_.clear();
    touchFeed_.clear();
    for (size_t i = 1; i < static_cast<size_t>(KeyCode::Count); ++i)
        if (keys_[i].down) keyFeed_.push_back({static_cast<KeyCode>(i), false});
    for (const Touch& t : touches_)
        if (t.phase != TouchPhase::Ended) touchFeed_.push_back({FeedKind::End, t.id, {}});
}

void InputSystem::InputStep() {
    frame_ = Time::FrameCount();
    ApplyKeys();
    ApplyTouches();
}

void InputSystem::ApplyKeys() {
    // One change per key per frame: the rest waits, so a press and release
    // fed between two frames still give a down frame and an up frame.
    std::vector<KeyFeed> later;
    std::vector<KeyCode> changed;
    for (const KeyFeed& f : keyFeed_) {
        if (std::find(changed.begin(), changed.end(), f.key) != changed.end()) {
            later.push_back(f);
            continue;
        }
        KeyState& k = keys_[Index(f.key)];
        // A feed that repeats the current state does not use up the key's one change: with the key
        // up, a feed of up then down still presses it this frame.
        if (k.down == f.down) continue;
        k.down = f.down;
        (f.down ? k.pressedFrame : k.releasedFrame) = frame_;
        changed.push_back(f.key);
    }
    keyFeed_ = std::move(later);
}

void InputSystem::ApplyTouches() {
    // Ended touches stay listed for the frame they ended in and go at the start of the next step.
    std::erase_if(touches_, [](const Touch& t) { return t.phase == TouchPhase::Ended; });
    for (Touch& t : touches_) {
        t.phase = TouchPhase::Stationary;
        t.delta = {};
    }
    auto find = [this](int id) -> Touch* {
        for (Touch& t : touches_)
            if (t.id == id) return &t;
        return nullptr;
    };

    // A begin or an end is one change per frame; moves of the same frame
    // merge into one. What does not fit waits for the next frame.
    std::vector<TouchFeed> later;
    std::vector<int> closed;  // touches whose change this frame is final
    std::vector<int> changed;
    for (const TouchFeed& f : touchFeed_) {
        // A change also waits when an earlier one of the same id is waiting. Fed move, end, begin
        // for id 3, the move applies now and the end is put off; the begin must stay behind it, or
        // it would count as a move of the old touch.
        if (std::find(closed.begin(), closed.end(), f.id) != closed.end() ||
            std::any_of(later.begin(), later.end(), [&](const TouchFeed& l) { return l.id == f.id; })) {
            later.push_back(f);
            continue;
        }
        Touch* t = find(f.id);
        switch (f.kind) {
            case FeedKind::Begin:
                if (t) {
                    // A second begin for a live touch: treat it as a move.
                    t->delta += f.pos - t->position;
                    t->position = f.pos;
                    if (t->phase == TouchPhase::Stationary) t->phase = TouchPhase::Moved;
                } else {
                    touches_.push_back({f.id, f.pos, {}, TouchPhase::Began});
                    closed.push_back(f.id);
                }
                break;
            case FeedKind::Move:
                if (!t) break;
                t->delta += f.pos - t->position;
                t->position = f.pos;
                if (t->phase == TouchPhase::Stationary) t->phase = TouchPhase::Moved;
                break;
            case FeedKind::End:
                if (!t) break;
                if (t->phase == TouchPhase::Moved) {
                    // The move is delivered this frame, the release next.
                    later.push_back(f);
                    break;
                }
                t->phase = TouchPhase::Ended;
                closed.push_back(f.id);
                break;
        }
        if (std::find(changed.begin(), changed.end(), f.id) == changed.end()) changed.push_back(f.id);
    }
    // Stored before the UI is called, so that releases queued by a handler through ReleaseAll are
    // kept for the next frame.
    touchFeed_ = std::move(later);

    // Deliver in the order the touches were first touched this frame.
    for (int id : changed)
        if (Touch* t = find(id)) UI::HandleTouch(*t);
}

}  // namespace engine
