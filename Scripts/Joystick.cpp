#include "Scripts/Joystick.h"

#include <algorithm>

#include "Scripts/EngineLifetime.h"
#include "engine/core/Object.h"
#include "engine/platform/Platform.h"
#include "engine/time/Time.h"

BW_REGISTER_COMPONENT(Joystick);

using engine::Vector2;

namespace {
// Unit vectors of anything shorter than this are zero.
constexpr float kMinLength = 0.00001f;

Vector2 Unit(Vector2 v) {
    float m = v.Magnitude();
    return m < kMinLength ? Vector2() : v / m;
}
}  // namespace

void Joystick::OnCreate() { EngineLifetime::AtShutdown(&input, &Joystick::ResetStatics); }

void Joystick::OnStart() {
    engine::Object* knob = GetObject()->Child(0);
    rect = knob ? knob->GetComponent<engine::RectTransform>() : nullptr;
    if (!GetObject()->GetComponent<engine::RectTransform>())
        stickPos = Vector2(GetTransform().Position().x, GetTransform().Position().y);
    Measure();
}

int16_t Joystick::ReachOn(float screenHeight, float drawnRadius) {
    const auto reach = static_cast<int16_t>(screenHeight / 5.625f);
    // On a screen taller than wide the stick is drawn smaller than a fifth
    // of the height, so its reach keeps to the ring a player sees (on a
    // wide screen the two agree).
    if (drawnRadius >= 1 && drawnRadius + 1 < reach) return static_cast<int16_t>(drawnRadius);
    return reach;
}

void Joystick::Measure() {
    const float height = static_cast<float>(engine::Platform::ScreenHeight());
    auto* own = GetObject()->GetComponent<engine::RectTransform>();
    if (!own) {
        stickSize = ReachOn(height, 0);
        return;
    }
    // Where the stick is drawn now: the layout puts it in the screen's corner.
    stickPos = own->Position();
    stickSize = ReachOn(height, own->ScaledSize().y * 0.5f);
}

void Joystick::PlaceKnob(Vector2 p) {
    if (auto* knob = rect.Get()) knob->GetTransform().SetPosition({p.x, p.y, 0});
}

void Joystick::OnPointerDown(const engine::PointerEvent& e) {
    Measure();
    PlaceKnob(e.position);
    // A tap takes the direction only; the radius and the dead zones wait for
    // the first drag.
    rawInput = Unit(e.position - stickPos);
}

void Joystick::OnDrag(const engine::PointerEvent& e) {
    Vector2 offset = e.position - stickPos;
    float d = offset.Magnitude();
    float radius = static_cast<float>(stickSize);
    if (d < radius) {
        PlaceKnob(e.position);
        rawInput = d <= static_cast<float>(stickSize / 10) ? Vector2() : offset / radius;
    } else {
        Vector2 dir = Unit(offset);
        PlaceKnob(stickPos + dir * radius);
        rawInput = dir;
    }
    if (std::fabs(rawInput.x) <= 0.1f) rawInput.x = 0;
    if (std::fabs(rawInput.y) <= 0.1f) rawInput.y = 0;
}

void Joystick::OnPointerUp(const engine::PointerEvent&) {
    PlaceKnob(stickPos);
    rawInput = Vector2();
}

void Joystick::OnUpdate() {
    float t = std::clamp(5.0f * engine::Time::DeltaTime(), 0.0f, 1.0f);
    input = input + (rawInput - input) * t;
    if (rawInput.SqrMagnitude() < 1e-10f && input.Magnitude() < 0.1f) input = Vector2();
}

void Joystick::OnDisable() {
    // Where the stick is drawn now: a resized screen lays it out elsewhere
    // while no finger is on it.
    Measure();
    PlaceKnob(stickPos);
    input = Vector2();
    rawInput = Vector2();
}

void Joystick::ResetStatics() {
    rect.Reset();
    stickPos = Vector2();
    input = Vector2();
}
