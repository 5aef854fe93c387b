/*
 * Lays the active children of an object out as a grid of equal cells, row by row from the top
 * left. Each late update compares the present children with the list last laid out and calls
 * Layout only when they differ, so a change to cellSize or spacing alone waits for the next
 * Layout.
 */
#include "engine/ui/Layout.h"

#include <algorithm>

#include "engine/core/Object.h"
#include "engine/log/Log.h"
#include "engine/ui/RectTransform.h"

namespace engine {

BW_REGISTER_COMPONENT(GridLayout);

void GridLayout::Fields(FieldVisitor& v) {
    v.Field("cellSize", cellSize);
    v.Field("spacing", spacing);
    v.Field("padding", padding);
    v.Field("columns", columns, {1, 1000});
    v.Field("fitHeight", fitHeight);
}

void GridLayout::OnCreate() {
    if (!GetObject()->GetComponent<RectTransform>())
        Log::Warning("GridLayout on '" + GetObject()->Path() + "' has no RectTransform; its children are not placed");
}

std::vector<ObjectRef> GridLayout::ActiveChildren() const {
    std::vector<ObjectRef> out;
    for (Object* child : GetObject()->Children())
        if (!child->IsDestroyed() && child->ActiveSelf() && child->GetComponent<RectTransform>())
            out.emplace_back(child);
    return out;
}

void GridLayout::OnLateUpdate() {
    if (ActiveChildren() != laidOut_) Layout();
}

void GridLayout::Layout() {
    // Stored before the check for a rectangle, so a grid without one does not call Layout again
    // every frame.
    laidOut_ = ActiveChildren();
    auto* rect = GetObject()->GetComponent<RectTransform>();
    if (!rect) return;
    // Code can set columns past the range in Fields, and a 0 would divide by zero below.
    int cols = std::max(columns, 1);
    int count = static_cast<int>(laidOut_.size());
    if (fitHeight) {
        // Rounds up: 7 children in 3 columns make (7 + 2) / 3 = 3 rows.
        int rows = (count + cols - 1) / cols;
        rect->size.y = 2 * padding.y + static_cast<float>(rows) * cellSize.y +
                       static_cast<float>(std::max(rows - 1, 0)) * spacing.y;
    }
    // In the parent's local space, before its scale.
    float left = -rect->pivot.x * rect->size.x + padding.x;
    float top = (1 - rect->pivot.y) * rect->size.y - padding.y;
    for (int i = 0; i < count; ++i) {
        auto* child = laidOut_[static_cast<size_t>(i)].Get()->GetComponent<RectTransform>();
        float x = left + static_cast<float>(i % cols) * (cellSize.x + spacing.x);
        float y = top - static_cast<float>(i / cols) * (cellSize.y + spacing.y);
        child->size = cellSize;
        // x and y are the cell's top-left corner, but a position is that of the pivot.
        child->SetAnchoredPosition({x + child->pivot.x * cellSize.x, y - (1 - child->pivot.y) * cellSize.y});
    }
}

}  // namespace engine
