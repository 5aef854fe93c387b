#pragma once
// A rectangle on the screen, in pixels. Its position is the object's
// transform position (x, y), which is the pivot point of the rectangle, so
// parent rectangles compose by offset through the transform; its size is
// scaled by the transform's scale, so a popup at scale 0 covers nothing.
#include <array>

#include "engine/core/Component.h"
#include "engine/math/Bounds.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"

namespace engine {

class RectTransform : public Component {
public:
    Vector2 size{100, 100};
    Vector2 pivot{0.5f, 0.5f};

    void Fields(FieldVisitor& v) override;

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
};

}  // namespace engine
