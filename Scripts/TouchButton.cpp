/*
 * Turns pointer events into state that other code polls, with the button's type deciding which
 * value an event touches. Jump and attack stay set until a reader clears them, camera values last
 * until OnLateUpdate, and the car buttons keep Pressed from press to release. Popup buttons call
 * their handler directly.
 */
#include "Scripts/TouchButton.h"

#include "Scripts/EngineLifetime.h"
#include "engine/anim/Animator.h"
#include "engine/core/Object.h"
#include "engine/platform/Platform.h"

BW_REGISTER_COMPONENT(TouchButton);

using engine::Vector2;

// "type" names the component itself in scene data.
void TouchButton::Fields(engine::FieldVisitor& v) { v.Field("buttonType", type); }

// Presses belong to one engine run: the next run starts with none pending.
void TouchButton::OnCreate() { EngineLifetime::AtShutdown(&jump, &TouchButton::ResetStatics); }

void TouchButton::SetPressedLook(bool pressed) {
    if (auto* anim = GetObject()->GetComponent<engine::Animator>()) anim->SetBool("pressed", pressed);
}

void TouchButton::OnPointerDown(const engine::PointerEvent&) {
    switch (type) {
        case ButtonType::Jump:
            jump = true;
            SetPressedLook(true);
            break;
        case ButtonType::Attack:
            attack = true;
            SetPressedLook(true);
            break;
        case ButtonType::Camera: _camera = true; break;
        case ButtonType::CameraDrag:
        // The two drag types react to movement only, in OnDrag.
        case ButtonType::FPSCamera: break;
        case ButtonType::Popup:
            SetPressedLook(true);
            if (onClick) {
                // The handler may replace itself (a popup re-opening another).
                OnClick call = onClick;
                call();
            }
            break;
        case ButtonType::Accel:
        case ButtonType::Break:
        case ButtonType::Left:
        case ButtonType::Right:
            Pressed = true;
            SetPressedLook(true);
            break;
    }
}

void TouchButton::OnPointerUp(const engine::PointerEvent&) {
    switch (type) {
        // Release raises the flag just as the press does, so one tap gives two separate pulses if
        // a frame ends in between.
        case ButtonType::Camera: _camera = true; break;
        case ButtonType::CameraDrag:
            cameraDrag_x = 0;
            cameraDrag_y = 0;
            break;
        case ButtonType::FPSCamera: break;
        case ButtonType::Accel:
        case ButtonType::Break:
        case ButtonType::Left:
        case ButtonType::Right:
            Pressed = false;
            SetPressedLook(false);
            break;
        // Reached by Jump, Attack and Popup. Only the look is reset: a jump or attack not yet read
        // stays pending after the finger lifts.
        default: SetPressedLook(false); break;
    }
}

void TouchButton::OnDrag(const engine::PointerEvent& e) {
    float w = static_cast<float>(engine::Platform::ScreenWidth());
    float h = static_cast<float>(engine::Platform::ScreenHeight());
    // Guards the divisions below against a screen without size.
    if (w <= 0 || h <= 0) return;
    if (type == ButtonType::CameraDrag) {
        // Scaling by screen size makes a drag independent of resolution: 96 pixels on a 1920 wide
        // screen give 96 / 1920 * 360 = 18, and 54 on a height of 1080 give 6.
        cameraDrag_x = e.delta.x / w * 360.0f;
        cameraDrag_y = e.delta.y / h * 120.0f;
    } else if (type == ButtonType::FPSCamera) {
        fpsCameraDrag = Vector2(e.delta.x / w * 360.0f, e.delta.y / h * 140.0f);
    }
}

// Each button clears only the values of its own type, so a drag that stops moving does not keep
// turning the camera.
void TouchButton::OnLateUpdate() {
    switch (type) {
        case ButtonType::Camera: _camera = false; break;
        case ButtonType::CameraDrag:
            cameraDrag_x = 0;
            cameraDrag_y = 0;
            break;
        case ButtonType::FPSCamera: fpsCameraDrag = Vector2(); break;
        default: break;
    }
}

// Covers the shared statics only; Pressed belongs to the single button and is left alone.
void TouchButton::ResetStatics() {
    jump = attack = _camera = false;
    cameraDrag_x = cameraDrag_y = 0;
    fpsCameraDrag = Vector2();
}
