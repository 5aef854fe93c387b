/*
 * Turns pointer events into clicks and value changes for the interface controls. The handlers
 * first check that the control may be used, then go through the same setters as code does; these
 * limit the value, stop if nothing changed, store it and only then notify. Button, slider, toggle
 * and dropdown report both to listeners added in code and to the calls stored in their fields. An
 * open dropdown builds its list as temporary child objects, whose items report back to it.
 */
#include "engine/ui/Controls.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Object.h"
#include "engine/math/MathUtil.h"
#include "engine/math/TextUtil.h"
#include "engine/platform/Platform.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphics.h"
#include "engine/ui/RectTransform.h"

namespace engine {

BW_REGISTER_COMPONENT(Button);
BW_REGISTER_COMPONENT(Slider);
BW_REGISTER_COMPONENT(Toggle);
BW_REGISTER_COMPONENT(ToggleGroup);
BW_REGISTER_COMPONENT(Dropdown);
BW_REGISTER_COMPONENT(DropdownItem);
BW_REGISTER_COMPONENT(ScrollRect);

// ---- Button ------------------------------------------------------------------

void Button::Fields(FieldVisitor& v) {
    v.Field("interactable", interactable);
    v.Field("onClick", onClickCalls);
}

bool Button::IsInteractable() const {
    return interactable && IsActiveAndEnabled() && UI::GroupsInteractable(GetObject());
}

// Returns whether the click took effect. The calls stored in the field run before the listeners
// added in code.
bool Button::Click() {
    if (!IsInteractable()) return false;
    InvokeUiCalls(onClickCalls, {}, GetObject());
    onClick.Invoke();
    return true;
}

// Remembers whether the press began on a usable button; Click checks again on release, in case
// that changed in between.
void Button::OnPointerDown(const PointerEvent&) { pressed_ = IsInteractable(); }

void Button::OnPointerUp(const PointerEvent& e) {
    bool wasPressed = pressed_;
    pressed_ = false;
    // Released off the button: no click.
    auto* rect = GetObject()->GetComponent<RectTransform>();
    if (wasPressed && (!rect || rect->Contains(e.position))) Click();
}

// ---- Slider ------------------------------------------------------------------

void Slider::Fields(FieldVisitor& v) {
    v.Field("interactable", interactable);
    v.Field("minValue", min_);
    v.Field("maxValue", max_);
    v.Field("wholeNumbers", wholeNumbers);
    v.Field("value", value_);
    v.Field("onValueChanged", onValueChangedCalls);
}

// Loaded fields bypass the setters, so the value is brought into range here, without notifying.
void Slider::OnCreate() { value_ = Clamp(value_); }

float Slider::Clamp(float v) const {
    if (!math::IsFinite(v)) v = min_;
    // The two ends may be given in reverse order, so they are sorted for the clamp.
    float lo = math::Min(min_, max_), hi = math::Max(min_, max_);
    v = math::Clamp(v, lo, hi);
    if (wholeNumbers) v = std::round(v);
    return v;
}

// The value is stored before listeners run, so they read the new one, and a listener that sets the
// same value again stops at the comparison instead of looping.
void Slider::Set(float v, bool notify) {
    v = Clamp(v);
    if (v == value_) return;
    value_ = v;
    if (!notify) return;
    onValueChanged.Invoke(value_);
    InvokeUiCalls(onValueChangedCalls, TextUtil::FormatNumber(value_), GetObject());
}

void Slider::SetValue(float v) { Set(v, true); }
void Slider::SetValueWithoutNotify(float v) { Set(v, false); }

void Slider::SetMinValue(float v) {
    if (!math::IsFinite(v)) return;
    min_ = v;
    // Brings the current value into the new range and notifies if that moved it: raising the
    // minimum from 0 to 5 turns a value of 3 into 5.
    Set(value_, true);
}

void Slider::SetMaxValue(float v) {
    if (!math::IsFinite(v)) return;
    max_ = v;
    Set(value_, true);
}

// A range without width has no position within it; 0 stands in and avoids a division by zero.
float Slider::NormalizedValue() const { return max_ == min_ ? 0.0f : math::InverseLerp(min_, max_, value_); }
void Slider::SetNormalizedValue(float t) { SetValue(math::Lerp(min_, max_, t)); }

// Places the value by the pointer's horizontal position: on a rect that starts at 100 and is 200
// wide, a pointer at 150 gives 0.25, or 2.5 in a range of 0 to 10. Set limits a drag that runs
// past the rect.
void Slider::FromPointer(Vector2 p) {
    if (!interactable || !IsActiveAndEnabled() || !UI::GroupsInteractable(GetObject())) return;
    auto* rect = GetObject()->GetComponent<RectTransform>();
    if (!rect) return;
    Rect r = rect->ScreenRect();
    if (r.width <= 0) return;
    SetNormalizedValue((p.x - r.XMin()) / r.width);
}

void Slider::OnPointerDown(const PointerEvent& e) { FromPointer(e.position); }
void Slider::OnDrag(const PointerEvent& e) { FromPointer(e.position); }

// ---- Toggle ------------------------------------------------------------------

void Toggle::Fields(FieldVisitor& v) {
    v.Field("interactable", interactable);
    v.Field("isOn", isOn_);
    v.Field("group", group);
    v.Field("onValueChanged", onValueChangedCalls);
}

// Turning on switches the rest of the group off first, so their listeners run while this toggle
// still reads as off, and no listener sees two of them on.
void Toggle::Set(bool on, bool notify) {
    if (on == isOn_) return;
    if (on)
        if (ToggleGroup* g = group.Get()) g->TurnOthersOff(this, notify);
    isOn_ = on;
    if (!notify) return;
    onValueChanged.Invoke(isOn_);
    InvokeUiCalls(onValueChangedCalls, isOn_ ? "true" : "false", GetObject());
}

void Toggle::SetIsOn(bool on) { Set(on, true); }
void Toggle::SetIsOnWithoutNotify(bool on) { Set(on, false); }

void Toggle::OnPointerUp(const PointerEvent& e) {
    if (!interactable || !IsActiveAndEnabled() || !UI::GroupsInteractable(GetObject())) return;
    auto* rect = GetObject()->GetComponent<RectTransform>();
    if (rect && !rect->Contains(e.position)) return;
    ToggleGroup* g = group.Get();
    // In a group that must keep a choice, tapping the chosen toggle does nothing; it goes off when
    // another one is turned on.
    if (isOn_ && g && !g->allowSwitchOff) return;
    SetIsOn(!isOn_);
}

void ToggleGroup::Fields(FieldVisitor& v) { v.Field("allowSwitchOff", allowSwitchOff); }

// The group stores no members. Each toggle names its group, and the list is gathered by a search
// on every call, so there is nothing to update when toggles come or go.
std::vector<Toggle*> ToggleGroup::Toggles() const {
    std::vector<Toggle*> out;
    for (Toggle* t : Object::FindAll<Toggle>(true))
        if (t->group.Get() == this) out.push_back(t);
    return out;
}

bool ToggleGroup::AnyOn() const {
    for (Toggle* t : Toggles())
        if (t->IsOn()) return true;
    return false;
}

// Goes past allowSwitchOff, which limits only taps, and notifies for each toggle that was on.
void ToggleGroup::SetAllOff() {
    for (Toggle* t : Toggles()) t->SetIsOn(false);
}

// Set(false) does not come back to the group, so this does not recurse.
void ToggleGroup::TurnOthersOff(Toggle* keep, bool notify) {
    for (Toggle* t : Toggles())
        if (t != keep && t->IsOn()) t->Set(false, notify);
}

// ---- Dropdown ----------------------------------------------------------------

void Dropdown::Fields(FieldVisitor& v) {
    v.Field("interactable", interactable);
    v.Field("options", options);
    v.Field("value", value_, kCount);
    v.Field("captionText", captionText);
    v.Field("onValueChanged", onValueChangedCalls);
}

void Dropdown::OnCreate() {
    // Brings a loaded index into range: 7 with three options becomes 2, and 0 stands for no
    // options.
    value_ = options.empty() ? 0 : math::Clamp(value_, 0, static_cast<int>(options.size()) - 1);
    RefreshCaption();
}

void Dropdown::Set(int v, bool notify) {
    v = options.empty() ? 0 : math::Clamp(v, 0, static_cast<int>(options.size()) - 1);
    if (v == value_) return;
    value_ = v;
    // Refreshed before notifying, so listeners find the caption already matching the value.
    RefreshCaption();
    if (!notify) return;
    onValueChanged.Invoke(value_);
    InvokeUiCalls(onValueChangedCalls, std::to_string(value_), GetObject());
}

void Dropdown::SetValue(int v) { Set(v, true); }
void Dropdown::SetValueWithoutNotify(int v) { Set(v, false); }

// Resets the choice without notifying.
void Dropdown::ClearOptions() {
    options.clear();
    value_ = 0;
    RefreshCaption();
}

void Dropdown::AddOptions(const std::vector<std::string>& more) {
    options.insert(options.end(), more.begin(), more.end());
    // The value stays as it was, but the first options added to an empty list give it a caption.
    RefreshCaption();
}

void Dropdown::RefreshCaption() {
    // With no options the index 0 is out of range, so the caption becomes empty.
    if (Text* t = captionText.Get())
        t->text = value_ < static_cast<int>(options.size()) ? options[static_cast<size_t>(value_)] : std::string();
}

namespace {

// Above every canvas the game has, so the open list is drawn and hit first.
constexpr int kDropdownListOrder = 1 << 20;

Object* AddRect(const std::string& name, Object* parent, Vector2 at, Vector2 size) {
    Object* o = Object::Create(name, parent);
    o->GetTransform().SetLocalPosition({at.x, at.y, 0});
    o->AddComponent<RectTransform>()->size = size;
    return o;
}

// How far up and down an open list may reach, in screen pixels (bottom,
// top): the panel the box is drawn on (its nearest ancestor with a
// picture), cut to the screen; the screen alone for a box on no panel.
Vector2 ListSpan(const Object* box) {
    Vector2 span{0, static_cast<float>(Platform::ScreenHeight())};
    for (const Object* p = box->Parent(); p; p = p->Parent()) {
        auto* rect = p->GetComponent<RectTransform>();
        // Ancestors without a picture are only layout, so the search goes on upwards past them.
        if (!rect || !p->GetComponent<Image>()) continue;
        const Rect panel = rect->ScreenRect();
        span = {std::max(span.x, panel.YMin()), std::min(span.y, panel.YMax())};
        break;
    }
    return span;
}

}  // namespace

void Dropdown::OnPointerUp(const PointerEvent& e) {
    if (!interactable || !IsActiveAndEnabled() || !UI::GroupsInteractable(GetObject())) return;
    auto* rect = GetObject()->GetComponent<RectTransform>();
    if (rect && !rect->Contains(e.position)) return;
    if (IsExpanded())
        Hide();
    else
        Show();
}

// Builds the open list as a child of the box: a canvas of its own, a screen-wide blocker, then one
// row with a label per option. The blocker and the rows all carry a DropdownItem that points back
// here, so a release on any of them closes the list.
void Dropdown::Show() {
    if (IsExpanded() || options.empty() || !IsActiveAndEnabled()) return;
    auto* rect = GetObject()->GetComponent<RectTransform>();
    const Vector2 size = rect ? rect->size : Vector2{300, 60};
    const int fontSize = captionText.Get() ? captionText.Get()->fontSize : 30;
    Object* list = Object::Create("Dropdown List", GetObject());
    list->AddComponent<Canvas>()->sortOrder = kDropdownListOrder;
    // Kept so that Hide can destroy the whole list through this one object.
    list_ = ObjectRef(list);

    // Transparent, so the game stays in sight, yet it takes the touches
    // that miss the list, as a player expects of an open list.
    Object* blocker = AddRect("Blocker", list, {0, 0}, {1e6f, 1e6f});
    blocker->AddComponent<Image>()->color = Color(0, 0, 0, 0);
    auto* closer = blocker->AddComponent<DropdownItem>();
    closer->dropdown = ObjectRef(GetObject());

    // Below the box, or above it where its panel has no room below; where
    // neither side holds the whole list, the rows grow thinner to fit the
    // roomier side, so no row spills out of the panel the box is on.
    const int n = static_cast<int>(options.size());
    // Converts the box's own units to screen pixels: the room is measured in pixels, while the
    // rows are sized in units.
    const float scale = rect ? rect->ScaledSize().y / std::max(size.y, 1e-6f) : 1;
    bool below = true;
    Vector2 rowSize = size;
    if (rect) {
        const Rect box = rect->ScreenRect();
        const Vector2 span = ListSpan(GetObject());
        const float roomBelow = box.YMin() - span.x, roomAbove = span.y - box.YMax();
        // Four options of height 60 at scale 1 need 240. With 100 below and 120 above, neither
        // side holds them, so the list opens upwards with rows 120 / 4 = 30 high.
        const float listHeight = n * size.y * scale;
        below = roomBelow >= listHeight || (roomAbove < listHeight && roomBelow >= roomAbove);
        const float room = below ? roomBelow : roomAbove;
        if (room < listHeight && scale > 0) rowSize.y = std::max(0.0f, room) / (n * scale);
    }
    // The label's font shrinks by the same factor: 0.5 for rows of 30 in a box of 60, so size 30
    // becomes 15.
    const float rowScale = rowSize.y / std::max(size.y, 1e-6f);
    // The first option stays on top in either direction. For a box 60 high and four rows of 30,
    // the row centres run from -45 down to -135 below the box, and from 135 down to 45 above it.
    for (int i = 0; i < n; ++i) {
        // Rows stand next to the box, half a box away from its centre.
        const float edge = size.y * 0.5f, y = below ? -edge - (i + 0.5f) * rowSize.y : edge + (n - i - 0.5f) * rowSize.y;
        Object* row = AddRect("Item " + std::to_string(i), list, {0, y}, rowSize);
        auto* look = row->AddComponent<Image>();
        look->sprite = "button";
        look->color = i == value_ ? Color(0.45f, 0.56f, 0.76f, 1) : Color(0.22f, 0.28f, 0.4f, 1);
        auto* item = row->AddComponent<DropdownItem>();
        item->dropdown = ObjectRef(GetObject());
        item->index = i;
        Object* label = AddRect("Label", row, {0, 0}, rowSize);
        auto* text = label->AddComponent<Text>();
        text->text = options[static_cast<size_t>(i)];
        // Rounded down, so the text does not outgrow a thinner row.
        text->fontSize = rowScale < 1 ? static_cast<int>(std::floor(fontSize * rowScale)) : fontSize;
    }
}

// Also works when no list is open; the reference is then simply cleared again.
void Dropdown::Hide() {
    if (Object* list = list_.Get()) Object::Destroy(list);
    list_ = ObjectRef();
}

void DropdownItem::OnPointerUp(const PointerEvent& e) {
    Object* owner = dropdown.Get();
    auto* box = owner ? owner->GetComponent<Dropdown>() : nullptr;
    if (!box) return;
    // A finger that slid off the row before lifting picks nothing.
    auto* rect = GetObject()->GetComponent<RectTransform>();
    const bool picked = index >= 0 && rect && rect->Contains(e.position);
    // Any release closes the list, whether or not it picked a row. It closes before the value
    // changes, so listeners run after the list has been dismissed.
    box->Hide();
    if (picked) box->SetValue(index);
}

// ---- ScrollRect --------------------------------------------------------------

void ScrollRect::Fields(FieldVisitor& v) {
    v.Field("horizontal", horizontal);
    v.Field("vertical", vertical);
    v.Field("normalizedPosition", position_);
}

// Limits each axis to 0 to 1 and turns a non-finite number into 0, so (1.4, NaN) becomes (1, 0).
// An unchanged position does not notify, which ends a loop between a listener and this setter.
void ScrollRect::SetNormalizedPosition(Vector2 p) {
    auto clamp = [](float v) { return math::IsFinite(v) ? math::Clamp01(v) : 0.0f; };
    Vector2 next{clamp(p.x), clamp(p.y)};
    if (next == position_) return;
    position_ = next;
    onValueChanged.Invoke(position_);
}

}  // namespace engine
