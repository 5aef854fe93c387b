#include "Scripts/LanguageSelected.h"

#include <string>

#include "Scripts/IntroCamera.h"
#include "Scripts/MenuKeys.h"
#include "engine/core/Object.h"
#include "engine/core/Registry.h"
#include "engine/log/Log.h"
#include "engine/ui/Controls.h"

BW_REGISTER_COMPONENT(LanguageSelected);

using engine::Object;

namespace {

// The list's paths start at "LanguageSelect", which is this object, one of
// its children, or a child of its parent, depending on where the designer
// put the component.
Object* FindListPath(const Object* self, const std::string& path) {
    const std::string prefix = "LanguageSelect/";
    if (self->Name() == "LanguageSelect")
        if (Object* o = self->FindChild(path.substr(prefix.size()))) return o;
    if (Object* o = self->FindChild(path)) return o;
    if (Object* parent = self->Parent())
        if (Object* o = parent->FindChild(path)) return o;
    return Object::Find(path);
}

}  // namespace

void LanguageSelected::Fields(engine::FieldVisitor& v) { v.Field("toggleGroup", toggleGroup); }

void LanguageSelected::OnCreate() {
    RegisterMessage("OnSelectLanguage", [this](const std::string& argument) {
        try {
            OnSelectLanguage(std::stoi(argument));
        } catch (const std::exception&) {
            engine::Log::Error("LanguageSelected: language index '" + argument + "' is no number");
        }
    });
    listItem = FindListPath(GetObject(), "LanguageSelect/Viewport/Content");
    tick = FindListPath(GetObject(), "LanguageSelect/Header/Comfirm");
    if (!listItem) engine::Log::Error("Content not found");
    if (Object* confirm = tick.Get()) confirm->SetActive(false);
    // The arrows and Return work the list as well as taps.
    MenuKeys::Watch();
}

void LanguageSelected::OnSelectLanguage(int id) {
    engine::Log::Info("OnSelectLanguage:" + std::to_string(id));
    IntroCamera::ID = id;
    engine::ToggleGroup* group = toggleGroup.Get();
    if (Object* confirm = tick.Get()) confirm->SetActive(group && group->AnyOn());
}
