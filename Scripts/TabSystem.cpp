/*
 * Switches between content objects that share one scroll view. OnStart selects startIndex, and
 * later switches arrive as the "SwithToTab" message with the index as text. Both end in
 * SwithToTab, which keeps no record of the current tab.
 */
#include "Scripts/TabSystem.h"

#include <string>

#include "Scripts/TabButton.h"
#include "engine/core/Object.h"
#include "engine/core/Registry.h"
#include "engine/log/Log.h"
#include "engine/ui/Controls.h"

BW_REGISTER_COMPONENT(TabSystem);

void TabSystem::Fields(engine::FieldVisitor& v) {
    v.Field("tabs", tabs);
    v.Field("tabsContent", tabsContent);
    v.Field("scrollRect", scrollRect);
    v.Field("startIndex", startIndex, engine::kCount);
}

void TabSystem::OnCreate() {
    RegisterMessage("SwithToTab", [this](const std::string& argument) {
        try {
            // Text that does not start with a number and numbers too large for int both throw, and
            // are logged below.
            SwithToTab(std::stoi(argument));
        } catch (const std::exception&) {
            engine::Log::Error("TabSystem on '" + GetObject()->Name() + "': tab index '" + argument + "' is no number");
        }
    });
}

void TabSystem::OnStart() { SwithToTab(startIndex); }

void TabSystem::SwithToTab(int id) {
    // Checked before anything is hidden, so a bad index leaves the current tab on screen.
    if (id < 0 || id >= static_cast<int>(tabsContent.size())) {
        engine::Log::Error("TabSystem on '" + GetObject()->Name() + "': no tab " + std::to_string(id));
        return;
    }
    // With no current tab remembered, all are switched off first and the chosen one is then
    // switched on.
    for (engine::ObjectRef& content : tabsContent)
        if (engine::Object* o = content.Get()) o->SetActive(false);
    for (engine::ObjectRef& tab : tabs)
        if (engine::Object* o = tab.Get())
            if (TabButton* button = o->GetComponent<TabButton>()) button->ChangeSprite(false);
    if (engine::Object* content = tabsContent[static_cast<size_t>(id)].Get()) content->SetActive(true);
    // The scroll view shows whichever content is active; a new list starts at its top.
    if (engine::ScrollRect* scroll = scrollRect.Get()) scroll->SetNormalizedPosition({0, 1});
    // The index was checked against the contents only; the list of tabs may be shorter.
    if (id < static_cast<int>(tabs.size()))
        if (engine::Object* o = tabs[static_cast<size_t>(id)].Get())
            if (TabButton* button = o->GetComponent<TabButton>()) button->ChangeSprite(true);
}
