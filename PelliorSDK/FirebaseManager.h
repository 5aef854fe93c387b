#pragma once
// The one analytics client of the game. Every report goes through
//
//   if (auto* analytics = FirebaseManager::Instance())
//       analytics->LogEvent("object_hit", {{"object_name", "door"}});
//
// An event is sent at once while the analytics service is ready and the
// device is online; otherwise it waits in an in-memory queue, first in first
// out, drained when both hold again (checked every 5 s of game time).
//
// Besides that it owns the launch report "app_start", the retention report,
// the performance report every 90 s of focused play, the scene-change report,
// the ad show and revenue reports, the rating and button reports and the
// level-session report. When the service turns ready it also activates the
// remote configuration (copied over GameConfig) and subscribes to the push
// topic.
#include <cstdint>
#include <deque>
#include <limits>
#include <optional>
#include <string>
#include <utility>

#include "PelliorSDK/AdUnitConfig.h"
#include "PelliorSDK/SDKSingleton.h"
#include "engine/core/Event.h"
#include "engine/platform/AnalyticsService.h"
#include "engine/platform/PushMessaging.h"
#include "engine/scene/SceneManager.h"

struct LevelSessionResult;
namespace engine {
struct AdapterResponseInfo;
}

class FirebaseManager : public SDKSingleton<FirebaseManager> {
public:
    // In the caller's written order: the service receives them as written.
    using Parameters = engine::TextParameters;

    static constexpr const char* FirstOpenKey = "first_open_date";
    static constexpr const char* kRetentionEvent = "user_retension";
    // The stored key that marks a retention day as reported.
    static std::string RetentionKey(int day);
    static constexpr const char* PushTopic = "/topics/all";

    bool isFirebaseReady = false;
    bool isRemoteConfigFetched = false;
    float tickIntervalSeconds = 90;
    bool onlyWhenFocused = true;

    void LogEvent(const std::string& name, const Parameters& parameters = {});

    void ShowAd(AdUnitConfig::AdType adType, const std::string& name);
    void ShowAdFail(AdUnitConfig::AdType adType);
    // One paid impression, in currency units, for the attribution client.
    void OnAdRevenuePaidEvent(double revenue, const engine::AdapterResponseInfo& info);
    void RateGame(int rate);
    void ButtonTracking(const std::string& buttonName);

    void UpdateAdsCount();
    // Only a non-empty value is set; straight to the service.
    void SetUserProperty(const std::string& key, const std::string& value);
    // "select_content", straight to the service.
    void PlayGame(const std::string& roomName);
    void CheckAndLogRetention();
    void LogRetension(int day);
    static bool IsInternetAvailable();
    void ProcessQueuedEvents();
    void CheckInternetAndProcessEvents();
    void FlushTick();
    void PerformanceTick(float fpsAvg, float fpsMin, int memoryMb, std::optional<int> batteryPct, int durationSec);
    void ResetWindow();
    void OnChangeScene(const engine::SceneInfo& previous, const engine::SceneInfo& next);
    void OnLevelTrackingEnded(const LevelSessionResult& result);

    // Remote configuration: nothing and 0 until the copy has run.
    void FetchRemoteConfig();
    std::string GetRemoteConfigString(const std::string& key) const;
    int32_t GetRemoteConfigInt(const std::string& key) const;
    void InitializeFirebaseMessaging();
    void OnTokenReceived(const std::string& token);
    void OnMessageReceived(const engine::PushMessage& message);

    size_t QueuedEventCount() const { return eventQueue.size(); }

    void OnCreate() override;
    void OnStart() override;
    void OnUpdate() override;
    void OnDestroy() override;

private:
    void OnDependencyStatus(engine::DependencyStatus status);
    void SendEvent(const std::string& name, const Parameters& parameters);
    void MarkRetentionSent(const Parameters& parameters);
    void CopyRemoteConfig();

    std::deque<std::pair<std::string, Parameters>> eventQueue;
    float _timer = 0;
    int _frameCount = 0;
    float _timeAccum = 0;
    float _minFps = std::numeric_limits<float>::max();

    engine::Subscription levelEndedSubscription;
    engine::Subscription sceneChangedSubscription;
    engine::Subscription tokenSubscription;
    engine::Subscription messageSubscription;
};
