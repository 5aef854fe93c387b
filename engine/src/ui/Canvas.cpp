#include "engine/ui/Canvas.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Object.h"
#include "engine/platform/Platform.h"
#include "engine/render/Camera.h"
#include "engine/ui/RectTransform.h"

namespace engine {

BW_REGISTER_COMPONENT(Canvas);
BW_REGISTER_COMPONENT(CanvasGroup);
BW_REGISTER_COMPONENT(CanvasScaler);

namespace {
Vector2 Screen() {
    return {static_cast<float>(Platform::ScreenWidth()), static_cast<float>(Platform::ScreenHeight())};
}
}  // namespace

void CanvasScaler::Fields(FieldVisitor& v) {
    v.Field("referenceResolution", referenceResolution);
    v.Field("matchHeight", matchHeight, {0, 1});
}

float CanvasScaler::ScaleFactor() const {
    // A reference without area fits nothing: the canvas keeps its pixels.
    if (!(referenceResolution.x > 0) || !(referenceResolution.y > 0)) return 1;
    Vector2 screen = Screen();
    const float across = screen.x / referenceResolution.x, up = screen.y / referenceResolution.y;
    const float fit = std::max(0.0f, std::min(across, up));
    const float match = std::clamp(matchHeight, 0.0f, 1.0f);
    // Only a screen narrower than the reference has a height to match more.
    if (!(fit > 0) || !(up > across) || match <= 0) return fit;
    return std::exp(std::log(fit) + (std::log(up) - std::log(fit)) * match);
}

Vector2 CanvasScaler::Offset() const {
    float s = ScaleFactor();
    Vector2 screen = Screen();
    if (!(referenceResolution.x > 0) || !(referenceResolution.y > 0)) return {0, 0};
    return {(screen.x - s * referenceResolution.x) / 2, (screen.y - s * referenceResolution.y) / 2};
}

Vector2 CanvasScaler::ToScreen(Vector2 point) const {
    const float s = ScaleFactor();
    const Vector2 offset = Offset();
    return {offset.x + point.x * s, offset.y + point.y * s};
}

Vector2 CanvasScaler::FromReference(Vector2 point, Vector2 reference) {
    CanvasScaler probe;
    probe.referenceResolution = reference;
    return probe.ToScreen(point);
}

namespace {

// Writes only what differs.
void FitSubtree(Object& o, Vector2 extra) {
    if (auto* rect = o.GetComponent<RectTransform>()) rect->FitExtraRoom(extra);
    for (Object* child : o.Children())
        if (!child->IsDestroyed()) FitSubtree(*child, extra);
}

}  // namespace

Vector2 CanvasScaler::ExtraRoom() const {
    float s = ScaleFactor();
    if (!(referenceResolution.x > 0) || !(referenceResolution.y > 0) || !(s > 0)) return {0, 0};
    Vector2 screen = Screen();
    Vector2 room{screen.x / s - referenceResolution.x, std::max(0.0f, screen.y / s - referenceResolution.y)};
    // Fitted, one axis has exactly no room (rounding may leave a crumb
    // below); only a matched height leaves less than none across.
    const bool matched = matchHeight > 0 && screen.y / referenceResolution.y > screen.x / referenceResolution.x;
    if (!matched) room.x = std::max(0.0f, room.x);
    return room;
}

void CanvasScaler::Apply() {
    Vector2 screen = Screen();
    if (screen.x != appliedScreen_.x || screen.y != appliedScreen_.y || referenceResolution.x != appliedReference_.x ||
        referenceResolution.y != appliedReference_.y || matchHeight != appliedMatch_) {
        appliedScreen_ = screen;
        appliedReference_ = referenceResolution;
        appliedMatch_ = matchHeight;
        float s = ScaleFactor();
        Vector2 offset = Offset();
        Transform& t = GetTransform();
        t.SetLocalPosition({offset.x, offset.y, t.LocalPosition().z});
        t.SetLocalScale({s, s, 1});
    }
    const Vector2 room = ExtraRoom();
    if (room != fittedRoom_ || RectTransform::Made() != fittedMade_) {
        fittedRoom_ = room;
        fittedMade_ = RectTransform::Made();
        FitSubtree(*GetObject(), room);
    }
}

void Canvas::Fields(FieldVisitor& v) {
    v.Field("renderMode", renderMode);
    v.Field("camera", camera);
    v.Field("sortOrder", sortOrder);
}

void CanvasGroup::Fields(FieldVisitor& v) {
    v.Field("alpha", alpha, {0, 1});
    v.Field("interactable", interactable);
    v.Field("blocksRaycasts", blocksRaycasts);
}

}  // namespace engine
