// Scene files with templates: the first part of an input is the scene, each
// further part a template ("Name" on its first line, its definition after).
// The scene is loaded, and every root copied once.
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Object.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/Template.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::StartInput();
    std::vector<std::string> parts = fuzz::Split(data, size);
    namespace fs = std::filesystem;
    const fs::path templates = fuzz::ContentDir() + "/templates";
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(templates, ec)) fs::remove(entry.path(), ec);
    for (size_t i = 1; i < parts.size() && i <= 8; ++i) {
        size_t eol = parts[i].find('\n');
        std::string name = parts[i].substr(0, eol);
        // Only plain names become files here; the reader's own name checks
        // are fuzzed through the scene's "template" keys.
        if (name.empty() || name.size() > 32 || name.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_") != std::string::npos)
            continue;
        fuzz::WriteFile((templates / (name + ".json")).string(),
                        eol == std::string::npos ? std::string() : parts[i].substr(eol + 1));
    }
    engine::Template::ClearCache();
    fuzz::ClearData();
    {
        engine::EngineConfig cfg;
        cfg.contentDir = fuzz::ContentDir();
        cfg.dataDir = fuzz::DataDir();
        engine::Engine e(cfg);
        engine::SceneManager::SetSceneData("fuzz", parts[0]);
        if (engine::SceneManager::LoadFirstScene("fuzz")) {
            std::vector<engine::Object*> roots;
            engine::detail::ForEachObject([&](engine::Object* o) {
                if (!o->Parent() && roots.size() < 16) roots.push_back(o);
            });
            for (engine::Object* o : roots)
                if (!o->IsDestroyed()) engine::Object::Instantiate(o);
            e.Frame();
        }
    }
    engine::Template::ClearCache();
    engine::Settings::Close();
    return 0;
}
