#pragma once
// The per-type retry managers of the ad manager, and a process-wide count of
// retries.
#include <map>
#include <string>

#include "PelliorSDK/AdRetryManager.h"
#include "PelliorSDK/AdUnitConfig.h"

class GlobalAdRetryController {
public:
    using AdType = AdUnitConfig::AdType;

    GlobalAdRetryController();

    void ResetRetry(AdType type, const std::string& adName);
    void IncreaseRetry(AdType type, const std::string& adName);
    int GetRetryCount(AdType type, const std::string& adName) const;
    // 1 s for a type without a manager.
    float GetRetryDelay(AdType type, const std::string& adName) const;
    bool ShouldRetry(AdType type, const std::string& adName) const;

    std::map<AdType, AdRetryManager> retryManagers;
    int globalRetryLimit = 10;
    int totalRetryCount = 0;
};
