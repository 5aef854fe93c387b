/*
 * Drives buttons, sliders, toggles and dropdowns through simulated touches, UI::Click and their
 * own setters, then checks which listeners ran and in what order. Each test starts an Engine
 * before it makes objects, and its listeners write into local counters or lists that the
 * expectations read. Touches are fed to Input first and take effect in the frames run after them,
 * so a check on a tap comes after those frames, while setters and UI::Click are checked at once.
 */
#include <gtest/gtest.h>

#include "UiTestScene.h"
#include "engine/core/Engine.h"
#include "engine/input/Input.h"
#include "engine/log/Log.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/Controls.h"

using namespace engine;
using namespace uitest;

namespace {
// The rectangle is centred on the given point: at (100, 100) the button takes touches from 50 to
// 150 across and 80 to 120 up.
Button* MakeButton(Object* canvas, Vector2 at) {
    Object* o = MakeImage("Button", canvas, at, {100, 40});
    return o->AddComponent<Button>();
}
}  // namespace

TEST(Button, ListenerRemovedDuringAClickDoesNotRun) {
    Engine e;
    Button* b = MakeButton(MakeCanvas(), {100, 100});
    std::vector<std::string> calls;
    uint64_t second = 0;
    // The id of the second listener is not known yet, so it is captured by reference and filled in
    // below, before the first click.
    b->onClick.Add([&] {
        calls.push_back("first");
        b->onClick.Remove(second);
    });
    second = b->onClick.Add([&] { calls.push_back("second"); });
    EXPECT_TRUE(b->Click());
    EXPECT_EQ(calls, std::vector<std::string>{"first"});
    // On the next click the removal names an id that is already gone, which must do no harm, and
    // the new listener runs after the older one.
    b->onClick.Add([&] { calls.push_back("third"); });
    b->Click();
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "first", "third"}));
}

TEST(Button, AClickIsAPressAndReleaseOverIt) {
    Engine e;
    Object* canvas = MakeCanvas();
    Button* b = MakeButton(canvas, {100, 100});
    int clicks = 0;
    b->onClick.Add([&] { ++clicks; });

    // Press and release both arrive before a frame has run; so short a tap must still count as one
    // click.
    Input::BeginTouch(0, {100, 100});
    Input::EndTouch(0);
    e.RunFrames(2);
    EXPECT_EQ(clicks, 1);

    // Released off the button.
    Input::BeginTouch(0, {100, 100});
    e.Frame();
    Input::MoveTouch(0, {400, 400});
    Input::EndTouch(0);
    e.RunFrames(2);
    EXPECT_EQ(clicks, 1);

    // By path for the runner, through a child label.
    Object* label = Object::Create("Label", b->GetObject());
    // The label has no handler of its own, so the click has to climb to the button on its parent.
    label->AddComponent<RectTransform>();
    label->AddComponent<Text>()->text = "GO";
    EXPECT_TRUE(UI::Click(label));
    EXPECT_EQ(clicks, 2);

    b->interactable = false;
    EXPECT_FALSE(b->Click());
    b->interactable = true;
    // The button's own flag is on again here, so it is the group on the canvas above that has to
    // hold the click back.
    canvas->AddComponent<CanvasGroup>()->interactable = false;
    UI::Click(b->GetObject());
    EXPECT_EQ(clicks, 2);
}

TEST(Slider, ClampsAndNotifiesOnlyOnChange) {
    Engine e;
    auto* s = Object::Create("S")->AddComponent<Slider>();
    s->SetMaxValue(10);
    std::vector<float> seen;
    s->onValueChanged.Add([&](float v) { seen.push_back(v); });
    // 15 is cut to 10 and reported, and the 10 after it changes nothing. -3 becomes 0 and is
    // reported, 4 is set silently, and lowering the maximum to 3 pulls the value down with a
    // report: 10, 0, 3.
    s->SetValue(15);
    s->SetValue(10);
    s->SetValue(-3);
    s->SetValueWithoutNotify(4);
    s->SetMaxValue(3);
    EXPECT_EQ(seen, (std::vector<float>{10, 0, 3}));
    s->wholeNumbers = true;
    s->SetMaxValue(10);
    s->SetValue(2.6f);
    EXPECT_EQ(s->Value(), 3);
    // NaN compares false with both bounds, so a plain clamp would let it through.
    s->SetValue(std::nanf(""));
    EXPECT_EQ(s->Value(), 0) << "a bad value falls to the minimum";
}

