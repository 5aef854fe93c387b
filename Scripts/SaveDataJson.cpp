#include "Scripts/SaveDataJson.h"

#include <filesystem>
#include <optional>
#include <system_error>

#include <nlohmann/json.hpp>

#include "engine/core/Registry.h"
#include "engine/log/Log.h"
#include "engine/math/TextUtil.h"
#include "engine/resource/Json.h"
#include "engine/store/FileSystem.h"

BW_REGISTER_COMPONENT(SaveDataJson);

namespace {

// Moves a bad save file to the first free "<path>.bad", "<path>.bad1", ...
// so that neither this file nor an earlier bad one is overwritten. False
// when it stays where it is.
bool MoveAside(const std::string& path) {
    namespace fs = std::filesystem;
    std::error_code ec;
    for (int n = 0; n < 1000; ++n) {
        std::string target = path + ".bad" + (n == 0 ? std::string() : std::to_string(n));
        if (fs::exists(target, ec)) continue;
        fs::rename(path, target, ec);
        if (ec) {
            engine::Log::Error("SaveDataJson: cannot move '" + path + "' aside: " + ec.message() +
                               "; it will not be written this run");
            return false;
        }
        engine::Log::Warning("SaveDataJson: kept the bad file as '" + target + "'");
        return true;
    }
    engine::Log::Error("SaveDataJson: no free name to move '" + path + "' aside; it will not be written this run");
    return false;
}

// The file's JSON, or nothing when it is missing (silently), cannot be read
// (logged, left as it is) or is bad (logged, moved aside). held is set when
// the file must not be written this run: it cannot be read or written, or a
// bad one could not be moved aside.
std::optional<nlohmann::json> ReadSave(const std::string& path, bool& held) {
    std::string text;
    bool writable = true;
    engine::Files::Stored found = engine::Files::ReadStored(path, text, writable, "SaveDataJson");
    held = !writable;
    if (found != engine::Files::Stored::Read) return std::nullopt;
    std::optional<nlohmann::json> value = engine::Json::Parse(text, path);
    if (!value) {
        engine::Log::Error("SaveDataJson: '" + path + "' is not JSON; starting from the authored cosmetics");
        if (!held) held = !MoveAside(path);
    }
    return value;
}

void Bad(const std::string& path, const std::string& problem, bool& held) {
    engine::Log::Error("SaveDataJson: '" + path + "' " + problem + "; starting from the authored cosmetics");
    // A file this run may not write is not moved either: it stays as found.
    if (!held) held = !MoveAside(path);
}

bool ReadFlags(const nlohmann::json& value, const char* key, std::vector<SaveDataJson::CosmeticDataDTO>& out,
               std::string& problem) {
    if (!value.contains(key)) return true;
    const nlohmann::json& list = value[key];
    if (!list.is_array()) return problem = std::string("has '") + key + "' that is not a list", false;
    for (size_t i = 0; i < list.size(); ++i) {
        const nlohmann::json& e = list[i];
        if (!e.is_object() || !e.contains("isUnlock") || !e["isUnlock"].is_boolean())
            return problem = std::string("has ") + key + " " + std::to_string(i) + " without a true or false 'isUnlock'",
                   false;
        out.push_back({e["isUnlock"].get<bool>()});
    }
    return true;
}

void Apply(std::vector<CosmeticData>& items, const std::vector<SaveDataJson::CosmeticDataDTO>& saved) {
    for (size_t i = 0; i < items.size() && i < saved.size(); ++i) items[i].isUnlock = saved[i].isUnlock;
}

nlohmann::json Flags(const std::vector<CosmeticData>& items) {
    nlohmann::json list = nlohmann::json::array();
    for (const CosmeticData& item : items) list.push_back({{"isUnlock", item.isUnlock}});
    return list;
}

bool Write(const std::string& path, const nlohmann::json& value, bool held) {
    if (held) {
        engine::Log::Error("SaveDataJson: not writing '" + path + "': the file found there is kept as it is this run");
        return false;
    }
    if (!engine::Files::WriteTextAtomic(path, engine::Json::ToText(value, true))) {
        engine::Log::Error("SaveDataJson: cannot write '" + path + "'");
        return false;
    }
    return true;
}

}  // namespace

void SaveDataJson::Fields(engine::FieldVisitor& v) {
    v.Field("playerCosmeticData", playerCosmeticDataName);
    v.Field("cosmeticData", cosmeticDataName);
}

