#pragma once
// Standard controls. Each raises a multicast event for code and, after it,
// the calls bound in scene data (UiCall). Values set from code notify the
// same way; the WithoutNotify setters change the value quietly.
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Handle.h"
#include "engine/math/Vector2.h"
#include "engine/ui/UI.h"

namespace engine {

class Text;

// Pressed and released over it, or Click() from code. Not interactable while
// it or a canvas group above it says so, or while it is disabled.
class Button : public Component, public PointerHandler {
public:
    bool interactable = true;
    Event<> onClick;
    std::vector<UiCall> onClickCalls;

    void Fields(FieldVisitor& v) override;
    bool IsInteractable() const;
    // False when not interactable (nothing is raised).
    bool Click();

    void OnPointerDown(const PointerEvent& e) override;
    void OnPointerUp(const PointerEvent& e) override;
    void OnDisable() override { pressed_ = false; }

private:
    bool pressed_ = false;
};

class Slider : public Component, public PointerHandler {
public:
    bool interactable = true;
    bool wholeNumbers = false;
    Event<float> onValueChanged;
    std::vector<UiCall> onValueChangedCalls;

    void Fields(FieldVisitor& v) override;
    void OnCreate() override;

    float MinValue() const { return min_; }
    float MaxValue() const { return max_; }
    // Changing the range clamps the value again (and notifies if it moved).
    void SetMinValue(float v);
    void SetMaxValue(float v);
    float Value() const { return value_; }
    void SetValue(float v);
    void SetValueWithoutNotify(float v);
    float NormalizedValue() const;
    void SetNormalizedValue(float t);

    // Pressing or dragging sets the value from the pointer's x along the
    // slider's rectangle.
    void OnPointerDown(const PointerEvent& e) override;
    void OnDrag(const PointerEvent& e) override;

private:
    float Clamp(float v) const;
    void Set(float v, bool notify);
    void FromPointer(Vector2 p);

    float min_ = 0;
    float max_ = 1;
    float value_ = 0;
};

class ToggleGroup;

class Toggle : public Component, public PointerHandler {
public:
    bool interactable = true;
    Ref<ToggleGroup> group;
    Event<bool> onValueChanged;
    std::vector<UiCall> onValueChangedCalls;

    void Fields(FieldVisitor& v) override;
    bool IsOn() const { return isOn_; }
    // Turning on a toggle of a group first turns the group's others off,
    // whose events fire before this one's.
    void SetIsOn(bool on);
    void SetIsOnWithoutNotify(bool on);
    // A click flips it, except that the only toggle on in a group that
    // allows no switching off stays on.
    void OnPointerUp(const PointerEvent& e) override;

private:
    friend class ToggleGroup;
    void Set(bool on, bool notify);
    bool isOn_ = false;
};

class ToggleGroup : public Component {
public:
    bool allowSwitchOff = false;

    void Fields(FieldVisitor& v) override;
    // Every toggle of the group, in scene order, inactive ones included.
    std::vector<Toggle*> Toggles() const;
    bool AnyOn() const;
    void SetAllOff();

private:
    friend class Toggle;
    void TurnOthersOff(Toggle* keep, bool notify);
};

// A tap on the box opens its list of options on top of everything; a tap
// on an option picks it, a tap anywhere else closes the list unchanged.
class Dropdown : public Component, public PointerHandler {
public:
    bool interactable = true;
    std::vector<std::string> options;
    // Shows the selected option's text when set.
    Ref<Text> captionText;
    Event<int> onValueChanged;
    std::vector<UiCall> onValueChangedCalls;

    void Fields(FieldVisitor& v) override;
    void OnCreate() override;
    int Value() const { return value_; }
    // Clamped to the options (0 when there are none).
    void SetValue(int v);
    void SetValueWithoutNotify(int v);
    void ClearOptions();
    void AddOptions(const std::vector<std::string>& more);

    bool IsExpanded() const { return list_.Get() != nullptr; }
    void Show();
    void Hide();
    void OnPointerUp(const PointerEvent& e) override;
    void OnDisable() override { Hide(); }

private:
    void Set(int v, bool notify);
    void RefreshCaption();
    int value_ = 0;
    ObjectRef list_;
};

// One row of an open dropdown's list (its option's index), or the screen
// around the list (-1), which closes it.
class DropdownItem : public Component, public PointerHandler {
public:
    ObjectRef dropdown;
    int index = -1;

    void OnPointerUp(const PointerEvent& e) override;
};

// A scroll view; 0 is the bottom (or left) end, 1 the top (or right).
class ScrollRect : public Component {
public:
    bool horizontal = true;
    bool vertical = true;
    Event<Vector2> onValueChanged;

    void Fields(FieldVisitor& v) override;
    Vector2 NormalizedPosition() const { return position_; }
    // Each axis clamped to 0..1.
    void SetNormalizedPosition(Vector2 p);
    float VerticalNormalizedPosition() const { return position_.y; }
    void SetVerticalNormalizedPosition(float y) { SetNormalizedPosition({position_.x, y}); }
    float HorizontalNormalizedPosition() const { return position_.x; }
    void SetHorizontalNormalizedPosition(float x) { SetNormalizedPosition({x, position_.y}); }

private:
    Vector2 position_{0, 1};
};

}  // namespace engine