TEST(ToggleGroup, TurningOneOnTurnsTheOthersOffFirst) {
    Engine e;
    Object* canvas = MakeCanvas();
    auto* group = canvas->AddComponent<ToggleGroup>();
    std::vector<std::string> events;
    std::vector<Toggle*> toggles;
    for (const char* name : {"A", "B", "C"}) {
        // Squares of 40 set 50 apart do not overlap, so a click on one cannot land on its
        // neighbour.
        Object* o = MakeImage(name, canvas, {100, 100.0f + 50 * toggles.size()}, {40, 40});
        auto* t = o->AddComponent<Toggle>();
        t->group = group;
        // The listener outlives this pass of the loop, so it keeps its own copy of the name.
        std::string n = name;
        t->onValueChanged.Add([&events, n](bool on) { events.push_back(n + (on ? "+" : "-")); });
        toggles.push_back(t);
    }
    // With none on before, there is nothing to turn off and a single event comes. The next call
    // must report A off before B on, so that no listener sees two on at once.
    toggles[0]->SetIsOn(true);
    toggles[1]->SetIsOn(true);
    EXPECT_EQ(events, (std::vector<std::string>{"A+", "A-", "B+"}));
    // Clicking the one that is on changes nothing: the group allows no
    // switching off.
    UI::Click(toggles[1]->GetObject());
    UI::Click(toggles[2]->GetObject());
    EXPECT_EQ(events, (std::vector<std::string>{"A+", "A-", "B+", "B-", "C+"}));
    EXPECT_TRUE(toggles[2]->IsOn());
    EXPECT_FALSE(toggles[1]->IsOn());
}

namespace {
// Records calls made by name. The messages take the control's new value as text, the method takes
// nothing, and all three names are registered on creation so that scene data can refer to them.
struct Options : Component {
    std::vector<std::string> calls;
    void OnCreate() override {
        RegisterMessage("ChangeQuality", [this](const std::string& v) { calls.push_back("quality " + v); });
        RegisterMessage("ChangeLanguage", [this](const std::string& v) { calls.push_back("language " + v); });
        RegisterMethod("Close", [this] { calls.push_back("close"); });
    }
};
// Lets the scene below create the component from its type name.
BW_REGISTER_COMPONENT(Options);
}  // namespace

