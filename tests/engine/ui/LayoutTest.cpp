/*
 * Checks how a grid places its children in cells, sizes them and fits its own height, both when
 * built in code and when read from scene data. The helpers make one grid with fixed measures and
 * items that start piled on one spot, so a right position can come from the layout alone. Tests
 * change the children, run a frame and read the rectangles back, since the grid catches up with a
 * change in the frame after it.
 */
#include <gtest/gtest.h>

#include <vector>

#include "UiTestScene.h"
#include "engine/core/Engine.h"
#include "engine/input/Input.h"
#include "engine/log/Log.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/Controls.h"
#include "engine/ui/Layout.h"

using namespace engine;
using namespace uitest;

namespace {

// A 400 x 300 container whose top edge is at y 500, centred on x 500: its
// top-left corner is (300, 500). Cells of 100 x 50, 10 apart across and 20
// down, inset 5 from the edges.
GridLayout* MakeGrid(Object* canvas, int columns) {
    // Set up inactive, as a scene's objects are before their fields are read.
    Object* o = Object::Create("Grid", canvas);
    o->SetActive(false);
    o->GetTransform().SetPosition({500, 500, 0});
    auto* rect = o->AddComponent<RectTransform>();
    rect->size = {400, 300};
    // With the pivot on the top edge the position stays at y 500 while the fitted height changes,
    // so the rows do not shift.
    rect->pivot = {0.5f, 1};
    auto* grid = o->AddComponent<GridLayout>();
    grid->cellSize = {100, 50};
    grid->spacing = {10, 20};
    grid->padding = {5, 5};
    grid->columns = columns;
    grid->fitHeight = true;
    // Switched on last, so the grid first becomes active with all its fields set.
    o->SetActive(true);
    return grid;
}

// The size of 180 differs from the cell in both directions, which makes the resizing visible.
Object* AddItem(Object* grid, int i) {
    // Every item starts at the same spot, as copies of one template do.
    return MakeImage("Item " + std::to_string(i), grid, {0, 0}, {180, 180});
}

}  // namespace

