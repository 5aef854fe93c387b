#include "engine/ui/Canvas.h"

#include <algorithm>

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

void CanvasScaler::Fields(FieldVisitor& v) { v.Field("referenceResolution", referenceResolution); }

float CanvasScaler::ScaleFactor() const {
    // A reference without area fits nothing: the canvas keeps its pixels.
    if (!(referenceResolution.x > 0) || !(referenceResolution.y > 0)) return 1;
    Vector2 screen = Screen();
    return std::max(0.0f, std::min(screen.x / referenceResolution.x, screen.y / referenceResolution.y));
}

Vector2 CanvasScaler::Offset() const {
    float s = ScaleFactor();
    Vector2 screen = Screen();
    if (!(referenceResolution.x > 0) || !(referenceResolution.y > 0)) return {0, 0};
    return {(screen.x - s * referenceResolution.x) / 2, (screen.y - s * referenceResolution.y) / 2};
}

Vector2 CanvasScaler::FromReference(Vector2 point, Vector2 reference) {
    CanvasScaler probe;
    probe.referenceResolution = reference;
    float s = probe.ScaleFactor();
    Vector2 offset = probe.Offset();
    return {offset.x + point.x * s, offset.y + point.y * s};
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
    return {std::max(0.0f, screen.x / s - referenceResolution.x), std::max(0.0f, screen.y / s - referenceResolution.y)};
}

void CanvasScaler::Apply() {
    Vector2 screen = Screen();
    if (screen.x != appliedScreen_.x || screen.y != appliedScreen_.y || referenceResolution.x != appliedReference_.x ||
        referenceResolution.y != appliedReference_.y) {
        appliedScreen_ = screen;
        appliedReference_ = referenceResolution;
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