TEST(UiScene, ControlsFromSceneDataCallMethodsByName) {
    Engine e;
    // The slider's stored 9 lies above its maximum of 4, and the dropdown's second target names a
    // method that Options does not register.
    SceneManager::SetSceneData("ui", R"({"objects":[
      {"name":"GameManager","components":[{"type":"Options"}],"children":[
        {"name":"Canvas","components":[{"type":"Canvas"}],"children":[
          {"name":"Close","position":[100,100,0],"components":[
            {"type":"RectTransform","size":[50,50]},{"type":"Image"},
            {"type":"Button","onClick":[{"target":"GameManager","method":"Close"}]}]},
          {"name":"Quality","components":[{"type":"Slider","maxValue":4,"wholeNumbers":true,"value":9,
            "onValueChanged":[{"target":"GameManager","method":"ChangeQuality"}]}]},
          {"name":"Caption","components":[{"type":"Text"}]},
          {"name":"Language","components":[{"type":"Dropdown","options":["english","german"],
            "captionText":"GameManager/Canvas/Caption",
            "onValueChanged":[{"target":"GameManager","method":"ChangeLanguage"},
                              {"target":"GameManager","method":"Missing"}]}]}]}]}]})");
    ASSERT_TRUE(SceneManager::LoadFirstScene("ui"));
    e.Frame();
    auto* options = Object::Find("GameManager")->GetComponent<Options>();
    auto* slider = Object::Find("GameManager/Canvas/Quality")->GetComponent<Slider>();
    auto* dropdown = Object::Find("GameManager/Canvas/Language")->GetComponent<Dropdown>();
    EXPECT_EQ(slider->Value(), 4) << "the stored value is clamped on load";

    Input::BeginTouch(0, {100, 100});
    Input::EndTouch(0);
    e.RunFrames(2);
    // Whole numbers turn 2.7 into 3, and the message carries it as "3", without decimals.
    slider->SetValue(2.7f);
    // Emptied here so that the line about the missing method can come from nothing but the
    // dropdown's change.
    Log::ClearLines();
    // With two options, 5 is cut to index 1. The listener gets the index, the caption the option's
    // text.
    dropdown->SetValue(5);
    EXPECT_EQ(options->calls, (std::vector<std::string>{"close", "quality 3", "language 1"}));
    EXPECT_EQ(Object::Find("GameManager/Canvas/Caption")->GetComponent<Text>()->text, "german");
    EXPECT_TRUE(Log::Contains("Missing")) << "an unknown method is logged, the others still run";
}

// The open list lies over a button beside the box, opens upwards where the
// screen has no room below, picks the option a finger is lifted on and
// nothing when the finger slid off it or was lifted beside the list.
TEST(Dropdown, ATapOpensItsListAndALiftOnAnOptionPicksIt) {
    Engine e;
    Object* canvas = MakeCanvas();
    // The box spans 75 to 125 up the screen. Three rows of 50 need 150 and there are 75 below, so
    // the list opens over 125 to 275, with row centres at 250, 200 and 150.
    Object* box = MakeImage("Box", canvas, {300, 100}, {200, 50});
    auto* dropdown = box->AddComponent<Dropdown>();
    dropdown->options = {"a", "b", "c"};
    // Drawn later, so without the list's own canvas it would take the taps
    // meant for the first option above the box.
    Button* under = MakeButton(canvas, {300, 150});
    int underClicks = 0;
    under->onClick.Add([&] { ++underClicks; });
    std::vector<int> picked;
    dropdown->onValueChanged.Add([&](int v) { picked.push_back(v); });
    // The frame between press and lift lets the press be handled where it began, before the finger
    // moves on.
    auto tap = [&](Vector2 at, Vector2 liftAt) {
        Input::BeginTouch(0, at);
        e.Frame();
        Input::MoveTouch(0, liftAt);
        Input::EndTouch(0);
        e.RunFrames(2);
    };
    // The rows exist while the list is open; with it closed this gives a point off the screen
    // instead of following a null object.
    auto row = [&](int i) {
        Object* o = box->FindChild("Dropdown List/Item " + std::to_string(i));
        return o ? o->GetComponent<RectTransform>()->Center() : Vector2{-1, -1};
    };

    tap({300, 100}, {300, 100});
    ASSERT_TRUE(dropdown->IsExpanded());
    EXPECT_EQ(row(0).y, 250) << "three rows above the box, the first on top";
    EXPECT_EQ(row(2).y, 150);
    tap(row(2), row(2));
    EXPECT_FALSE(dropdown->IsExpanded());
    EXPECT_EQ(dropdown->Value(), 2);
    EXPECT_EQ(underClicks, 0);

    tap({300, 100}, {300, 100});
    // The list is as wide as the box, 200 to 400 across, so x 600 is clear of it.
    tap({600, 400}, {600, 400});
    EXPECT_FALSE(dropdown->IsExpanded()) << "a tap beside the list closes it";
    tap({300, 100}, {300, 100});
    // Pressed on an option but lifted elsewhere: the list closes and the value stays, so the picks
    // still hold the single 2.
    tap(row(1), {600, 400});
    EXPECT_FALSE(dropdown->IsExpanded());
    EXPECT_EQ(picked, std::vector<int>{2});
    EXPECT_EQ(underClicks, 0);

    // Hidden with its panel, it comes back closed.
    tap({300, 100}, {300, 100});
    box->SetActive(false);
    e.Frame();
    box->SetActive(true);
    EXPECT_FALSE(dropdown->IsExpanded());
    // The button lies where the last row was, so its click shows that no part of the list is left
    // to catch the tap.
    tap({300, 150}, {300, 150});
    EXPECT_EQ(underClicks, 1);

    // One that takes no input, or has nothing to offer, opens nothing that
    // would swallow the next tap.
    dropdown->interactable = false;
    tap({300, 100}, {300, 100});
    EXPECT_FALSE(dropdown->IsExpanded());
    dropdown->interactable = true;
    dropdown->ClearOptions();
    tap({300, 100}, {300, 100});
    EXPECT_FALSE(dropdown->IsExpanded());
    tap({300, 150}, {300, 150});
    EXPECT_EQ(underClicks, 2);
}

