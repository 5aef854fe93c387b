/*
 * Hooks itself into scene startup during static initialisation, so no other code has to call it.
 * The hook takes the content folder from the engine's configuration, or "content" if none is set,
 * and RegisterAll reads the clip lists under it.
 */
#include "Scripts/SoundClipLists.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/audio/Audio.h"
#include "engine/core/Engine.h"
#include "engine/log/Log.h"
#include "engine/scene/SceneManager.h"

namespace fs = std::filesystem;

namespace {
[[maybe_unused]] const bool installedAtStartup = [] {
    engine::SceneManager::AddStartupHook([] {
        if (!engine::Engine::Exists()) return;
        std::string dir = engine::Engine::Get().Config().contentDir;
        SoundClipLists::RegisterAll(dir.empty() ? "content" : dir);
    });
    return true;
}();
}  // namespace

int SoundClipLists::RegisterAll(const std::string& contentDir) {
    std::error_code ec;
    std::vector<fs::path> files;
    // With the error code given, a missing folder yields no entries instead of throwing, and the
    // answer is 0.
    for (const auto& entry : fs::directory_iterator(fs::path(contentDir) / "data" / "clips", ec))
        if (entry.path().extension() == ".json") files.push_back(entry.path());
    // Directory iteration has no defined order.
    std::sort(files.begin(), files.end());
    int n = 0;
    for (const fs::path& file : files) {
        std::ifstream in(file);
        // Parsing without exceptions marks bad input as discarded; an unreadable file ends up
        // there too.
        nlohmann::json list = nlohmann::json::parse(in, nullptr, false);
        if (list.is_discarded()) {
            engine::Log::Error("Sound clip list " + file.string() + " is not valid JSON; skipped");
            continue;
        }
        n += engine::AudioClip::RegisterList(list, file.string());
    }
    return n;
}
