#pragma once
// The on-screen thumb stick. Pointer events set rawInput at once; each frame
// `input`, the value the game steers by, follows it with a short lag.
// One stick per scene: its statics are set again by every stick that starts.
#include <cstdint>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/math/Vector2.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UI.h"

class Joystick : public engine::Component, public engine::PointerHandler {
public:
    // The knob (the base's first child).
    static inline engine::Ref<engine::RectTransform> rect;
    // Screen position of the base's centre.
    static inline engine::Vector2 stickPos;
    static inline engine::Vector2 input;

    // Radius in pixels; replaced from the screen height (or the drawn ring,
    // where that is smaller) when play starts and at each press.
    int16_t stickSize = 128;
    engine::Vector2 rawInput;

    void OnCreate() override;
    void OnStart() override;
    void OnUpdate() override;
    void OnDisable() override;
    void OnPointerDown(const engine::PointerEvent& e) override;
    void OnPointerUp(const engine::PointerEvent& e) override;
    void OnDrag(const engine::PointerEvent& e) override;

    static void ResetStatics();

    // The stick's radius in pixels on a screen this many pixels high, with
    // its ring drawn at this radius: a fifth of the height, truncated, or
    // the ring's, where that is smaller. Input written for one screen lands
    // the same on another by this measure.
    static int16_t ReachOn(float screenHeight, float drawnRadius);

private:
    void PlaceKnob(engine::Vector2 p);
    // The centre and reach of the stick as drawn now.
    void Measure();
};
