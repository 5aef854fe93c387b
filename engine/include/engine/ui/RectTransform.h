#pragma once
// A rectangle on the screen, in pixels. Its position is the object's
// transform position (x, y), which is the pivot point of the rectangle, so
// parent rectangles compose by offset through the transform; its size is
// scaled by the transform's scale, so a popup at scale 0 covers nothing.
#include <array>
#include <cstdint>

#include "engine/core/Component.h"
#include "engine/math/Bounds.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"

namespace engine {

class RectTransform : public Component {
public:
    Vector2 size{100, 100};
    Vector2 pivot{0.5f, 0.5f};
    // On a screen whose shape is not the canvas's reference (a wide phone,
    // a tall one), the screen shows more canvas on one axis than was laid
    // out. `anchor` says which point of the screen the element keeps its
    // distance to: (0, 0) the bottom left corner, (1, 1) the top right, the
    // default (0.5, 0.5) the middle, as laid out. `stretch` says, per axis
    // from 0 to 1, how much of that extra room the element's size takes (1
    // for a backdrop that covers the screen). Both are applied by the
    // canvas's scaler, to elements whose parents up to the canvas are not
    // scaled.
    Vector2 anchor{0.5f, 0.5f};
    Vector2 stretch{0, 0};

    void Fields(FieldVisitor& v) override;
    void OnCreate() override { ++made_; }

    // How many elements were ever made: a canvas fits its elements again
    // only when the screen's room or this count changed.
    static uint64_t Made() { return made_; }

    // World (screen) position of the pivot.
    Vector2 Position() const;
    void SetPosition(Vector2 p);
    // Offset from the parent.
    Vector2 AnchoredPosition() const;
    void SetAnchoredPosition(Vector2 p);
    Vector2 ScaledSize() const;
    Rect ScreenRect() const;
    Vector2 Center() const { return ScreenRect().Center(); }
    // Bottom left, top left, top right, bottom right.
    std::array<Vector3, 4> WorldCorners() const;
    bool Contains(Vector2 screenPoint) const;

    // Moves and sizes the element for `extra` canvas units of room beyond
    // the reference on each axis, undoing what an earlier room gave it.
    void FitExtraRoom(Vector2 extra);
    // The move that fitting gave the element, in its parent's units.
    Vector2 FittedShift() const { return appliedShift_; }

private:
    Vector2 appliedShift_{0, 0};
    Vector2 appliedGrowth_{0, 0};
    static inline uint64_t made_ = 0;
};

}  // namespace engine
