// Language files, read through the language manager as the game reads them.
#include "Scripts/LanguageManager.h"
#include "engine/core/Engine.h"
#include "engine/core/Object.h"
#include "tests/fuzz/FuzzSupport.h"

// Writes the input as the english language file before the engine starts, then selects that
// language and looks up one key taken from the input and one fixed key. The engine's scope ends
// before the settings are closed.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::StartInput();
    fuzz::ClearData();
    const std::string text(reinterpret_cast<const char*>(data), size);
    fuzz::WriteFile(fuzz::ContentDir() + "/languages/english.txt", text);
    {
        engine::EngineConfig cfg;
        cfg.contentDir = fuzz::ContentDir();
        cfg.dataDir = fuzz::DataDir();
        engine::Engine e(cfg);
        engine::Object* o = engine::Object::Create("Language");
        auto* lm = o->AddComponent<LanguageManager>();
        lm->SetLanguage("english");
        size_t semi = text.find(';');
        // The key is the text before the first ';', so "Play;x" asks for "Play"; without one, at
        // most the first 16 bytes.
        lm->GetText(semi == std::string::npos ? text.substr(0, 16) : text.substr(0, semi));
        LanguageManager::Translate("Play");
    }
    engine::Settings::Close();
    return 0;
}
