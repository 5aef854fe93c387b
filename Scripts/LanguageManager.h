#pragma once
// The scene's language manager: holds the key -> text table of the current
// language and answers GetText(key) for captions, popups, titles and tips.
//
// One per scene: a second one in the same scene removes its own object. The
// first is not carried across scene loads; the next scene's manager takes
// its place.
#include <string>
#include <string_view>
#include <unordered_map>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"

class LanguageManager : public engine::Component {
public:
    // The scene's language manager; tests as missing when there is none.
    static engine::Ref<LanguageManager> instance;

    // Empty for an empty key; else the current language's text; else the key.
    std::string GetText(const std::string& key) const;
    // The same through the scene's manager, and the key itself (empty for an
    // empty key) when the scene has none.
    static std::string Translate(const std::string& key);

    // Loads the language by name, lays texts out from then on in its letter
    // forms and stores its name as the chosen one. An unknown name is logged
    // and English is loaded; the stored choice is then left as it was. A
    // language whose resource cannot be read is logged and the current
    // table (and letter forms) stay.
    void SetLanguage(const std::string& language);

    void OnCreate() override;

    // Key -> translated text of the current language.
    std::unordered_map<std::string, std::string> lang;
    // english 0, vietnamese 1, chinese 2, japanese 3, german 4.
    int languageId = 0;
    // The text of the current language's resource.
    std::string obj;

private:
    // Adds the lines of one language file; the first line of a key wins.
    void Parse(std::string_view resourceName, const std::string& text);
};
