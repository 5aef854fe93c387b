/*
 * Loads the named data asset that says what is worn and keeps one shared copy per name until
 * shutdown. Unreadable or malformed assets are logged and leave the names concerned empty, so
 * callers get an object either way.
 */
#include "Scripts/PlayerCosmeticDataSO.h"

#include <map>

#include <nlohmann/json.hpp>

#include "Scripts/EngineLifetime.h"
#include "engine/log/Log.h"
#include "engine/resource/Resources.h"

namespace {
std::map<std::string, std::shared_ptr<PlayerCosmeticDataSO>, std::less<>> loaded;
}

std::shared_ptr<PlayerCosmeticDataSO> PlayerCosmeticDataSO::Shared(const std::string& name) {
    if (auto it = loaded.find(name); it != loaded.end()) return it->second;
    auto so = std::make_shared<PlayerCosmeticDataSO>();
    std::optional<nlohmann::json> j = name.empty() ? std::nullopt : engine::Resources::LoadJson(name);
    if (!j) {
        engine::Log::Error("PlayerCosmeticDataSO: asset '" + name + "' cannot be read; nothing is worn");
    } else if (!j->is_object()) {
        engine::Log::Error("PlayerCosmeticDataSO: asset '" + name + "' is not an object; nothing is worn");
    } else {
        // A missing key quietly leaves the field empty; only a value of the wrong type is logged.
        auto text = [&](const char* key, std::string& out) {
            if (!j->contains(key)) return;
            if ((*j)[key].is_string())
                out = (*j)[key].get<std::string>();
            else
                engine::Log::Error("PlayerCosmeticDataSO: asset '" + name + "': '" + key + "' is not text");
        };
        text("headCosmeticName", so->headCosmeticName);
        text("skinName", so->skinName);
        text("bodyCosmeticName", so->bodyCosmeticName);
    }
    // Failed loads are cached too, so a bad asset is logged once and not read again.
    loaded[name] = so;
    EngineLifetime::AtShutdown(&loaded, [] { loaded.clear(); });
    return so;
}
