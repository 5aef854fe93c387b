/*
 * Gives an object a rectangle, held as a size and a pivot around its Transform's position. The
 * screen rectangle, the corners and the hit test all follow from the world position and the lossy
 * scale; rotation plays no part, so the rectangle stays axis-aligned. The setters change x and y
 * and keep z.
 */
#include "engine/ui/RectTransform.h"

#include "engine/core/Object.h"

namespace engine {

BW_REGISTER_COMPONENT(RectTransform);

void RectTransform::Fields(FieldVisitor& v) {
    v.Field("size", size);
    v.Field("pivot", pivot);
    v.Field("anchor", anchor);
    v.Field("stretch", stretch);
}

// Takes the whole extra room, not a step: only the difference from what was applied before is
// added, so repeated calls do not pile up and moves made in between are kept.
void RectTransform::FitExtraRoom(Vector2 extra) {
    // With stretch 1, anchor 0.5, pivot 0 and 100 extra, growth is 100 and shift -50: each edge
    // moves out by 50.
    const Vector2 growth{stretch.x * extra.x, stretch.y * extra.y};
    // The growth is shared by both edges, whatever point the pivot is.
    const Vector2 shift{(anchor.x - 0.5f) * extra.x + (pivot.x - 0.5f) * growth.x,
                        (anchor.y - 0.5f) * extra.y + (pivot.y - 0.5f) * growth.y};
    if (shift != appliedShift_) {
        Transform& t = GetTransform();
        const Vector3 p = t.LocalPosition();
        t.SetLocalPosition({p.x + shift.x - appliedShift_.x, p.y + shift.y - appliedShift_.y, p.z});
        appliedShift_ = shift;
    }
    if (growth != appliedGrowth_) {
        size = size + growth - appliedGrowth_;
        appliedGrowth_ = growth;
    }
}

Vector2 RectTransform::Position() const {
    Vector3 p = GetTransform().Position();
    return {p.x, p.y};
}

void RectTransform::SetPosition(Vector2 p) {
    Transform& t = GetTransform();
    t.SetPosition({p.x, p.y, t.Position().z});
}

Vector2 RectTransform::AnchoredPosition() const {
    const Vector3& p = GetTransform().LocalPosition();
    return {p.x, p.y};
}

void RectTransform::SetAnchoredPosition(Vector2 p) {
    Transform& t = GetTransform();
    t.SetLocalPosition({p.x, p.y, t.LocalPosition().z});
}

Vector2 RectTransform::ScaledSize() const {
    Vector3 s = GetTransform().LossyScale();
    return {size.x * s.x, size.y * s.y};
}

Rect RectTransform::ScreenRect() const {
    Vector2 p = Position();
    Vector2 s = ScaledSize();
    return {p.x - pivot.x * s.x, p.y - pivot.y * s.y, s.x, s.y};
}

std::array<Vector3, 4> RectTransform::WorldCorners() const {
    Rect r = ScreenRect();
    float z = GetTransform().Position().z;
    return {Vector3{r.XMin(), r.YMin(), z}, Vector3{r.XMin(), r.YMax(), z}, Vector3{r.XMax(), r.YMax(), z},
            Vector3{r.XMax(), r.YMin(), z}};
}

bool RectTransform::Contains(Vector2 p) const { return ScreenRect().Contains(p); }

}  // namespace engine
