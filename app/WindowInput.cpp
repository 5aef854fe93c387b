#include "WindowInput.h"

#include <algorithm>
#include <cmath>

#include "InputTimeline.h"
#include "Scripts/TouchButton.h"
#include "engine/core/Object.h"
#include "engine/log/Log.h"
#include "engine/platform/AdNetwork.h"
#include "engine/platform/JavaBridge.h"
#include "engine/platform/Platform.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UI.h"

namespace bearworld {

using engine::KeyCode;
using engine::Object;
using engine::Vector2;
using Type = TouchButton::ButtonType;

namespace {

struct ButtonKey {
    KeyCode key;
    Type type;
};
// Keys that press an on-screen button while held.
constexpr ButtonKey kButtonKeys[] = {
    {KeyCode::Space, Type::Jump},
    {KeyCode::F, Type::Attack},
    {KeyCode::V, Type::Camera},
};
// In the car the stick's keys work its pedals and steering buttons.
constexpr ButtonKey kCarKeys[] = {
    {KeyCode::W, Type::Accel}, {KeyCode::UpArrow, Type::Accel},   {KeyCode::S, Type::Break},
    {KeyCode::DownArrow, Type::Break}, {KeyCode::A, Type::Left},  {KeyCode::LeftArrow, Type::Left},
    {KeyCode::D, Type::Right}, {KeyCode::RightArrow, Type::Right},
};
// How fast Q and E turn the camera, as a drag across the screen would.
constexpr float kTurnDegreesPerSecond = 120;
// An ad's close box: its side as a share of the screen's shorter side (and
// at least a fingertip), a third of it from the edges.
constexpr float kAdCloseShare = 0.09f;
constexpr float kAdCloseMin = 24;

// The first active, enabled on-screen button of this type.
TouchButton* FindButton(Type type) {
    for (TouchButton* b : Object::FindAll<TouchButton>())
        if (b->type == type && b->IsActiveAndEnabled()) return b;
    return nullptr;
}

Vector2 CenterOf(Object* o) {
    auto* rect = o->GetComponent<engine::RectTransform>();
    return rect ? rect->Center() : Vector2(o->GetTransform().Position().x, o->GetTransform().Position().y);
}

bool Usable(const engine::ObjectRef& ref) { return ref.Get() && ref.Get()->ActiveInHierarchy(); }

}  // namespace

bool AdOnScreen() {
    return engine::AdNetworkSim::HasShownAd() || engine::NativeAdPluginSim::OnScreenCount() > 0;
}

AdCloseBox AdCloseBoxFor(int screenWidth, int screenHeight) {
    const float w = static_cast<float>(screenWidth), h = static_cast<float>(screenHeight);
    AdCloseBox box;
    box.side = std::round(std::max(kAdCloseMin, std::min(w, h) * kAdCloseShare));
    const float margin = std::round(box.side / 3);
    box.x = w - margin - box.side;
    box.y = h - margin - box.side;
    return box;
}

std::string KeyMapText() {
    return "Keys in the window (--window):\n"
           "  W A S D, arrows  the on-screen stick (in the car: accelerate, brake, steer)\n"
           "  Space            jump; on a screen with one obvious choice, that choice\n"
           "  F                attack (grab, throw)\n"
           "  Q, E             turn the camera left, right (look around in first person)\n"
           "  V (held)         the camera button: first person while held, standing still\n"
           "  Escape           back: the topmost thing open closes (an ad on screen, a panel,\n"
           "                   the options back to the pause menu, the pause menu); with\n"
           "                   nothing open the pause menu opens\n"
           "  Return           a screen's one obvious choice: a caption or a dialogue line on,\n"
           "                   GO on the level popup, OK or Close on a one-button panel\n"
           "  Up, Down         on a list (the languages) the highlight; Return takes it\n"
           "  F11              full screen on and off (with no window manager, the window\n"
           "                   takes the screen itself)\n"
           "  mouse, touch     touches on the screen: the stick, the buttons and the menus;\n"
           "                   on an ad, its close box at the top right closes it (a rewarded\n"
           "                   one closed there was watched: its reward comes)\n";
}

bool WindowInput::Held(std::initializer_list<KeyCode> keys) const {
    for (KeyCode k : keys)
        if (std::find(held_.begin(), held_.end(), k) != held_.end()) return true;
    return false;
}

void WindowInput::Key(KeyCode key, bool down) {
    if (key == KeyCode::None) return;
    const bool wasHeld = Held({key});
    if (down == wasHeld) return;
    // Back on an ad is the ad's: the pause menu below it stays as it was.
    if (down && key == KeyCode::Escape && AdOnScreen()) {
        CloseAd();
        return;
    }
    if (down)
        held_.push_back(key);
    else
        held_.erase(std::find(held_.begin(), held_.end(), key));
    engine::Input::SetKey(key, down);
    if (!down) {
        ReleaseButton(key);
        return;
    }
    if (AdOnScreen()) return;
    for (const ButtonKey& b : kButtonKeys)
        if (b.key == key) PressButton(key, static_cast<int>(b.type));
    for (const ButtonKey& b : kCarKeys)
        if (b.key == key && FindButton(b.type)) PressButton(key, static_cast<int>(b.type));
}

void WindowInput::PressButton(KeyCode key, int type) {
    TouchButton* button = FindButton(static_cast<Type>(type));
    if (!button) return;
    Object* o = button->GetObject();
    // A button under a panel is out of a thumb's reach: Space on the ad
    // break is the break's, and a jump pressed there came after its close.
    Vector2 at;
    if (!TapPoint(o->Path(), at).empty()) return;
    engine::UI::PointerDown(o, CenterOf(o));
    pressed_[key] = o;
}

void WindowInput::ReleaseButton(KeyCode key) {
    auto it = pressed_.find(key);
    if (it == pressed_.end()) return;
    // A button hidden while held still hears its release, as under a finger.
    if (Object* o = it->second.Get()) engine::UI::PointerUp(o, CenterOf(o));
    pressed_.erase(it);
}

bool WindowInput::OnAd(int pointer) const { return std::find(onAd_.begin(), onAd_.end(), pointer) != onAd_.end(); }

void WindowInput::CloseAd() {
    // The person saw it through to its close: a rewarded ad's reward comes
    // first, as a network grants it before the close.
    if (std::shared_ptr<engine::Ad> ad = engine::AdNetworkSim::ShownAd()) {
        if (ad->Format() == engine::AdFormat::Rewarded || ad->Format() == engine::AdFormat::RewardedInterstitial)
            engine::AdNetworkSim::RewardShownAd();
        engine::AdNetworkSim::CloseShownAd();
    } else {
        engine::NativeAdPluginSim::CloseShownAd();
    }
    engine::Log::Info("Window: the ad on screen closed");
}

void WindowInput::PointerDown(int id, Vector2 at) {
    if (OnAd(id)) return;
    if (AdOnScreen()) {
        onAd_.push_back(id);
        const AdCloseBox box = AdCloseBoxFor(engine::Platform::ScreenWidth(), engine::Platform::ScreenHeight());
        if (box.Contains(at)) CloseAd();
        return;
    }
    engine::Input::BeginTouch(id, at);
    if (std::find(onGame_.begin(), onGame_.end(), id) == onGame_.end()) onGame_.push_back(id);
    if (id == 0) engine::Input::SetKey(KeyCode::MouseLeft, true);
}

void WindowInput::PointerMove(int id, Vector2 at) {
    if (!OnAd(id)) engine::Input::MoveTouch(id, at);
}

void WindowInput::PointerUp(int id) {
    if (auto it = std::find(onAd_.begin(), onAd_.end(), id); it != onAd_.end()) {
        onAd_.erase(it);
        return;
    }
    engine::Input::EndTouch(id);
    std::erase(onGame_, id);
    if (id == 0) engine::Input::SetKey(KeyCode::MouseLeft, false);
}

void WindowInput::GiveTheAdWhatIsHeld() {
    // As on a phone: the ad opens over the finger, and the game under it
    // hears the finger lifted.
    for (int id : onGame_) {
        engine::Input::EndTouch(id);
        if (id == 0) engine::Input::SetKey(KeyCode::MouseLeft, false);
        onAd_.push_back(id);
    }
    onGame_.clear();
    while (!pressed_.empty()) ReleaseButton(pressed_.begin()->first);
}

void WindowInput::LetGoOfEverything() {
    while (!held_.empty()) Key(held_.back(), false);
    if (stickDown_) engine::Input::EndTouch(kStickTouch);
    if (turnDown_)
        if (Object* area = turnArea_.Get()) engine::UI::PointerUp(area, turnAt_);
    stickDown_ = turnDown_ = false;
    onGame_.clear();
    onAd_.clear();
    // Keys and fingers let go while the window was away never say so.
    engine::Input::ReleaseAll();
}

void WindowInput::Focus(bool focused) {
    if (!focused) LetGoOfEverything();
    engine::Platform::SetFocused(focused);
}

void WindowInput::Shown(bool shown) {
    // As a phone does it: focus goes before the pause, and comes back after
    // the resume.
    if (shown == engine::Platform::InForeground()) return;
    if (!shown) {
        LetGoOfEverything();
        engine::Platform::SetFocused(false);
        engine::Platform::SetInForeground(false);
    } else {
        engine::Platform::SetInForeground(true);
        engine::Platform::SetFocused(true);
    }
}

Vector2 WindowInput::StickPush() const {
    Vector2 v(static_cast<float>(Held({KeyCode::D, KeyCode::RightArrow}) - Held({KeyCode::A, KeyCode::LeftArrow})),
              static_cast<float>(Held({KeyCode::W, KeyCode::UpArrow}) - Held({KeyCode::S, KeyCode::DownArrow})));
    float m = v.Magnitude();
    return m > 0 ? v / m : v;
}

bool WindowInput::StickLaidOutAnew() const {
    auto* rect = stick_.Get()->GetComponent<engine::RectTransform>();
    return !rect || rect->Center() != stickCenter_ || rect->ScaledSize() != stickSize_;
}

void WindowInput::UpdateStick() {
    // A thumb on the stick would be on the ad over it.
    Vector2 push = AdOnScreen() ? Vector2() : StickPush();
    // A stick laid out anew (the window resized, full screen on or off)
    // is let go and pressed again where it now is: the thumb kept to the
    // old place would push from a point off the stick's centre, and the
    // bear ran aslant (far aslant once the window stood upright).
    if (stickDown_ && (push.SqrMagnitude() == 0 || !Usable(stick_) || StickLaidOutAnew())) {
        engine::Input::EndTouch(kStickTouch);
        stickDown_ = false;
    }
    if (push.SqrMagnitude() == 0) return;
    if (!stickDown_) {
        // As a thumb does it: down on the stick's centre, then a drag to the
        // direction, as far as the stick's edge. A key held while something
        // still lies over the stick (the scene's first frame, before its
        // popups have hidden themselves) waits for the stick: a touch that
        // began on the cover would keep to it for as long as the key is held.
        Object* stick = Object::Find("Joystick");
        auto* rect = stick ? stick->GetComponent<engine::RectTransform>() : nullptr;
        Vector2 centre;
        if (!rect || !TapPoint(stick->Path(), centre).empty()) return;
        stick_ = stick;
        stickCenter_ = rect->Center();
        stickSize_ = rect->ScaledSize();
        stickAt_ = stickCenter_;
        engine::Input::BeginTouch(kStickTouch, stickCenter_);
        stickDown_ = true;
    }
    Vector2 half = stickSize_ * 0.5f;
    Vector2 at = stickCenter_ + Vector2(push.x * half.x, push.y * half.y);
    if (at.x != stickAt_.x || at.y != stickAt_.y) {
        engine::Input::MoveTouch(kStickTouch, at);
        stickAt_ = at;
    }
}

void WindowInput::UpdateTurn(float frameTime) {
    const float way = AdOnScreen() ? 0.0f : static_cast<float>(Held({KeyCode::E}) - Held({KeyCode::Q}));
    if (turnDown_ && (way == 0 || !Usable(turnArea_))) {
        if (Object* area = turnArea_.Get()) engine::UI::PointerUp(area, turnAt_);
        turnDown_ = false;
    }
    if (way == 0) return;
    if (!turnDown_) {
        // In first person the look area takes the drag, else the camera's;
        // like the timeline's button presses, straight to the area.
        TouchButton* area = FindButton(Type::FPSCamera);
        if (!area) area = FindButton(Type::CameraDrag);
        if (!area) return;
        turnArea_ = area->GetObject();
        turnAt_ = CenterOf(area->GetObject());
        engine::UI::PointerDown(area->GetObject(), turnAt_);
        turnDown_ = true;
    }
    const float width = static_cast<float>(std::max(1, engine::Platform::ScreenWidth()));
    Vector2 delta(way * kTurnDegreesPerSecond / 360.0f * width * frameTime, 0);
    turnAt_ = turnAt_ + delta;
    engine::UI::Drag(turnArea_.Get(), turnAt_, delta);
}

void WindowInput::BeforeFrame(float frameTime) {
    // A pressed button that went away (the car left, a panel closed) is let go.
    for (auto it = pressed_.begin(); it != pressed_.end();) {
        if (!it->second.Get())
            it = pressed_.erase(it);
        else
            ++it;
    }
    if (AdOnScreen()) GiveTheAdWhatIsHeld();
    UpdateStick();
    UpdateTurn(frameTime);
}

}  // namespace bearworld
