#include <gtest/gtest.h>

#include "UiTestScene.h"
#include "engine/core/Engine.h"
#include "engine/input/Input.h"
#include "engine/log/Log.h"

using namespace engine;
using namespace uitest;

TEST(Pointer, OnlyATouchThatBeganOnTheElementReachesIt) {
    Engine e;
    Object* canvas = MakeCanvas();
    Object* pad = MakeImage("Pad", canvas, {100, 100}, {50, 50});
    auto* log = pad->AddComponent<PointerLog>();

    // Begins off the pad, slides over it and ends on it.
    Input::BeginTouch(1, {300, 300});
    e.Frame();
    Input::MoveTouch(1, {100, 100});
    e.Frame();
    Input::EndTouch(1);
    e.Frame();
    EXPECT_TRUE(log->events.empty());

    // Begins on the pad, drags far off it: the drag and the release still come.
    Input::BeginTouch(2, {100, 100});
    e.Frame();
    Input::MoveTouch(2, {110, 105});
    e.Frame();
    Input::MoveTouch(2, {400, 105});
    e.Frame();
    Input::EndTouch(2);
    e.Frame();
    std::vector<std::string> expected{"down", "drag", "drag", "up"};
    EXPECT_EQ(log->events, expected);
    EXPECT_EQ(log->positions[0], Vector2(100, 100));
    EXPECT_EQ(log->deltas[1], Vector2(10, 5));
    EXPECT_EQ(log->deltas[2], Vector2(290, 0));
    EXPECT_EQ(log->positions[3], Vector2(400, 105));
}

TEST(Pointer, EventsBubbleToTheNearestHandlerAbove) {
    Engine e;
    Object* canvas = MakeCanvas();
    Object* button = MakeImage("Button", canvas, {100, 100}, {80, 40});
    auto* log = button->AddComponent<PointerLog>();
    Object* icon = MakeImage("Icon", button, {100, 100}, {20, 20});
    Input::BeginTouch(0, {100, 100});
    e.Frame();
    ASSERT_EQ(UI::Raycast({100, 100}), icon);
    EXPECT_EQ(log->events, std::vector<std::string>{"down"});
}

TEST(Pointer, HitTestPicksTheTopmostElement) {
    Engine e;
    Object* low = MakeCanvas(0);
    Object* high = MakeCanvas(5);
    // The higher canvas was made first; its sort order still puts it on top.
    Object* top = MakeImage("Top", high, {50, 50}, {100, 100});
    Object* a = MakeImage("A", low, {50, 50}, {100, 100});
    Object* b = MakeImage("B", low, {50, 50}, {100, 100});
    EXPECT_EQ(UI::Raycast({50, 50}), top);

    top->SetActive(false);
    EXPECT_EQ(UI::Raycast({50, 50}), b) << "later siblings lie on top";
    b->GetComponent<Image>()->raycastTarget = false;
    EXPECT_EQ(UI::Raycast({50, 50}), a);
    a->AddComponent<CanvasGroup>()->blocksRaycasts = false;
    EXPECT_EQ(UI::Raycast({50, 50}), nullptr);
    EXPECT_EQ(UI::Raycast({101, 50}), nullptr) << "outside every rectangle";
}

TEST(Pointer, RectanglesComposeWithTheirParentsAndScale) {
    Engine e;
    Object* canvas = MakeCanvas();
    Object* panel = MakeImage("Panel", canvas, {500, 300}, {200, 100});
    Object* child = MakeImage("Child", panel, {0, 0}, {20, 20});
    child->GetTransform().SetLocalPosition({50, -20, 0});
    auto* rect = child->GetComponent<RectTransform>();
    EXPECT_EQ(rect->Position(), Vector2(550, 280));
    auto corners = rect->WorldCorners();
    EXPECT_EQ(corners[0], Vector3(540, 270, 0));
    EXPECT_EQ(corners[2], Vector3(560, 290, 0));
    EXPECT_TRUE(rect->Contains({545, 285}));
    // A popup shrunk to nothing covers nothing.
    panel->GetTransform().SetLocalScale({0, 0, 0});
    EXPECT_FALSE(rect->Contains({550, 280}));
    EXPECT_EQ(UI::Raycast({500, 300}), nullptr);
}

// A popup's close button acts on its press and hides its panel before the
// release: the click counts and nothing is logged as a bad event.
TEST(Pointer, AClickWhosePressHidesTheElementIsStillAClick) {
    struct HidesPanelOnPress : Component, PointerHandler {
        int presses = 0, releases = 0;
        void OnPointerDown(const PointerEvent&) override {
            ++presses;
            GetObject()->Parent()->SetActive(false);
        }
        void OnPointerUp(const PointerEvent&) override { ++releases; }
    };
    Engine e;
    Object* panel = MakeImage("Panel", MakeCanvas(), {100, 100}, {200, 200});
    Object* close = MakeImage("Close", panel, {100, 100}, {40, 40});
    auto* handler = close->AddComponent<HidesPanelOnPress>();
    Log::ClearLines();
    EXPECT_TRUE(UI::Click(close));
    EXPECT_EQ(handler->presses, 1);
    EXPECT_EQ(handler->releases, 0);
    EXPECT_FALSE(panel->ActiveSelf());
    EXPECT_FALSE(Log::Contains("inactive or missing"));
    // Once hidden, a further click is refused with its line.
    EXPECT_FALSE(UI::Click(close));
    EXPECT_TRUE(Log::Contains("inactive or missing"));
}