TEST(GridLayout, PlacesChildrenInRowsOfItsColumnsAndFitsItsHeight) {
    struct Case {
        int count, columns;
        std::vector<Vector2> centres;
        float height;
    };
    const float x0 = 355, x1 = 465, x2 = 575;  // 300 + 5 + 50, then 110 apart
    const float y0 = 470, y1 = 400, y2 = 330;  // 500 - 5 - 25, then 70 apart
    // The height is the rows of 50, 20 between them and 5 at both ends: five items in two columns
    // make three rows, 150 + 40 + 10 = 200. With no items the padding alone remains, 10.
    const std::vector<Case> cases = {
        {0, 3, {}, 10},
        {1, 3, {{x0, y0}}, 60},
        {3, 3, {{x0, y0}, {x1, y0}, {x2, y0}}, 60},
        {4, 3, {{x0, y0}, {x1, y0}, {x2, y0}, {x0, y1}}, 130},
        {5, 2, {{x0, y0}, {x1, y0}, {x0, y1}, {x1, y1}, {x0, y2}}, 200},
        {3, 1, {{x0, y0}, {x0, y1}, {x0, y2}}, 200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("count " + std::to_string(c.count) + ", columns " + std::to_string(c.columns));
        Engine e;
        GridLayout* grid = MakeGrid(MakeCanvas(), c.columns);
        std::vector<Object*> items;
        for (int i = 0; i < c.count; ++i) items.push_back(AddItem(grid->GetObject(), i));
        e.Frame();
        for (int i = 0; i < c.count; ++i) {
            auto* rect = items[static_cast<size_t>(i)]->GetComponent<RectTransform>();
            EXPECT_EQ(rect->Center(), c.centres[static_cast<size_t>(i)]) << "item " << i;
            EXPECT_EQ(rect->size, (Vector2{100, 50})) << "sized to the cell";
        }
        EXPECT_FLOAT_EQ(grid->GetObject()->GetComponent<RectTransform>()->size.y, c.height);
    }
}

TEST(GridLayout, FollowsChildrenAddedShownAndHiddenAndHonoursEachChildsPivot) {
    Engine e;
    GridLayout* grid = MakeGrid(MakeCanvas(), 2);
    Object* a = AddItem(grid->GetObject(), 0);
    Object* hidden = AddItem(grid->GetObject(), 1);
    hidden->SetActive(false);
    Object* c = AddItem(grid->GetObject(), 2);
    // The position now means the bottom-left corner, so the grid must place this child by its
    // pivot instead of by its centre.
    c->GetComponent<RectTransform>()->pivot = {0, 0};
    e.Frame();
    // The hidden one takes no cell; a bottom-left pivot still fills its cell.
    EXPECT_EQ(a->GetComponent<RectTransform>()->Center(), (Vector2{355, 470}));
    // As the second visible child it takes the second cell: left 300 + 5 + 110 = 415, bottom 500 -
    // 5 - 50 = 445.
    EXPECT_EQ(c->GetComponent<RectTransform>()->ScreenRect(), (Rect{415, 445, 100, 50}));

    // Shown again, it returns to its place in child order, ahead of the last item, and not at the
    // end.
    hidden->SetActive(true);
    e.Frame();
    EXPECT_EQ(hidden->GetComponent<RectTransform>()->Center(), (Vector2{465, 470}));
    EXPECT_EQ(c->GetComponent<RectTransform>()->ScreenRect(), (Rect{305, 375, 100, 50})) << "moved to the next row";

    Object* late = AddItem(grid->GetObject(), 3);
    e.Frame();
    EXPECT_EQ(late->GetComponent<RectTransform>()->Center(), (Vector2{465, 400}));

    a->SetActive(false);
    e.Frame();
    EXPECT_EQ(hidden->GetComponent<RectTransform>()->Center(), (Vector2{355, 470})) << "the gap closes";
    // Three children are left in two columns, so two rows: 100 + 20 + 10.
    EXPECT_FLOAT_EQ(grid->GetObject()->GetComponent<RectTransform>()->size.y, 130);
}

TEST(GridLayout, ItemsBuiltWhileTheListIsHiddenAreLaidOutWhenItIsShownSoATapPicksOne) {
    Engine e;
    Object* canvas = MakeCanvas();
    // The grid and its items are active themselves but lie under a hidden canvas, so no layout can
    // be relied on before it is shown.
    canvas->SetActive(false);
    GridLayout* grid = MakeGrid(canvas, 3);
    std::vector<int> clicks(3, 0);
    for (int i = 0; i < 3; ++i) {
        Object* item = AddItem(grid->GetObject(), i);
        item->AddComponent<Button>()->onClick.Add([&clicks, i] { ++clicks[static_cast<size_t>(i)]; });
    }
    canvas->SetActive(true);
    // The tap comes before any frame has run since the canvas was shown, so the items must be laid
    // out before the touch is matched to one. The point is the centre of the second cell;
    // unplaced, the items would still be piled around the origin.
    Input::BeginTouch(0, {465, 470});
    Input::EndTouch(0);
    e.RunFrames(2);
    EXPECT_EQ(clicks, (std::vector<int>{0, 1, 0}));
}

TEST(GridLayout, ReadsItsCellsFromSceneDataAndLeavesChildrenAloneWithoutARectangle) {
    Engine e;
    Log::ClearLines();
    // The first grid has the measures used above with two columns, so C opens the second row at
    // (355, 400). The second has no rectangle to lay out in: D keeps its place and a line naming
    // the object is logged.
    SceneManager::SetSceneData("grid", R"({"objects":[
      {"name":"Canvas","components":[{"type":"Canvas"}],"children":[
        {"name":"Grid","position":[500,500,0],"components":[
          {"type":"RectTransform","size":[400,300],"pivot":[0.5,1]},
          {"type":"GridLayout","cellSize":[100,50],"spacing":[10,20],"padding":[5,5],"columns":2,"fitHeight":true}],
         "children":[
          {"name":"A","components":[{"type":"RectTransform"},{"type":"Image"}]},
          {"name":"B","components":[{"type":"RectTransform"},{"type":"Image"}]},
          {"name":"C","components":[{"type":"RectTransform"},{"type":"Image"}]}]},
        {"name":"Bare","components":[{"type":"GridLayout"}],"children":[
          {"name":"D","position":[7,7,0],"components":[{"type":"RectTransform"},{"type":"Image"}]}]}]}]})");
    ASSERT_TRUE(SceneManager::LoadFirstScene("grid"));
    e.Frame();
    EXPECT_EQ(Object::Find("Canvas/Grid/C")->GetComponent<RectTransform>()->Center(), (Vector2{355, 400}));
    EXPECT_FLOAT_EQ(Object::Find("Canvas/Grid")->GetComponent<RectTransform>()->size.y, 130);
    EXPECT_EQ(Object::Find("Canvas/Bare/D")->GetComponent<RectTransform>()->Center(), (Vector2{7, 7}));
    EXPECT_TRUE(Log::Contains("GridLayout on 'Canvas/Bare' has no RectTransform"));
}