// On a panel the open list keeps inside it: below the box where the panel
// has room, above where only that side has, and in thinner rows on the
// roomier side where neither holds it, each row still picking its option.
TEST(Dropdown, ItsListStaysInsideThePanelTheBoxIsOn) {
    // The edges of the panel, the side the list should take and the height of a row. In the last
    // case 70 is free below and 90 above, so the list goes above in three rows of 90 / 3 = 30.
    struct Case {
        const char* name;
        float panelBottom, panelTop;
        bool below;
        float rowHeight;
    };
    // The box spans 400..450 on the screen; three rows take 150.
    for (const Case& c : {Case{"room below", 200, 500, true, 50}, Case{"room only above", 300, 700, false, 50},
                          Case{"room for neither", 330, 540, false, 30}}) {
        SCOPED_TRACE(c.name);
        Engine e;
        Object* canvas = MakeCanvas();
        Object* panel = MakeImage("Panel", canvas, {300, (c.panelBottom + c.panelTop) / 2},
                                  {400, c.panelTop - c.panelBottom});
        // A bare rectangle between them, as a layout cell, bounds nothing.
        Object* cell = Object::Create("Row", panel);
        // The cell has the same rectangle as the box; taken as the bound, it would leave no room
        // on either side.
        cell->GetTransform().SetPosition({300, 425, 0});
        cell->AddComponent<RectTransform>()->size = {200, 50};
        Object* box = MakeImage("Box", cell, {300, 425}, {200, 50});
        auto* dropdown = box->AddComponent<Dropdown>();
        dropdown->options = {"a", "b", "c"};
        e.Frame();
        // No frame runs before the checks, so the rows must be in place when Show returns.
        dropdown->Show();
        for (int i = 0; i < 3; ++i) {
            Object* row = box->FindChild("Dropdown List/Item " + std::to_string(i));
            ASSERT_TRUE(row);
            const Rect at = row->GetComponent<RectTransform>()->ScreenRect();
            EXPECT_NEAR(at.height, c.rowHeight, 1e-3);
            EXPECT_GE(at.YMin(), c.panelBottom - 1e-3);
            EXPECT_LE(at.YMax(), c.panelTop + 1e-3);
            // The first option next to the box, the others farther off.
            const float fromBox = c.below ? 400 - at.YMax() : at.YMin() - 450;
            // Option 0 is the top row on both sides. Below the box it touches it; above, option 2
            // touches it and option 0 starts two rows off, at 60 in rows of 30.
            EXPECT_NEAR(fromBox, (c.below ? i : 2 - i) * c.rowHeight, 1e-3);
        }
        Object* last = box->FindChild("Dropdown List/Item 2");
        const Vector2 at = last->GetComponent<RectTransform>()->Center();
        Input::BeginTouch(0, at);
        e.Frame();
        Input::EndTouch(0);
        e.RunFrames(2);
        EXPECT_EQ(dropdown->Value(), 2);
    }
}
