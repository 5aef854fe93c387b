/*
 * Keeps a failure count per unit name and turns it into a back-off delay and a decision to go on;
 * an unknown name counts as zero failures.
 */
#include "PelliorSDK/AdRetryManager.h"

#include <cmath>

#include "engine/time/Random.h"

AdRetryManager::AdRetryManager(int maxAttempts, float baseDelay, float jitterRange)
    : maxRetryAttempts(maxAttempts), baseDelaySeconds(baseDelay), jitterRangeSeconds(jitterRange) {}

void AdRetryManager::IncreaseRetryCount(const std::string& adName) { ++retryCounts[adName]; }

void AdRetryManager::ResetRetryCount(const std::string& adName) { retryCounts[adName] = 0; }

int AdRetryManager::GetRetryCount(const std::string& adName) const {
    auto it = retryCounts.find(adName);
    return it == retryCounts.end() ? 0 : it->second;
}

// With a base of 2 seconds, counts of 0 and 3 give 2 and 16 seconds before the jitter.
float AdRetryManager::GetRetryDelay(const std::string& adName) const {
    float exponential = std::pow(2.0f, static_cast<float>(GetRetryCount(adName))) * baseDelaySeconds;
    return exponential + engine::Random::Range(0.0f, jitterRangeSeconds);
}

// A limit of 3 lets counts 0 to 2 through.
bool AdRetryManager::ShouldRetry(const std::string& adName) const {
    auto it = retryCounts.find(adName);
    return it == retryCounts.end() || it->second < maxRetryAttempts;
}
