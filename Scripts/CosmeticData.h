#pragma once
// One item of the cosmetic catalogue: what the bear wears when it is chosen
// and whether it may be worn yet.
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "Scripts/CosmeticType.h"

class CosmeticData {
public:
    CosmeticType type = CosmeticType::Head_Cosmetic;
    // The key by which the item is worn.
    std::string name;
    // Model name; a skin's is not used.
    std::string mesh;
    // Shared material name.
    std::string material;
    bool isUnlock = false;

    // Reads one catalogue entry; false with `problem` set when a field has
    // the wrong shape.
    static bool FromJson(const nlohmann::json& value, CosmeticData& out, std::string& problem);
};
