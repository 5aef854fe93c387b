#include "Scripts/LanguageManager.h"

#include <array>

#include "Scripts/EngineLifetime.h"
#include "Scripts/GameData.h"
#include "engine/core/Object.h"
#include "engine/core/Registry.h"
#include "engine/log/Log.h"
#include "engine/render/TextLayout.h"
#include "engine/resource/Resources.h"

BW_REGISTER_COMPONENT(LanguageManager);

engine::Ref<LanguageManager> LanguageManager::instance;

namespace {

struct Language {
    const char* name;
    const char* resource;
    // As the language lists show it.
    const char* ownName;
};

// Indexed by languageId. German is "germany" in code and in the store.
constexpr std::array<Language, 5> kLanguages{{
    {"english", "languages/english", "English"},
    {"vietnamese", "languages/vietnamese", "Tiếng Việt"},
    {"chinese", "languages/chinese", "中文"},
    {"japanese", "languages/japanese", "日本語"},
    {"germany", "languages/german", "Deutsch"},
}};
constexpr int kJapanese = 3;

engine::TextLanguage LettersOf(int id) {
    return id == kJapanese ? engine::TextLanguage::Japanese : engine::TextLanguage::Other;
}

int IndexOf(const std::string& name) {
    for (size_t i = 0; i < kLanguages.size(); ++i)
        if (name == kLanguages[i].name) return static_cast<int>(i);
    return -1;
}

}  // namespace

void LanguageManager::OnCreate() {
    if (instance && instance.Get() != this) {
        engine::Object::Destroy(GetObject());
        return;
    }
    instance = this;
    EngineLifetime::AtShutdown(&instance, [] { instance.Reset(); });
    // A list of languages names each in its own letters, whichever is in
    // use: "日本語" in Chinese strokes reads wrong to the very players it
    // is there for.
    for (size_t i = 0; i < kLanguages.size(); ++i)
        engine::TextLayout::UseLanguageFor(kLanguages[i].ownName, LettersOf(static_cast<int>(i)));
    SetLanguage(GameData::Instance()->GetLang());
}

std::string LanguageManager::GetText(const std::string& key) const {
    if (key.empty()) return {};
    auto it = lang.find(key);
    return it != lang.end() ? it->second : key;
}

std::string LanguageManager::Translate(const std::string& key) {
    if (LanguageManager* manager = instance.Get()) return manager->GetText(key);
    return key;
}

void LanguageManager::SetLanguage(const std::string& language) {
    int id = IndexOf(language);
    bool known = id >= 0;
    if (!known) {
        engine::Log::Warning("LanguageManager: unknown language '" + language + "', using english");
        id = 0;
    }
    const Language& chosen = kLanguages[static_cast<size_t>(id)];
    std::string text;
    if (!engine::Resources::LoadText(chosen.resource, text)) {
        engine::Log::Error(std::string("LanguageManager: cannot read '") + chosen.resource +
                           "', keeping the current language");
        return;
    }
    lang.clear();
    languageId = id;
    // Japanese reads kanji in its own strokes, not in the Chinese ones.
    engine::TextLayout::UseLanguage(LettersOf(id));
    obj = std::move(text);
    Parse(chosen.resource, obj);
    if (known) GameData::Instance()->SetLang(chosen.name);
}

void LanguageManager::Parse(std::string_view resourceName, const std::string& text) {
    size_t lineNumber = 0;
    size_t pos = 0;
    bool crOnly = false;
    while (pos <= text.size()) {
        // A line ends at LF, CR LF or a CR alone: a file saved with CR line
        // ends would otherwise be one line, and every text but one lost.
        size_t end = text.find_first_of("\r\n", pos);
        if (end == std::string::npos) end = text.size();
        std::string_view line(text.data() + pos, end - pos);
        ++lineNumber;
        pos = end + 1;
        if (end < text.size() && text[end] == '\r') {
            if (pos < text.size() && text[pos] == '\n') ++pos;
            else crOnly = true;
        }
        if (line.empty()) continue;
        // The key ends at the first semicolon; the text may hold more of them.
        size_t split = line.find(';');
        if (split == std::string_view::npos || split == 0) {
            engine::Log::Warning("LanguageManager: " + std::string(resourceName) + " line " +
                                 std::to_string(lineNumber) +
                                 (split == 0 ? ": empty key, line skipped" : ": no ';', line skipped"));
            continue;
        }
        lang.try_emplace(std::string(line.substr(0, split)), std::string(line.substr(split + 1)));
    }
    if (crOnly)
        engine::Log::Warning("LanguageManager: " + std::string(resourceName) +
                             " ends lines with a lone CR; each is read as a line end");
}
