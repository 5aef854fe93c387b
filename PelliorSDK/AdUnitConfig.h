#pragma once
// The configuration record of one ad unit, and the ad-type enumeration that
// every advertising call, event and analytics record names.
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "engine/math/Vector2.h"
#include "engine/platform/AdNetwork.h"

class AdUnitConfig {
public:
    enum class AdType : int {
        Banner = 0,
        MREC = 1,
        Interstitial = 2,
        InterstitialOpen = 3,
        Rewarded = 4,
        AppOpen = 5,
        Native = 6,
        NativeOverlay = 7,
        RewardedInter = 8,
    };
    static constexpr int kTypeCount = 9;

    // The member's name exactly ("Interstitial", "NativeOverlay").
    static const char* TypeName(AdType type);
    // By name or by number; false for anything else.
    static bool ParseType(const nlohmann::json& value, AdType& out);

    std::string adName;
    int priority = 0;
    AdType adType = AdType::Banner;
    std::string adUnitId;
    bool autoLoad = true;
    engine::AdPosition position = engine::AdPosition::Bottom;
    bool useCustomPosition = false;
    engine::Vector2 mrecCoordinates{0, 0};
};

// True for the types in a mask over the type values (bit n = type n).
constexpr bool TypeInMask(AdUnitConfig::AdType type, unsigned mask) {
    return (mask >> static_cast<int>(type)) & 1u;
}
