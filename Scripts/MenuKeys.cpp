#include "Scripts/MenuKeys.h"

#include <algorithm>
#include <vector>

#include "engine/core/Object.h"
#include "engine/input/Input.h"
#include "engine/time/Time.h"
#include "engine/ui/Controls.h"
#include "engine/ui/Graphics.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UI.h"

using engine::KeyCode;
using engine::Object;

namespace {

// What Escape takes, the topmost screens first: the first of these a finger
// could tap now. Screens over others cover them, so the order matters only
// between screens that leave each other's controls in view.
constexpr const char* kBackChoices[] = {
    "FullScreenNativeAd/Panel/Close",
    "NoReward/Popup/OK",
    "PanelLoadAds/Panel/Countdown",
    "GameManager/Network Popup/Popup/OK",
    "Hub UI/Start Level/Bottom/Cancel",
    "GameManager/Canvas/MailBox/BG/Header/Close",
    "GameManager/Canvas/BrannocShop/BG/Header/Close",
    "GameManager/Canvas/End Game/Buttons/Close",
    "GameManager/Canvas/Studio UI/Exit",
    "Canvas/Exit",
    "GameManager/Canvas/Player UI/Pause Menu/Options/Panel/Title/Close",
    "GameManager/Canvas/Player UI/Pause Menu/Main/Buttons/Resume",
    "GameManager/Canvas/Player UI/Pause Button",
};

// The one obvious choice of a screen that has one, for Return and Space.
constexpr const char* kConfirmChoices[] = {
    "FullScreenNativeAd/Panel/Close",
    "NoReward/Popup/OK",
    "PanelLoadAds/Panel/Countdown",
    "GameManager/Network Popup/Popup/OK",
    "Hub UI/Start Level/Bottom/GO",
};

// A list of choices: its rows (toggles) and the button that goes on once
// one is picked.
struct ChoiceList {
    const char* rows;
    const char* confirm;
};
constexpr ChoiceList kLists[] = {
    {"Canvas/LanguageSelect/Viewport/Content", "Canvas/LanguageSelect/Header/Comfirm"},
};

// The highlight multiplies the row's own colour, so a row keeps its look.
constexpr engine::Color kHighlightTint{1.7f, 1.45f, 0.55f, 1};

bool Confirming() {
    return engine::Input::GetKeyDown(KeyCode::Return) || engine::Input::GetKeyDown(KeyCode::Space);
}

// A finger at the control's centre would reach it: active, interactable,
// and the UI's hit test there answers it or an object below it.
bool Tappable(Object* control) {
    if (!control || !control->ActiveInHierarchy() || !engine::UI::GroupsInteractable(control)) return false;
    if (auto* button = control->GetComponent<engine::Button>(); button && !button->IsInteractable()) return false;
    if (auto* toggle = control->GetComponent<engine::Toggle>(); toggle && !toggle->interactable) return false;
    auto* rect = control->GetComponent<engine::RectTransform>();
    if (!rect) return false;
    for (Object* hit = engine::UI::Raycast(rect->Center()); hit; hit = hit->Parent())
        if (hit == control) return true;
    return false;
}

template <size_t N>
bool TapFirstTappable(const char* const (&paths)[N]) {
    for (const char* path : paths) {
        Object* control = Object::Find(path);
        if (Tappable(control)) return engine::UI::Click(control);
    }
    return false;
}

// The rows of the first list on screen that a finger could tap now.
std::vector<Object*> ListRows(const ChoiceList*& list) {
    std::vector<Object*> rows;
    for (const ChoiceList& l : kLists) {
        Object* content = Object::Find(l.rows);
        if (!content) continue;
        for (Object* row : content->Children())
            if (row->GetComponent<engine::Toggle>() && Tappable(row)) rows.push_back(row);
        if (!rows.empty()) {
            list = &l;
            return rows;
        }
    }
    list = nullptr;
    return rows;
}

}  // namespace

void MenuKeys::Watch() {
    if (engine::Engine::Exists()) engine::Engine::Get().Module<MenuKeys>();
}

bool MenuKeys::Tapped() {
    if (engine::Input::TouchCount() == 1 && engine::Input::GetTouch(0).phase == engine::TouchPhase::Began) return true;
    return engine::Engine::Exists() && engine::Engine::Get().Module<MenuKeys>().TakeConfirm();
}

bool MenuKeys::TakeConfirm() {
    if (!Confirming() || takenFrame_ == engine::Time::FrameCount()) return false;
    takenFrame_ = engine::Time::FrameCount();
    return true;
}

void MenuKeys::FrameUpdate(float) {
    if (engine::Input::GetKeyDown(KeyCode::Escape)) Back();
    if (engine::Input::GetKeyDown(KeyCode::UpArrow)) MoveHighlight(-1);
    if (engine::Input::GetKeyDown(KeyCode::DownArrow)) MoveHighlight(1);
    if (TakeConfirm()) Confirm();
}

bool MenuKeys::Back() {
    // An open dropdown's list lies on top of everything.
    for (engine::Dropdown* dropdown : Object::FindAll<engine::Dropdown>())
        if (dropdown->IsExpanded()) {
            dropdown->Hide();
            return true;
        }
    return TapFirstTappable(kBackChoices);
}

bool MenuKeys::Confirm() {
    if (TapFirstTappable(kConfirmChoices)) return true;
    const ChoiceList* list = nullptr;
    const std::vector<Object*> rows = ListRows(list);
    if (!list) return false;
    // Return takes the highlighted row; on the row already picked (or with
    // no highlight shown) it goes on with the pick.
    Object* row = highlighted_.Get();
    if (row && std::find(rows.begin(), rows.end(), row) != rows.end() && !row->GetComponent<engine::Toggle>()->IsOn())
        return engine::UI::Click(row);
    Object* confirm = Object::Find(list->confirm);
    return Tappable(confirm) && engine::UI::Click(confirm);
}

bool MenuKeys::MoveHighlight(int by) {
    const ChoiceList* list = nullptr;
    const std::vector<Object*> rows = ListRows(list);
    if (rows.empty()) return false;
    auto at = std::find(rows.begin(), rows.end(), highlighted_.Get());
    size_t next = 0;
    if (at != rows.end()) {
        next = static_cast<size_t>(std::clamp<long>(static_cast<long>(at - rows.begin()) + by, 0,
                                                      static_cast<long>(rows.size()) - 1));
    } else {
        // The first press shows the highlight on the row picked, else on
        // the first row.
        auto on = std::find_if(rows.begin(), rows.end(),
                               [](Object* r) { return r->GetComponent<engine::Toggle>()->IsOn(); });
        next = on != rows.end() ? static_cast<size_t>(on - rows.begin()) : 0;
    }
    Highlight(rows[next]);
    return true;
}

void MenuKeys::Highlight(Object* row) {
    if (row == highlighted_.Get()) return;
    if (Object* old = highlighted_.Get())
        if (auto* image = old->GetComponent<engine::Image>()) image->color = highlightedColor_;
    highlighted_ = row;
    auto* image = row->GetComponent<engine::Image>();
    if (!image) return;
    highlightedColor_ = image->color;
    image->color = {highlightedColor_.r * kHighlightTint.r, highlightedColor_.g * kHighlightTint.g,
                    highlightedColor_.b * kHighlightTint.b, highlightedColor_.a * kHighlightTint.a};
}
