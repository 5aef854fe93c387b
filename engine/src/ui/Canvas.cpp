/*
 * Fits a canvas designed for one resolution onto the real screen. The scaler derives a single
 * scale from the screen and the reference size, centres the scaled reference and works out how
 * much room is left over in canvas units. Apply writes scale and offset to the transform and hands
 * the room down to the rects below it, repeating each part only when something it depends on has
 * changed.
 */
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
    v.Field("shorterSide", shorterSide);
    v.Field("minimumScale", minimumScale, {0, 100});
    v.Field("minimumShown", minimumShown, {0, 100000});
}

float CanvasScaler::ScaleFactor() const {
    // A reference without area fits nothing: the canvas keeps its pixels.
    if (!(referenceResolution.x > 0) || !(referenceResolution.y > 0)) return 1;
    Vector2 screen = Screen();
    const float across = screen.x / referenceResolution.x, up = screen.y / referenceResolution.y;
    // The fit is the largest scale at which the whole reference is still on screen.
    const float fit = std::max(0.0f, std::min(across, up));
    // The height match blends logarithms, so equal factors up and down cancel out. A 1920x1080
    // reference on a 1080x1920 screen has ratios 0.5625 and about 1.778; at matchHeight 0.5 the
    // result is 1.
    float s = fit;
    // The shorter sides' ratio is never below the fit.
    if (shorterSide)
        s = std::min(screen.x, screen.y) / std::min(referenceResolution.x, referenceResolution.y);
    // Only a screen narrower than the reference has a height to match more.
    else if (fit > 0 && up > across && matchHeight > 0)
        s = std::exp(std::log(fit) + (std::log(up) - std::log(fit)) * std::clamp(matchHeight, 0.0f, 1.0f));
    float least = minimumScale;
    // Lowers the minimum where it would show too little: with 600 pixels on the shorter side and
    // minimumShown 1200, the minimum is at most 0.5.
    if (minimumShown > 0) least = std::min(least, std::min(screen.x, screen.y) / minimumShown);
    return std::max(s, least);
}

// Centres the scaled reference. At scale 1, a 1920 wide reference on a 2000 wide screen starts at
// 40; a scale above the fit makes the offset negative on an axis that overflows.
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

// Uses a temporary scaler that has default settings apart from the reference.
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

// The room is in canvas units: a 1920x1080 reference on a 2400x1080 screen has scale 1 and room
// (480, 0).
Vector2 CanvasScaler::ExtraRoom() const {
    float s = ScaleFactor();
    if (!(referenceResolution.x > 0) || !(referenceResolution.y > 0) || !(s > 0)) return {0, 0};
    Vector2 screen = Screen();
    Vector2 room{screen.x / s - referenceResolution.x, screen.y / s - referenceResolution.y};
    // Fitted, one axis has exactly no room (rounding may leave a crumb
    // below); only a scale above the fit (a matched height, the shorter
    // side, the minimum) leaves less than none.
    const float fit = std::min(screen.x / referenceResolution.x, screen.y / referenceResolution.y);
    if (!(s > fit)) room = {std::max(0.0f, room.x), std::max(0.0f, room.y)};
    // The shorter side's axis, scaled by its own ratio, has none either.
    constexpr float kCrumb = 1e-3f;
    if (std::abs(room.x) < kCrumb) room.x = 0;
    if (std::abs(room.y) < kCrumb) room.y = 0;
    return room;
}

// Works in two stages with separate memories. Scale, offset and room depend on the screen and the
// settings; the walk through the subtree is repeated when the room or the value of
// RectTransform::Made() differs from the last walk.
void CanvasScaler::Apply() {
    Vector2 screen = Screen();
    if (screen.x != appliedScreen_.x || screen.y != appliedScreen_.y || referenceResolution.x != appliedReference_.x ||
        referenceResolution.y != appliedReference_.y || matchHeight != appliedMatch_ ||
        shorterSide != appliedShorterSide_ || minimumScale != appliedMinimum_ || minimumShown != appliedShown_) {
        appliedScreen_ = screen;
        appliedReference_ = referenceResolution;
        appliedMatch_ = matchHeight;
        appliedShorterSide_ = shorterSide;
        appliedMinimum_ = minimumScale;
        appliedShown_ = minimumShown;
        float s = ScaleFactor();
        Vector2 offset = Offset();
        Transform& t = GetTransform();
        // Keeps z, as only the placement on the screen plane belongs to the scaler.
        t.SetLocalPosition({offset.x, offset.y, t.LocalPosition().z});
        t.SetLocalScale({s, s, 1});
        appliedRoom_ = ExtraRoom();
    }
    const Vector2 room = appliedRoom_;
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
