/*
 * Turns the JSON ad configuration into a checked list of ad units. Load fetches the resource and
 * hands it to FromJson, which reads each entry through ReadEntry and keeps the accepted ones in
 * source order. One bad entry costs only itself, and every rejection is logged under the entry's
 * index in the source list.
 */
#include "PelliorSDK/AdConfigList.h"

#include <cmath>
#include <cstdint>
#include <map>

#include <nlohmann/json.hpp>

#include "engine/log/Log.h"
#include "engine/math/TextUtil.h"
#include "engine/resource/Json.h"
#include "engine/resource/Resources.h"

namespace {

// One entry; false with `problem` set when a field has the wrong shape.
bool ReadEntry(const nlohmann::json& e, AdUnitConfig& c, std::string& problem) {
    if (!e.is_object()) {
        problem = "not an object";
        return false;
    }
    // An absent or null key keeps the default already in the config. The returns use the comma
    // operator: the message is assigned, then false is returned.
    auto text = [&](const char* key, std::string& out) {
        if (!e.contains(key) || e[key].is_null()) return true;
        if (!e[key].is_string()) return problem = std::string("'") + key + "' is not text", false;
        out = e[key].get<std::string>();
        return true;
    };
    // Unlike the text reader, this one refuses null; only an absent key keeps the default.
    auto flag = [&](const char* key, bool& out) {
        if (!e.contains(key)) return true;
        if (!e[key].is_boolean()) return problem = std::string("'") + key + "' is not true or false", false;
        out = e[key].get<bool>();
        return true;
    };
    if (!text("adName", c.adName) || !text("adUnitId", c.adUnitId)) return false;
    if (c.adName.empty()) return problem = "'adName' is missing", false;
    long long n = 0;
    if (e.contains("priority")) {
        // The type test comes first, so 3.0 and "3" are refused as not whole, while 3000000000
        // gets as far as the range test and fails there.
        if (!e["priority"].is_number_integer()) return problem = "'priority' is not a whole number", false;
        if (!engine::Json::WholeNumberIn(e["priority"], INT32_MIN, INT32_MAX, n))
            return problem = "'priority' " + e["priority"].dump() + " is out of range", false;
        c.priority = static_cast<int>(n);
    }
    if (e.contains("adType") && !AdUnitConfig::ParseType(e["adType"], c.adType))
        return problem = "'adType' names no ad type", false;
    if (!flag("autoLoad", c.autoLoad) || !flag("useCustomPosition", c.useCustomPosition)) return false;
    if (e.contains("position")) {
        const auto& p = e["position"];
        if (!engine::Json::WholeNumberIn(p, 0, 6, n))
            return problem = "'position' " + p.dump() + " is not an anchor position from 0 to 6", false;
        c.position = static_cast<engine::AdPosition>(n);
    }
    if (e.contains("mrecCoordinates")) {
        const auto& m = e["mrecCoordinates"];
        auto coordinate = [](const nlohmann::json& v) {
            return v.is_number() && std::fabs(v.get<double>()) <= 100000.0;
        };
        // The size is tested before m[0] and m[1] are read, and the bound is tested as a double
        // before the values are narrowed to float.
        if (!m.is_array() || m.size() != 2 || !coordinate(m[0]) || !coordinate(m[1]))
            return problem = "'mrecCoordinates' is not two numbers within 100000", false;
        c.mrecCoordinates = {m[0].get<float>(), m[1].get<float>()};
    }
    return true;
}

}  // namespace

AdConfigList AdConfigList::FromJson(const nlohmann::json& value, std::string_view what) {
    AdConfigList list;
    // The key is looked up only after contains, because nlohmann's const operator[] must not be
    // used with a missing key. The pointer refers into `value`, so nothing is copied.
    const nlohmann::json* units = value.is_object() && value.contains("adUnits") ? &value["adUnits"] : nullptr;
    if (!units || !units->is_array()) {
        engine::Log::Error(std::string(what) + ": 'adUnits' is missing or not a list; no ad units");
        return list;
    }
    // Both maps hold indexes in the source list, not in adUnits: if entry 0 is dropped, entry 1
    // becomes adUnits[0] but is still reported as 1.
    std::map<std::string, size_t> firstIndex, firstWithId;
    for (size_t i = 0; i < units->size(); ++i) {
        AdUnitConfig c;
        std::string problem;
        // Only an entry that reads cleanly claims its name. If entry 0 is "A" with a bad priority,
        // a valid "A" at entry 1 is kept.
        if (ReadEntry((*units)[i], c, problem)) {
            // Units are found by name: a second one of the same name could
            // never be reached, and would take the first one's events.
            auto [at, fresh] = firstIndex.emplace(c.adName, i);
            if (!fresh)
                problem = "'adName' '" + engine::TextUtil::Escaped(c.adName) + "' is already used by ad unit " +
                          std::to_string(at->second);
        }
        if (!problem.empty()) {
            engine::Log::Error(std::string(what) + ": ad unit " + std::to_string(i) + " left out: " + problem);
            continue;
        }
        const std::string unit = std::string(what) + ": ad unit " + std::to_string(i);
        if ((*units)[i].contains("adType") && (*units)[i]["adType"].is_number())
            engine::Log::Warning(unit + " gives 'adType' as the number " + (*units)[i]["adType"].dump() + "; read as '" +
                                 AdUnitConfig::TypeName(c.adType) + "'");
        if (!c.adUnitId.empty()) {
            auto [at, fresh] = firstWithId.emplace(c.adUnitId, i);
            if (!fresh)
                engine::Log::Warning(unit + " shares 'adUnitId' '" + engine::TextUtil::Escaped(c.adUnitId) +
                                     "' with ad unit " + std::to_string(at->second) +
                                     "; both are kept, and the network answers them as one");
        }
        // The move comes last because the checks and messages above still read the strings in c.
        list.adUnits.push_back(std::move(c));
    }
    return list;
}

std::optional<AdConfigList> AdConfigList::Load(std::string_view name) {
    // No value means the resource did not load; a resource without usable units gives an empty
    // list instead.
    std::optional<nlohmann::json> j = engine::Resources::LoadJson(name);
    if (!j) return std::nullopt;
    return FromJson(*j, "resource '" + std::string(name) + "'");
}
