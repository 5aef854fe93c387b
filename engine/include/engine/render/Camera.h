#pragma once
// Cameras: a simple perspective projection over the platform's screen size,
// with a vertical field of view. The renderer draws with the same projection,
// so WorldToScreenPoint answers where a point is drawn.
#include "engine/core/Component.h"
#include "engine/math/Bounds.h"
#include "engine/math/Color.h"
#include "engine/math/Vector3.h"

namespace engine {

class Camera : public Component {
public:
    float fieldOfView = 60;  // vertical, degrees
    float nearClip = 0.3f;
    float farClip = 1000;
    // What the frame shows where nothing is drawn (the sky).
    Color backgroundColor{0.53f, 0.75f, 0.93f, 1};

    Camera();
    ~Camera() override;
    void Fields(FieldVisitor& v) override;

    // The first enabled camera on an active object tagged "MainCamera".
    // Looks only at the cameras that exist and allocates nothing, unless
    // several qualify and scene order must decide.
    static Camera* Main();
    // The camera a frame is drawn from: the main one, else, while that is
    // off (a launch pad's own view), the first enabled camera on an active
    // object.
    static Camera* Seeing();

    // The vertical field of view drawn on a screen `aspect` (width over
    // height) wide: `fieldOfView`, but on a screen taller than wide (a phone
    // held upright) opened so that the view across narrows half as fast as
    // the screen does (kept, it showed a slit of the world a third as wide
    // as the reference screen does, the bear filling a quarter of it).
    float FieldOfViewFor(float aspect) const;
    // The pixels a unit at depth 1 spans on a screen of this size in pixels.
    float FocalLength(float width, float height) const;

    // Screen pixels (origin bottom left) and, in z, the depth in front of the
    // camera; a point behind the camera has z <= 0 and its x, y mean nothing.
    Vector3 WorldToScreenPoint(const Vector3& world) const;
    // The ray from the camera through a screen point (z ignored).
    Ray ScreenPointToRay(const Vector3& screen) const;
};

}  // namespace engine
