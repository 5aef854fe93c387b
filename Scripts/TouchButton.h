#pragma once
// An on-screen button of the in-play canvas. It moves nothing itself: it
// turns pointer events into values that the player, the camera, the car
// driver and the popups read (mostly the statics below).
#include <functional>

#include "engine/core/Component.h"
#include "engine/math/Vector2.h"
#include "engine/ui/UI.h"

class TouchButton : public engine::Component, public engine::PointerHandler {
public:
    enum class ButtonType : int {
        Jump = 0,
        Attack = 1,
        Camera = 2,
        CameraDrag = 3,
        FPSCamera = 4,
        Popup = 5,
        Accel = 6,
        Break = 7,
        Left = 8,
        Right = 9,
    };
    using OnClick = std::function<void()>;

    ButtonType type = ButtonType::Jump;
    // The handler of a Popup button; whoever opens the popup replaces it.
    OnClick onClick;
    // Held state of the car buttons.
    bool Pressed = false;

    // Set by a press, cleared only by the player's physics step that reads
    // them, so a press made while that step is skipped is not lost.
    static inline bool jump = false;
    static inline bool attack = false;
    // One-frame values, cleared after every frame by the button that set them.
    static inline bool _camera = false;
    static inline float cameraDrag_x = 0;
    static inline float cameraDrag_y = 0;
    static inline engine::Vector2 fpsCameraDrag;

    void Fields(engine::FieldVisitor& v) override;
    void OnCreate() override;
    void OnLateUpdate() override;
    void OnPointerDown(const engine::PointerEvent& e) override;
    void OnPointerUp(const engine::PointerEvent& e) override;
    void OnDrag(const engine::PointerEvent& e) override;

    // Forgets every pending press and drag (a new engine run).
    static void ResetStatics();

private:
    void SetPressedLook(bool pressed);
};
