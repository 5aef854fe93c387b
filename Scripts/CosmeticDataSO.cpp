/*
 * Loads cosmetic catalogues from JSON and hands out one shared copy per asset name. Shared looks
 * in `loaded` first and otherwise has FromJson fill the three lists, one list reader serving them
 * all. GetData then searches the list that ListOf picks and returns a pointer into it, so a change
 * made through that pointer is seen by every holder of the catalogue.
 */
#include "Scripts/CosmeticDataSO.h"

#include <map>

#include <algorithm>

#include <nlohmann/json.hpp>

#include "Scripts/EngineLifetime.h"
#include "engine/log/Log.h"
#include "engine/math/TextUtil.h"
#include "engine/resource/Resources.h"

namespace {
std::map<std::string, std::shared_ptr<CosmeticDataSO>, std::less<>> loaded;
}

// Null for a value outside the enum, such as a number cast to CosmeticType; GetData passes that on
// as not found.
std::vector<CosmeticData>* CosmeticDataSO::ListOf(CosmeticType type) {
    switch (type) {
        case CosmeticType::Head_Cosmetic: return &headCosmetic;
        case CosmeticType::Skin: return &skin;
        case CosmeticType::Cloth: return &cloth;
    }
    return nullptr;
}

// The pointer goes into the vector itself, so adding or removing items can leave it dangling.
CosmeticData* CosmeticDataSO::GetData(const std::string& name, CosmeticType type) {
    std::vector<CosmeticData>* list = ListOf(type);
    if (!list) return nullptr;
    for (CosmeticData& item : *list)
        if (item.name == name) return &item;
    return nullptr;
}

CosmeticDataSO CosmeticDataSO::FromJson(const nlohmann::json& value, std::string_view what) {
    CosmeticDataSO so;
    if (!value.is_object()) {
        engine::Log::Error(std::string(what) + ": not an object; the catalogue is empty");
        return so;
    }
    auto readList = [&](const char* key, CosmeticType type, std::vector<CosmeticData>& out) {
        // A missing list is not an error: it stays empty without a log line.
        if (!value.contains(key)) return;
        const nlohmann::json& list = value[key];
        if (!list.is_array()) {
            engine::Log::Error(std::string(what) + ": '" + key + "' is not a list; no items of it");
            return;
        }
        for (size_t i = 0; i < list.size(); ++i) {
            CosmeticData item;
            item.type = type;
            std::string problem;
            if (!CosmeticData::FromJson(list[i], item, problem)) {
                // The log gives the authored index; in `out` later items move up, so if entry 1
                // fails, entry 2 lands at index 1.
                engine::Log::Error(std::string(what) + ": " + key + " " + std::to_string(i) + " left out: " + problem);
                continue;
            }
            // Kept, for the save's flags go by place; but the name finds the first.
            if (std::any_of(out.begin(), out.end(), [&](const CosmeticData& d) { return d.name == item.name; }))
                engine::Log::Warning(std::string(what) + ": " + key + " " + std::to_string(i) + " has the name '" +
                                     engine::TextUtil::Escaped(item.name) +
                                     "' of an earlier item; that name finds the earlier one");
            out.push_back(std::move(item));
        }
    };
    readList("headCosmetic", CosmeticType::Head_Cosmetic, so.headCosmetic);
    readList("skin", CosmeticType::Skin, so.skin);
    readList("cloth", CosmeticType::Cloth, so.cloth);
    return so;
}

std::shared_ptr<CosmeticDataSO> CosmeticDataSO::Shared(const std::string& name) {
    if (auto it = loaded.find(name); it != loaded.end()) return it->second;
    auto so = std::make_shared<CosmeticDataSO>();
    if (name.empty()) {
        engine::Log::Error("CosmeticDataSO: no asset named; the catalogue is empty");
    } else if (std::optional<nlohmann::json> j = engine::Resources::LoadJson(name)) {
        *so = FromJson(*j, "cosmetic catalogue '" + name + "'");
    } else {
        engine::Log::Error("CosmeticDataSO: asset '" + name + "' cannot be read; the catalogue is empty");
    }
    // Failures are kept too: a catalogue that could not be read stays empty, and later calls
    // return it without a new load or log entry.
    loaded[name] = so;
    // One copy per engine run, as the asset lives for the application's run.
    EngineLifetime::AtShutdown(&loaded, [] { loaded.clear(); });
    return so;
}
