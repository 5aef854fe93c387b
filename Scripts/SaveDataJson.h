#pragma once
// Keeps the cosmetic catalogue's unlock flags and the worn names in two JSON
// files in the data folder: loaded when the component is created, written
// when an item is unlocked or the customisation room is left.
//
// A save file that cannot be read or parsed is logged and moved aside (kept
// beside the original name with a ".bad" suffix), and the assets keep their
// authored values; the next save then writes a fresh file. When it cannot be
// moved aside, that file is not written for the rest of the component's life,
// so what it holds is never lost.
#include <memory>
#include <string>
#include <vector>

#include "Scripts/CosmeticDataSO.h"
#include "Scripts/PlayerCosmeticDataSO.h"
#include "Scripts/Singleton.h"

class SaveDataJson : public Singleton<SaveDataJson> {
public:
    struct CosmeticDataDTO {
        bool isUnlock = false;
    };
    // Entries match catalogue items by position: names are not saved.
    struct CosmeticSaveData {
        std::vector<CosmeticDataDTO> headCosmetic;
        std::vector<CosmeticDataDTO> bodyCosmetic;
        std::vector<CosmeticDataDTO> skin;
    };

    // Asset names, from scene data.
    std::string playerCosmeticDataName = "PlayerCosmeticData";
    std::string cosmeticDataName = "CosmeticData";

    std::shared_ptr<PlayerCosmeticDataSO> playerCosmeticData;
    std::shared_ptr<CosmeticDataSO> cosmeticData;
    // Full paths in the data folder once created.
    std::string playerPath = "/playercosmeticData.json";
    std::string cosmeticPath = "/cosmeticData.json";

    void Fields(engine::FieldVisitor& v) override;
    void OnCreate() override;

    // True when the file was written.
    bool SaveSOToJsonPlayer();
    bool SaveToJsonFileCosmetic();
    void LoadJsonToSOCosmetic();
    void LoadPlayerSOFromJson();

private:
    bool cosmeticFileHeld_ = false;
    bool playerFileHeld_ = false;
};
