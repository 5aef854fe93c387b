/*
 * Translates ad types to names and back through one table indexed by the enumeration's value, so
 * the names must stand in the enumeration's order.
 */
#include "PelliorSDK/AdUnitConfig.h"

#include <nlohmann/json.hpp>

#include "engine/resource/Json.h"

namespace {
const char* const kTypeNames[AdUnitConfig::kTypeCount] = {"Banner",  "MREC",   "Interstitial",  "InterstitialOpen",
                                                          "Rewarded", "AppOpen", "Native", "NativeOverlay",
                                                          "RewardedInter"};

}  // namespace

const char* AdUnitConfig::TypeName(AdType type) {
    int i = static_cast<int>(type);
    return i >= 0 && i < kTypeCount ? kTypeNames[i] : "Unknown";
}

bool AdUnitConfig::ParseType(const nlohmann::json& value, AdType& out) {
    if (value.is_number_integer()) {
        long long i = 0;
        if (!engine::Json::WholeNumberIn(value, 0, kTypeCount - 1, i)) return false;
        out = static_cast<AdType>(i);
        return true;
    }
    if (value.is_string()) {
        for (int i = 0; i < kTypeCount; ++i)
            if (value.get<std::string>() == kTypeNames[i]) {
                out = static_cast<AdType>(i);
                return true;
            }
    }
    return false;
}