void SaveDataJson::OnCreate() {
    playerCosmeticData = PlayerCosmeticDataSO::Shared(playerCosmeticDataName);
    cosmeticData = CosmeticDataSO::Shared(cosmeticDataName);
    playerPath = engine::Files::InDataFolder(playerPath);
    cosmeticPath = engine::Files::InDataFolder(cosmeticPath);
    LoadJsonToSOCosmetic();
    LoadPlayerSOFromJson();
}

void SaveDataJson::LoadJsonToSOCosmetic() {
    if (!cosmeticData) return;
    std::optional<nlohmann::json> value = ReadSave(cosmeticPath, cosmeticFileHeld_);
    if (!value) return;
    if (!value->is_object()) return Bad(cosmeticPath, "is not an object", cosmeticFileHeld_);
    // Checked in full before anything is applied, so a bad file changes no flag.
    CosmeticSaveData saved;
    std::string problem;
    if (!ReadFlags(*value, "headCosmetic", saved.headCosmetic, problem) ||
        !ReadFlags(*value, "bodyCosmetic", saved.bodyCosmetic, problem) ||
        !ReadFlags(*value, "skin", saved.skin, problem))
        return Bad(cosmeticPath, problem, cosmeticFileHeld_);
    Apply(cosmeticData->headCosmetic, saved.headCosmetic);
    Apply(cosmeticData->cloth, saved.bodyCosmetic);
    Apply(cosmeticData->skin, saved.skin);
}

void SaveDataJson::LoadPlayerSOFromJson() {
    if (!playerCosmeticData) return;
    std::optional<nlohmann::json> value = ReadSave(playerPath, playerFileHeld_);
    if (!value) return;
    if (!value->is_object()) return Bad(playerPath, "is not an object", playerFileHeld_);
    PlayerCosmeticDataSO worn;
    struct Slot {
        const char* key;
        std::string* out;
        CosmeticType type;
        const std::string* authored;
    };
    const Slot slots[] = {
        {"headCosmeticName", &worn.headCosmeticName, CosmeticType::Head_Cosmetic, &playerCosmeticData->headCosmeticName},
        {"skinName", &worn.skinName, CosmeticType::Skin, &playerCosmeticData->skinName},
        {"bodyCosmeticName", &worn.bodyCosmeticName, CosmeticType::Cloth, &playerCosmeticData->bodyCosmeticName}};
    for (const Slot& slot : slots) {
        if (!value->contains(slot.key)) continue;
        if (!(*value)[slot.key].is_string())
            return Bad(playerPath, std::string("has '") + slot.key + "' that is not text", playerFileHeld_);
        *slot.out = (*value)[slot.key].get<std::string>();
    }
    // Only what the catalogue has and the player unlocked is worn: a
    // hand-edited file must not dress the bear in a locked item. The file
    // itself stays as it is.
    for (const Slot& slot : slots) {
        if (slot.out->empty() || !cosmeticData) continue;
        const CosmeticData* item = cosmeticData->GetData(*slot.out, slot.type);
        if (item && item->isUnlock) continue;
        engine::Log::Error("SaveDataJson: '" + playerPath + "' has '" + slot.key + "' '" +
                           engine::TextUtil::Escaped(*slot.out) + "', which is " + (item ? "locked" : "unknown") +
                           "; it is not worn");
        *slot.out = *slot.authored;
    }
    *playerCosmeticData = worn;
}

bool SaveDataJson::SaveSOToJsonPlayer() {
    // Not created yet (its object was never active): there is nothing of ours to write.
    if (!playerCosmeticData) return false;
    const PlayerCosmeticDataSO& worn = *playerCosmeticData;
    nlohmann::json value = {{"headCosmeticName", worn.headCosmeticName},
                            {"skinName", worn.skinName},
                            {"bodyCosmeticName", worn.bodyCosmeticName}};
    return Write(playerPath, value, playerFileHeld_);
}

bool SaveDataJson::SaveToJsonFileCosmetic() {
    if (!cosmeticData) return false;
    nlohmann::json value = {{"headCosmetic", Flags(cosmeticData->headCosmetic)},
                            {"bodyCosmetic", Flags(cosmeticData->cloth)},
                            {"skin", Flags(cosmeticData->skin)}};
    return Write(cosmeticPath, value, cosmeticFileHeld_);
}
