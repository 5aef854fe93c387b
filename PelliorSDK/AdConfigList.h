#pragma once
// The "AdConfigList" data asset: the game's ad units in list order. Among
// units of the same type and priority the one listed first loads and shows
// first.
#include <optional>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "PelliorSDK/AdUnitConfig.h"

class AdConfigList {
public:
    std::vector<AdUnitConfig> adUnits;

    // Loads the asset by name. A missing asset answers nothing; a malformed
    // entry is logged with its index and left out, the others are kept.
    static std::optional<AdConfigList> Load(std::string_view name = "AdConfigList");
    static AdConfigList FromJson(const nlohmann::json& value, std::string_view what);
};
