#pragma once
// Layout of UI children, so that a list built at run time (one button per
// item) gives each element its own spot on the screen.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/math/Vector2.h"

namespace engine {

class RectTransform;

// Places its active children that have a RectTransform in a grid inside its
// own rectangle: left to right from the top-left corner, then row after row
// downwards, in child order; each child is sized to the cell. The layout runs
// when the component is enabled, after any frame in which the set or order of
// active children changed, and on Layout().
class GridLayout : public Component {
public:
    Vector2 cellSize{100, 100};
    Vector2 spacing{0, 0};
    // Inset of the cells from the left and right (x) and the top and bottom
    // (y) edges.
    Vector2 padding{0, 0};
    int columns = 1;
    // The rectangle's height follows its rows (padding included), so that a
    // scroll view's content is as tall as its items. Keep the pivot at the
    // top (y = 1) so that the first row stays where it is.
    bool fitHeight = false;

    void Fields(FieldVisitor& v) override;
    void OnCreate() override;
    void OnEnable() override { Layout(); }
    void OnLateUpdate() override;

    void Layout();
    // The children placed by the last layout, in order.
    const std::vector<ObjectRef>& LaidOut() const { return laidOut_; }

private:
    std::vector<ObjectRef> ActiveChildren() const;
    std::vector<ObjectRef> laidOut_;
};

}  // namespace engine
