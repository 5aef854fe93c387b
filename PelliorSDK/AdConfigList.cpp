#include "PelliorSDK/AdConfigList.h"

#include <nlohmann/json.hpp>

#include "engine/log/Log.h"
#include "engine/resource/Resources.h"

namespace {

// One entry; false with `problem` set when a field has the wrong shape.
bool ReadEntry(const nlohmann::json& e, AdUnitConfig& c, std::string& problem) {
    if (!e.is_object()) {
        problem = "not an object";
        return false;
    }
    auto text = [&](const char* key, std::string& out) {
        if (!e.contains(key) || e[key].is_null()) return true;
        if (!e[key].is_string()) return problem = std::string("'") + key + "' is not text", false;
        out = e[key].get<std::string>();
        return true;
    };
    auto flag = [&](const char* key, bool& out) {
        if (!e.contains(key)) return true;
        if (!e[key].is_boolean()) return problem = std::string("'") + key + "' is not true or false", false;
        out = e[key].get<bool>();
        return true;
    };
    if (!text("adName", c.adName) || !text("adUnitId", c.adUnitId)) return false;
    if (c.adName.empty()) return problem = "'adName' is missing", false;
    if (e.contains("priority")) {
        if (!e["priority"].is_number_integer()) return problem = "'priority' is not a whole number", false;
        c.priority = e["priority"].get<int>();
    }
    if (e.contains("adType") && !AdUnitConfig::ParseType(e["adType"], c.adType))
        return problem = "'adType' names no ad type", false;
    if (!flag("autoLoad", c.autoLoad) || !flag("useCustomPosition", c.useCustomPosition)) return false;
    if (e.contains("position")) {
        const auto& p = e["position"];
        if (!p.is_number_integer() || p.get<int>() < 0 || p.get<int>() > 6)
            return problem = "'position' is not an anchor position from 0 to 6", false;
        c.position = static_cast<engine::AdPosition>(p.get<int>());
    }
    if (e.contains("mrecCoordinates")) {
        const auto& m = e["mrecCoordinates"];
        if (!m.is_array() || m.size() != 2 || !m[0].is_number() || !m[1].is_number())
            return problem = "'mrecCoordinates' is not two numbers", false;
        c.mrecCoordinates = {m[0].get<float>(), m[1].get<float>()};
    }
    return true;
}

}  // namespace

AdConfigList AdConfigList::FromJson(const nlohmann::json& value, std::string_view what) {
    AdConfigList list;
    const nlohmann::json* units = value.is_object() && value.contains("adUnits") ? &value["adUnits"] : nullptr;
    if (!units || !units->is_array()) {
        engine::Log::Error(std::string(what) + ": 'adUnits' is missing or not a list; no ad units");
        return list;
    }
    for (size_t i = 0; i < units->size(); ++i) {
        AdUnitConfig c;
        std::string problem;
        if (!ReadEntry((*units)[i], c, problem)) {
            engine::Log::Error(std::string(what) + ": ad unit " + std::to_string(i) + " left out: " + problem);
            continue;
        }
        list.adUnits.push_back(std::move(c));
    }
    return list;
}

std::optional<AdConfigList> AdConfigList::Load(std::string_view name) {
    std::optional<nlohmann::json> j = engine::Resources::LoadJson(name);
    if (!j) return std::nullopt;
    return FromJson(*j, "resource '" + std::string(name) + "'");
}
