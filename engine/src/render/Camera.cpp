/*
 * Keeps a list of live cameras, picks the one to view through, and converts between world and
 * screen coordinates. Both conversions use the same focal length in pixels, derived from the
 * vertical field of view and Platform's screen size, so they must change together.
 */
#include "engine/render/Camera.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core/Object.h"
#include "engine/math/MathUtil.h"
#include "engine/platform/Platform.h"

namespace engine {

BW_REGISTER_COMPONENT(Camera);

void Camera::Fields(FieldVisitor& v) {
    v.Field("fieldOfView", fieldOfView, {1, 179});
    v.Field("nearClip", nearClip, {0, 1e6});
    v.Field("farClip", farClip, {0, 1e7});
    v.Field("backgroundColor", backgroundColor);
}

namespace {
// Every camera component alive, in creation order; a scene holds a handful.
std::vector<Camera*>& Cameras() {
    static std::vector<Camera*> cameras;
    return cameras;
}

bool IsOn(const Camera* c) {
    const Object* o = c->GetObject();
    return o && !o->IsDestroyed() && !c->IsDestroyed() && o->ActiveInHierarchy() && c->Enabled();
}

bool IsMain(const Camera* c) { return IsOn(c) && c->GetObject()->CompareTag("MainCamera"); }
}  // namespace

Camera::Camera() { Cameras().push_back(this); }

Camera::~Camera() { std::erase(Cameras(), this); }

// The plain list settles the usual case of one main camera or none. With several, the order of
// FindAll decides instead of creation order.
Camera* Camera::Main() {
    Camera* found = nullptr;
    int count = 0;
    for (Camera* c : Cameras())
        if (IsMain(c)) {
            found = c;
            ++count;
        }
    if (count <= 1) return found;
    for (Camera* c : Object::FindAll<Camera>())
        if (c->GetObject()->CompareTag("MainCamera")) return c;
    return nullptr;
}

// Prefers the main camera, then falls back to the first created one that is on, whatever its tag.
Camera* Camera::Seeing() {
    if (Camera* main = Main()) return main;
    for (Camera* c : Cameras())
        if (IsOn(c)) return c;
    return nullptr;
}

// Widens the vertical angle on portrait screens by dividing its half-tangent by the root of the
// aspect. At 60 degrees and aspect 0.25, 0.577 / 0.5 = 1.155, or about 98 degrees. Landscape,
// square and invalid aspects keep the set angle.
float Camera::FieldOfViewFor(float aspect) const {
    if (!(aspect > 0) || aspect >= 1) return fieldOfView;
    const float half = std::tan(fieldOfView * 0.5f * math::Deg2Rad) / std::sqrt(aspect);
    return std::min(2.0f * std::atan(half) * math::Rad2Deg, 179.0f);
}

// Distance in pixels at which the screen height fills the view: height 1080 at 60 degrees gives
// 540 / 0.577, about 935.
float Camera::FocalLength(float width, float height) const {
    const float aspect = height > 0 ? width / height : 1.0f;
    return (height * 0.5f) / std::tan(FieldOfViewFor(aspect) * 0.5f * math::Deg2Rad);
}

Vector3 Camera::WorldToScreenPoint(const Vector3& world) const {
    const Transform& t = GetTransform();
    // Camera space ignores scale: a scaled camera object sees the same.
    Vector3 local = Quaternion::Inverse(t.Rotation()) * (world - t.Position());
    float w = static_cast<float>(Platform::ScreenWidth());
    float h = static_cast<float>(Platform::ScreenHeight());
    float focal = FocalLength(w, h);
    // A point level with the camera has no projection and would divide by almost zero, so the
    // screen centre is returned.
    if (std::fabs(local.z) < 1e-6f) return {w * 0.5f, h * 0.5f, local.z};
    // The third value is the depth. It is negative behind the camera, where x and y come out
    // mirrored, so callers must check its sign.
    return {w * 0.5f + local.x / local.z * focal, h * 0.5f + local.y / local.z * focal, local.z};
}

Ray Camera::ScreenPointToRay(const Vector3& screen) const {
    const Transform& t = GetTransform();
    float w = static_cast<float>(Platform::ScreenWidth());
    float h = static_cast<float>(Platform::ScreenHeight());
    float focal = FocalLength(w, h);
    // Undoes the projection above for a depth of 1; the z of the screen point isn't used.
    Vector3 dir{(screen.x - w * 0.5f) / focal, (screen.y - h * 0.5f) / focal, 1};
    return Ray(t.Position(), t.Rotation() * dir);
}

}  // namespace engine
