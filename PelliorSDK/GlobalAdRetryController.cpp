/*
 * Routes each retry question to the manager of the ad type, which counts by ad name, and keeps one
 * total across the types. A failed load is meant to be counted through IncreaseRetry, since
 * ShouldRetry reads both that total and the manager's own count.
 */
#include "PelliorSDK/GlobalAdRetryController.h"

#include "engine/log/Log.h"

GlobalAdRetryController::GlobalAdRetryController() {
    retryManagers.emplace(AdType::Banner, AdRetryManager(2, 1.0f, 0.5f));
    retryManagers.emplace(AdType::Interstitial, AdRetryManager(3, 2.0f, 1.0f));
    retryManagers.emplace(AdType::Rewarded, AdRetryManager(4, 2.0f, 1.0f));
    retryManagers.emplace(AdType::AppOpen, AdRetryManager(2, 2.0f, 0.5f));
}

void GlobalAdRetryController::ResetRetry(AdType type, const std::string& adName) {
    auto it = retryManagers.find(type);
    // Only this name's count is cleared; totalRetryCount keeps its value.
    if (it != retryManagers.end()) it->second.ResetRetryCount(adName);
}

void GlobalAdRetryController::IncreaseRetry(AdType type, const std::string& adName) {
    auto it = retryManagers.find(type);
    // A type without a manager adds nothing to the total.
    if (it == retryManagers.end()) return;
    it->second.IncreaseRetryCount(adName);
    ++totalRetryCount;
}

int GlobalAdRetryController::GetRetryCount(AdType type, const std::string& adName) const {
    auto it = retryManagers.find(type);
    return it == retryManagers.end() ? 0 : it->second.GetRetryCount(adName);
}

float GlobalAdRetryController::GetRetryDelay(AdType type, const std::string& adName) const {
    auto it = retryManagers.find(type);
    return it == retryManagers.end() ? 1.0f : it->second.GetRetryDelay(adName);
}

bool GlobalAdRetryController::ShouldRetry(AdType type, const std::string& adName) const {
    // The total is checked first: at a limit of 10, ten counted retries, say six banner and four
    // rewarded, refuse every type.
    if (totalRetryCount >= globalRetryLimit) {
        engine::Log::Warning("[GlobalRetry] Total retry limit exceeded. No more retry allowed.");
        return false;
    }
    auto it = retryManagers.find(type);
    return it == retryManagers.end() || it->second.ShouldRetry(adName);
}
