#pragma once
// The cosmetic catalogue asset: hats, skins and clothes in authored order.
//
// Every component naming the same asset shares one copy for the engine run,
// so an unlock made by the customisation room is seen by the save files and
// the player at once.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "Scripts/CosmeticData.h"

class CosmeticDataSO {
public:
    std::vector<CosmeticData> headCosmetic;
    std::vector<CosmeticData> skin;
    std::vector<CosmeticData> cloth;

    // The first item of the type's list with that name; null when none.
    CosmeticData* GetData(const std::string& name, CosmeticType type);
    std::vector<CosmeticData>* ListOf(CosmeticType type);

    // The shared copy of the data asset of that name, loaded on first use.
    // A missing asset is logged and answered with an empty catalogue, so the
    // callers never hold nothing.
    static std::shared_ptr<CosmeticDataSO> Shared(const std::string& name);

    // A malformed entry is logged with its list and index and left out.
    static CosmeticDataSO FromJson(const nlohmann::json& value, std::string_view what);
};
