#pragma once
// Failed-load bookkeeping of one ad type: a count per unit name and an
// exponential back-off with random jitter.
#include <map>
#include <string>

class AdRetryManager {
public:
    AdRetryManager(int maxAttempts, float baseDelay, float jitterRange);

    void IncreaseRetryCount(const std::string& adName);
    void ResetRetryCount(const std::string& adName);
    int GetRetryCount(const std::string& adName) const;
    // 2^count x base, plus a jitter in [0, jitterRange] from the engine's
    // random source.
    float GetRetryDelay(const std::string& adName) const;
    bool ShouldRetry(const std::string& adName) const;

    int maxRetryAttempts;
    float baseDelaySeconds;
    float jitterRangeSeconds;
    std::map<std::string, int> retryCounts;
};
