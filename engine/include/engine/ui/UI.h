#pragma once
// Pointer events and the UI's entry points. A touch that begins on an element
// (the topmost active graphic with raycastTarget under it) is delivered to the
// nearest object, from that element up, that has an enabled PointerHandler:
// down on begin, drag while it moves, up on end. Touches that begin elsewhere
// never reach it, even when they later move over it.
#include <string>
#include <vector>

#include "engine/core/Fields.h"
#include "engine/core/Handle.h"
#include "engine/math/Vector2.h"

namespace engine {

class Object;
struct Touch;

struct PointerEvent {
    int pointerId = 0;
    Vector2 position;       // screen pixels
    Vector2 delta;          // pixels since the previous event of this pointer
    Vector2 pressPosition;  // where the pointer went down
    ObjectRef pressed;      // the element hit when it went down
};

// Implemented by components that take pointer events (buttons, sticks).
class PointerHandler {
public:
    virtual ~PointerHandler() = default;
    virtual void OnPointerDown(const PointerEvent& e) {}
    virtual void OnPointerUp(const PointerEvent& e) {}
    virtual void OnDrag(const PointerEvent& e) {}
};

// A call bound in scene data: a method registered by name on a component of
// the target object, with a fixed argument or, when that is empty, the
// control's new value as text.
struct UiCall {
    ObjectRef target;
    std::string method;
    std::string argument;
    void Fields(FieldVisitor& v) {
        v.Field("target", target);
        v.Field("method", method);
        v.Field("argument", argument);
    }
};
void InvokeUiCalls(const std::vector<UiCall>& calls, const std::string& value, const Object* owner);

class UI {
public:
    // The topmost hittable element under a screen point, or null.
    static Object* Raycast(Vector2 screenPoint);
    // Where a point given on the 1920 x 1080 reference screen lands: as the
    // scaled canvas places it, and moved with the element laid out there
    // when that element keeps to a corner of a screen of another shape (so
    // a touch written for the reference reaches the same control).
    // `scale`, when given, gets the screen pixels a reference unit spans
    // there: a finger's moves from that point keep to that element's canvas.
    static Vector2 FromReferenceLayout(Vector2 referencePoint, float* scale = nullptr);
    // Delivers pointer down and up at the element's centre to the handlers
    // of the element (or its nearest ancestor that has some): a click for the
    // runner, by path. False when the element is inactive or nothing took it.
    static bool Click(Object* element);
    // Single events, for drags driven by code or tests.
    static bool PointerDown(Object* element, Vector2 position, int pointerId = -1);
    static bool Drag(Object* element, Vector2 position, Vector2 delta, int pointerId = -1);
    static bool PointerUp(Object* element, Vector2 position, int pointerId = -1);

    // Canvas groups from the object up: interactable only when all of them
    // are; alpha multiplies.
    static bool GroupsInteractable(const Object* object);
    static float GroupAlpha(const Object* object);

    // The input step hands every touch that changed this frame here.
    static void HandleTouch(const Touch& touch);
};

}  // namespace engine
