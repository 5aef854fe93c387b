#include "Scripts/SoundClips.h"

#include <string>

#include "engine/audio/Audio.h"
#include "engine/log/Log.h"
#include "engine/resource/Resources.h"
#include "engine/scene/SceneManager.h"

namespace {
// Every program that links the game knows its clips from the first scene on.
[[maybe_unused]] const bool installedAtStartup = [] {
    engine::SceneManager::AddStartupHook([] { SoundClips::Load(); });
    return true;
}();
}  // namespace

int SoundClips::Load(std::string_view name) {
    // A program without content (a test's own scene) has no clips to know.
    if (engine::Resources::ContentFolder().empty()) return 0;
    std::optional<nlohmann::json> data = engine::Resources::LoadJson(name);
    if (!data) return 0;
    const std::string source = "sound clips '" + std::string(name) + "'";
    if (!data->is_object() || !data->contains("clips")) {
        engine::Log::Error(source + ": expected {\"clips\": [...]}; no clip registered");
        return 0;
    }
    return engine::AudioClip::RegisterList((*data)["clips"], source);
}
