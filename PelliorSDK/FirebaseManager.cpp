/*
 * Gathers the game's analytics (events, retention days, frame rates, ad shows, level results) and
 * copies remote configuration into GameConfig. OnCreate starts a dependency check whose answer
 * opens the gate: until then, or while there is no network, LogEvent queues events, and the queue
 * is sent in order by the ready step or the repeating check from OnStart. Scene changes, level
 * ends and push messages arrive through subscriptions that OnDestroy releases. Answers to one-off
 * requests go through a Ref, because they may come after this object is gone.
 */
#include "PelliorSDK/FirebaseManager.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>

#include "PelliorSDK/AdManager.h"
#include "PelliorSDK/GameConfig.h"
#include "PelliorSDK/Monet/LevelSessionResult.h"
#include "PelliorSDK/Monet/LevelSessionTracker.h"
#include "PelliorSDK/TimeFormatUtil.h"
#include "Scripts/EngineLifetime.h"
#include "engine/log/Log.h"
#include "engine/math/MathUtil.h"
#include "engine/math/TextUtil.h"
#include "engine/platform/AdNetwork.h"
#include "engine/platform/AttributionClient.h"
#include "engine/platform/Platform.h"
#include "engine/platform/RemoteConfigService.h"
#include "engine/store/SettingsStore.h"
#include "engine/time/Time.h"

BW_REGISTER_COMPONENT(FirebaseManager);

namespace {

using engine::Log;

// Gives the days since 1 January 1970. The year is taken to start in March, which puts the leap
// day last, and years are grouped into eras of 400, each 146097 days long. For 1 January 1970
// itself y becomes 1969, era 4, yoe 369, doy 306 and doe 135080; 4 x 146097 + 135080 - 719468 = 0.
int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d) {
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    // March becomes month 0 and February month 11. The -3 wraps around in unsigned arithmetic, and
    // the sum still comes out right.
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

bool IsLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

// "yyyy-MM-dd" with a real calendar date, nothing more or less.
bool ParseDate(const std::string& text, int64_t& days) {
    if (text.size() != 10 || text[4] != '-' || text[7] != '-') return false;
    // Tested before std::stoi, which would accept a sign or leading blanks and throw on text
    // without digits.
    for (size_t i : {0, 1, 2, 3, 5, 6, 8, 9})
        if (text[i] < '0' || text[i] > '9') return false;
    int y = std::stoi(text.substr(0, 4));
    int m = std::stoi(text.substr(5, 2));
    int d = std::stoi(text.substr(8, 2));
    static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (m < 1 || m > 12) return false;
    // 29 February passes only in a leap year, where the limit is 28 + 1. DaysFromCivil() does not
    // check its input, so an impossible date has to be stopped here.
    int monthDays = kDays[m - 1] + (m == 2 && IsLeap(y) ? 1 : 0);
    if (d < 1 || d > monthDays) return false;
    days = DaysFromCivil(y, static_cast<unsigned>(m), static_cast<unsigned>(d));
    return true;
}

std::string FormatDate(const engine::DateTime& t) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", t.year, t.month, t.day);
    return buf;
}

std::string Escaped(const std::string& text) { return engine::TextUtil::Escaped(text); }

// 59.87 becomes 59.9. The scaling is done in double, so that it adds no float error of its own.
float OneDecimal(float v) { return static_cast<float>(std::nearbyint(static_cast<double>(v) * 10.0) / 10.0); }

const char* BoolText(bool b) { return b ? "true" : "false"; }

}  // namespace

// ---- lifecycle -------------------------------------------------------------

void FirebaseManager::OnCreate() {
    // InvokeRepeating() in OnStart() names the method by this same string, so the two must stay
    // alike.
    RegisterMethod("CheckInternetAndProcessEvents", [this] { CheckInternetAndProcessEvents(); });
    engine::Ref<FirebaseManager> self(this);
    engine::AnalyticsService::CheckDependencies([self](engine::DependencyStatus status) {
        if (FirebaseManager* m = self.Get()) m->OnDependencyStatus(status);
    });
    if (LevelSessionTracker* tracker = LevelSessionTracker::Instance())
        levelEndedSubscription =
            tracker->OnLevelEnded.Subscribe([this](const LevelSessionResult& r) { OnLevelTrackingEnded(r); });
    ResetWindow();
}

void FirebaseManager::OnStart() {
    InvokeRepeating("CheckInternetAndProcessEvents", 5, 5);
    sceneChangedSubscription = engine::SceneManager::ActiveSceneChanged().Subscribe(
        [this](engine::SceneInfo previous, engine::SceneInfo next) { OnChangeScene(previous, next); });
}

void FirebaseManager::OnDestroy() {
    SDKSingleton<FirebaseManager>::OnDestroy();
    // Scoped subscriptions: releasing one whose source has already gone (the
    // tracker destroyed first at quit) does nothing and creates nothing.
    sceneChangedSubscription.Release();
    tokenSubscription.Release();
    messageSubscription.Release();
    levelEndedSubscription.Release();
}

// ---- the ready step ----------------------------------------------------------

void FirebaseManager::OnDependencyStatus(engine::DependencyStatus status) {
    isFirebaseReady = status == engine::DependencyStatus::Available;
    engine::AnalyticsService::SetCollectionEnabled(true);
    if (!isFirebaseReady) {
        Log::Error(std::string("❌ Failed to initialize ") + engine::AnalyticsService::Name() + " (" +
                   engine::ToString(status) + ")");
        return;
    }
    Log::Info(std::string("✅ ") + engine::AnalyticsService::Name() + " Initialized Successfully.");
    FetchRemoteConfig();
    InitializeFirebaseMessaging();
    // isFirebaseReady is already set, so the events held back so far go out first and keep their
    // place ahead of the retention and start events below.
    ProcessQueuedEvents();
    CheckAndLogRetention();
    LogEvent("app_start", {{"app_version", engine::Platform::AppVersion()}});
}

// ---- events ------------------------------------------------------------------

bool FirebaseManager::IsInternetAvailable() {
    return engine::Platform::Reachability() != engine::NetworkReachability::NotReachable;
}

// An event that cannot go out now is kept, not dropped. Nothing here writes the queue to storage,
// so what is still waiting when the process ends is lost.
void FirebaseManager::LogEvent(const std::string& name, const Parameters& parameters) {
    if (isFirebaseReady && IsInternetAvailable()) {
        SendEvent(name, parameters);
        return;
    }
    Log::Warning("⚠️ Dịch vụ chưa sẵn sàng hoặc mất kết nối mạng, đưa sự kiện vào hàng đợi: ", name);
    eventQueue.emplace_back(name, parameters);
}

// Direct and queued events both pass through here, so this is the one place that knows when a
// retention report really goes out and its day may be marked.
void FirebaseManager::SendEvent(const std::string& name, const Parameters& parameters) {
    engine::AnalyticsService::LogEvent(name, parameters);
    Log::Info("✅ Event Sent: ", name);
    if (name == kRetentionEvent) MarkRetentionSent(parameters);
}

void FirebaseManager::ProcessQueuedEvents() {
    while (!eventQueue.empty()) {
        // Taken off the queue before it is sent, so that a call that leads back here cannot send
        // the same event twice.
        auto entry = std::move(eventQueue.front());
        eventQueue.pop_front();
        SendEvent(entry.first, entry.second);
    }
}

void FirebaseManager::CheckInternetAndProcessEvents() {
    if (IsInternetAvailable() && isFirebaseReady) ProcessQueuedEvents();
}

void FirebaseManager::SetUserProperty(const std::string& key, const std::string& value) {
    // An empty value is ignored, so a property cannot be cleared through this method.
    if (value.empty()) return;
    engine::AnalyticsService::SetUserProperty(key, value);
}

void FirebaseManager::PlayGame(const std::string& roomName) {
    engine::AnalyticsService::LogEvent("select_content", {{"content_type", roomName}});
}

// ---- retention -----------------------------------------------------------------

// A day's key is stored once its report has gone out: one still queued
// when the process ends is reported again by the next launch of that day.
void FirebaseManager::MarkRetentionSent(const Parameters& parameters) {
    for (const auto& [key, value] : parameters) {
        // Spelled exactly as LogRetension() writes it; if the two differed, no day would ever be
        // marked and each launch would report it again.
        if (key != "retension_day") continue;
        int day = 0;
        // Reads the padded text back: "03" gives 3 and the key D3_Retention. The whole text must
        // be a number, so "3x" stores nothing.
        auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), day);
        if (error != std::errc() || end != value.data() + value.size()) return;
        engine::Settings::SetInt(RetentionKey(day), 1);
        engine::Settings::Save();
    }
}

std::string FirebaseManager::RetentionKey(int day) { return "D" + std::to_string(day) + "_Retention"; }

// Counts calendar days, not spans of 24 hours: a first open late in the evening makes the next
// morning day 1. The first launch stores today's date and therefore logs day 0. A day is reported
// only if the game is started on it.
void FirebaseManager::CheckAndLogRetention() {
    engine::DateTime now = engine::Platform::Now();
    if (!engine::Settings::HasKey(FirstOpenKey)) {
        engine::Settings::SetString(FirstOpenKey, FormatDate(now));
        engine::Settings::Save();
    }
    // Read back even when it was written just above, so that the first launch and later ones pass
    // through the same parsing.
    std::string stored = engine::Settings::GetString(FirstOpenKey);
    int64_t firstDay = 0;
    if (!ParseDate(stored, firstDay)) {
        // The stored date stays as it is: a later fix of the store keeps the
        // player's real first-open day.
        Log::Error("Stored '" + std::string(FirstOpenKey) + "' value '" + Escaped(stored) +
                   "' is not a yyyy-MM-dd date; retention not checked in this launch.");
        return;
    }
    int64_t today = DaysFromCivil(now.year, static_cast<unsigned>(now.month), static_cast<unsigned>(now.day));
    int day = static_cast<int>(today - firstDay);
    if (day < 0)
        // Logged as the day it is, as ever; but said, for it can only be a clock set back.
        Log::Warning("Stored '" + std::string(FirstOpenKey) + "' " + Escaped(stored) + " is after today, " +
                     FormatDate(now) + "; retention is logged for day " + std::to_string(day));
    // The key exists only once that day's report has been sent, so a second launch on the same day
    // stops here, while one whose report never left tries again.
    if (engine::Settings::HasKey(RetentionKey(day))) {
        Log::Info("Retention for " + std::to_string(day) + " days already logged.");
        return;
    }
    LogRetension(day);
    Log::Info("Retention logged: D" + std::to_string(day));
}

void FirebaseManager::LogRetension(int day) {
    LogEvent(kRetentionEvent, {{"retension_day", engine::TextUtil::PadInt(day, 2)}});
}

// ---- performance -----------------------------------------------------------------

void FirebaseManager::ResetWindow() {
    _timer = 0;
    _frameCount = 0;
    _timeAccum = 0;
    // Starts at the largest float, so that the first measured frame replaces it.
    _minFps = std::numeric_limits<float>::max();
}

// With onlyWhenFocused set, frames in the background are left out entirely, so a window covers
// that many seconds of focused play and not of clock time. Real time is used because pausing or
// slowing the game would otherwise distort the frame rate.
void FirebaseManager::OnUpdate() {
    if (onlyWhenFocused && !engine::Platform::Focused()) return;
    float dt = engine::Time::RealDeltaTime();
    _timer += dt;
    _frameCount += 1;
    _timeAccum += dt;
    // A frame of zero length has no rate and would divide by zero; it still counts towards the
    // average.
    if (dt > 0) _minFps = std::min(_minFps, 1.0f / dt);
    if (_timer >= tickIntervalSeconds) {
        FlushTick();
        ResetWindow();
    }
}

void FirebaseManager::FlushTick() {
    if (_frameCount <= 0 || _timeAccum <= 0) return;
    // Frames divided by time, not the mean of the single rates: 300 frames in 10 seconds give 30,
    // while one frame of 0.1 seconds among them brings the minimum down to 10.
    float avg = static_cast<float>(_frameCount) / _timeAccum;
    float min = _minFps == std::numeric_limits<float>::max() ? avg : _minFps;
    int memoryMb = static_cast<int>(
        std::nearbyint(static_cast<double>(engine::Platform::MemoryInUseBytes()) / 1048576.0));
    std::optional<int> battery;
    float level = engine::Platform::BatteryLevel();
    // A negative level means there is no reading, and battery_pct is then left out instead of
    // being sent as 0. A level of 0.456 becomes 46.
    if (level >= 0) battery = std::clamp(static_cast<int>(std::nearbyint(level * 100.0)), 0, 100);
    // The duration sent is the configured interval, rounded, not the measured _timer, which can
    // run over by part of a frame.
    PerformanceTick(avg, min, memoryMb, battery, static_cast<int>(std::nearbyint(tickIntervalSeconds)));
}

void FirebaseManager::PerformanceTick(float fpsAvg, float fpsMin, int memoryMb, std::optional<int> batteryPct,
                                      int durationSec) {
    Parameters p{{"fps_avg", engine::TextUtil::FormatNumber(OneDecimal(fpsAvg))},
                 {"fps_min", engine::TextUtil::FormatNumber(OneDecimal(fpsMin))},
                 {"memory_mb", std::to_string(memoryMb)},
                 {"time_spent_sec", std::to_string(durationSec)}};
    if (batteryPct) p.emplace_back("battery_pct", std::to_string(*batteryPct));
    LogEvent("performance_tick", p);
}

// ---- scene change, ads, ratings ---------------------------------------------------

void FirebaseManager::OnChangeScene(const engine::SceneInfo& previous, const engine::SceneInfo& next) {
    Log::Info("Scene changed: " + next.name);
    PlayGame(next.name);
    // This only asks: the manager decides whether an ad is shown, and its answer is not used.
    if (AdManager* ads = AdManager::Instance()) ads->ShowAd(AdUnitConfig::AdType::Interstitial, "ChangeScene");
}

// Records a show and displays nothing itself. Banners and MRECs send an event but stay out of
// ads_count; types without a case return before both the count and the event.
void FirebaseManager::ShowAd(AdUnitConfig::AdType adType, const std::string& name) {
    using T = AdUnitConfig::AdType;
    const char* event = nullptr;
    bool counted = true;
    switch (adType) {
        case T::Banner: event = "ad_banner_show"; counted = false; break;
        case T::MREC: event = "ad_mrec_show"; counted = false; break;
        case T::Interstitial: event = "ad_inter_show"; break;
        case T::InterstitialOpen: event = "ad_inter_open_show"; break;
        case T::Rewarded: event = "ad_reward_show"; break;
        case T::AppOpen: event = "ad_open_show"; break;
        default: return;
    }
    if (counted) UpdateAdsCount();
    LogEvent(event, {{"name", name}});
}

void FirebaseManager::ShowAdFail(AdUnitConfig::AdType adType) {
    using T = AdUnitConfig::AdType;
    switch (adType) {
        case T::Banner: LogEvent("ad_banner_show_fail"); break;
        case T::MREC: LogEvent("ad_mrec_show_fail"); break;
        case T::Interstitial: LogEvent("ad_inter_show_fail"); break;
        case T::InterstitialOpen: LogEvent("ad_inter_open_show_fail"); break;
        case T::Rewarded: LogEvent("ad_reward_show_fail"); break;
        case T::AppOpen: LogEvent("ad_open_show_fail"); break;
        default: break;
    }
}

void FirebaseManager::UpdateAdsCount() {
    // The saturating sum stays at the largest value instead of wrapping to a negative one. The
    // count is kept in the settings, so it runs on across launches.
    int32_t count = engine::math::SaturatingAdd(engine::Settings::GetInt("ads_count", 0), 1);
    engine::Settings::SetInt("ads_count", count);
    engine::Settings::Save();
    SetUserProperty("ads_count", std::to_string(count));
}

// The amount must already be in whole currency units; AdUnit::ReportRevenue() has divided the
// micros by a million. The report goes straight to the attribution client and does not use the
// event queue.
void FirebaseManager::OnAdRevenuePaidEvent(double revenue, const engine::AdapterResponseInfo& info) {
    engine::AdRevenueReport report;
    report.monetizationNetwork = info.adSourceName;
    report.mediationNetwork = engine::AttributionClient::kMediationNetwork;
    report.currency = "USD";
    report.revenue = revenue;
    report.extra["ad_unit_name"] = info.adSourceId;
    report.extra["ad_format"] = info.adSourceInstanceName;
    engine::AttributionClient::ReportAdRevenue(report);
}

void FirebaseManager::RateGame(int rate) { LogEvent("rate_game", {{"rate", std::to_string(rate)}}); }

void FirebaseManager::ButtonTracking(const std::string& buttonName) {
    LogEvent("button_click", {{"buttonName", buttonName}});
}

void FirebaseManager::OnLevelTrackingEnded(const LevelSessionResult& result) {
    Log::Info("Level ended: " + std::to_string(result.adTotalCount) +
              ", Result: " + engine::TextUtil::FormatNumber(result.playSecondsGross));
    LogEvent("level_ended", {{"ad_total_count", std::to_string(result.adTotalCount)},
                             {"play_seconds_gross", TimeFormatUtil::ToHms(result.playSecondsGross, true)},
                             {"play_seconds_net", TimeFormatUtil::ToHms(result.playSecondsNet, true)},
                             {"ad_seconds_total", TimeFormatUtil::ToHms(result.adSecondsTotal, true)},
                             {"level_id", result.levelId}});
}

// ---- remote configuration and push -----------------------------------------------

void FirebaseManager::FetchRemoteConfig() {
    // The defaults are the values GameConfig holds now, so a key that the service does not set
    // reads back unchanged in CopyRemoteConfig(). Each name here must match the one read there.
    std::vector<std::pair<std::string, std::string>> defaults = {
        {"ShowAdsDrag", BoolText(GameConfig::ShowAdsDrag)},
        {"IsRequireInternet", BoolText(GameConfig::IsRequireInternet)},
        {"IsRetryLoadAds", BoolText(GameConfig::IsRetryLoadAds)},
        {"AdDurationNativeCollapse", std::to_string(GameConfig::AdDurationNativeCollapse)},
        {"UseBannerNative", BoolText(GameConfig::UseBannerNative)},
        {"MaxRetryLoadAd", std::to_string(GameConfig::MaxRetryLoadAd)},
        {"CountDownTime", std::to_string(GameConfig::CountDownTime)},
        {"InReview", BoolText(GameConfig::InReview)},
    };
    engine::Ref<FirebaseManager> self(this);
    // Each step starts in the callback of the one before, so the defaults are in place before the
    // fetch and the fetched values are activated before the copy. The two success flags are not
    // used: the copy runs either way and takes whatever values the service then has, defaults
    // included.
    engine::RemoteConfigService::SetDefaults(defaults, [self] {
        engine::RemoteConfigService::Fetch(0, [self](bool) {
            engine::RemoteConfigService::Activate([self](bool) {
                if (FirebaseManager* m = self.Get()) m->CopyRemoteConfig();
            });
        });
    });
}

void FirebaseManager::CopyRemoteConfig() {
    isRemoteConfigFetched = true;
    Log::Info("✅ Remote Config Fetched and Activated.");
    // The copy belongs to this engine run, as the defaults do to the next.
    EngineLifetime::AtShutdown(&GameConfig::InReview, [] { GameConfig::ResetToDefaults(); });
    using RC = engine::RemoteConfigService;
    // Each value within what the game can use: a negative countdown or retry
    // count (or a wrapped huge one) would stall or loop the ad panels.
    auto readInt = [](const char* key, int32_t& field, int64_t min, int64_t max) {
        // Read in 64 bits, so that the range test sees the value before it is narrowed. For a
        // range of 0 to 100, 4294967297 is refused; cut to 32 bits first, it would have passed as
        // 1. A refused value leaves the field as it was.
        int64_t v = RC::GetInt64(key);
        if (v < min || v > max) {
            Log::Error("Remote configuration value of '" + std::string(key) + "' (" + std::to_string(v) +
                       ") is out of range " + std::to_string(min) + ".." + std::to_string(max) + "; keeping " +
                       std::to_string(field));
            return;
        }
        field = static_cast<int32_t>(v);
    };
    GameConfig::ShowAdsDrag = RC::GetBool("ShowAdsDrag");
    GameConfig::IsRequireInternet = RC::GetBool("IsRequireInternet");
    GameConfig::IsRetryLoadAds = RC::GetBool("IsRetryLoadAds");
    readInt("AdDurationNativeCollapse", GameConfig::AdDurationNativeCollapse, 0, 3600);
    GameConfig::UseBannerNative = RC::GetBool("UseBannerNative");
    GameConfig::InReview = RC::GetBool("InReview");
    readInt("MaxRetryLoadAd", GameConfig::MaxRetryLoadAd, 0, 100);
    readInt("CountDownTime", GameConfig::CountDownTime, 0, 60);
}

// Until the first copy the result is empty, so a caller cannot tell a value that has not arrived
// from one that is empty.
std::string FirebaseManager::GetRemoteConfigString(const std::string& key) const {
    if (!isRemoteConfigFetched) return {};
    return engine::RemoteConfigService::GetString(key);
}

int32_t FirebaseManager::GetRemoteConfigInt(const std::string& key) const {
    if (!isRemoteConfigFetched) return 0;
    // The same test before narrowing as in CopyRemoteConfig(), but there is no earlier value to
    // keep here, so an out-of-range one becomes 0.
    const int64_t v = engine::RemoteConfigService::GetInt64(key);
    if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max()) {
        Log::Error("Remote configuration value of '" + key + "' (" + std::to_string(v) + ") is out of range; using 0");
        return 0;
    }
    return static_cast<int32_t>(v);
}

// Called from the ready step only, so nothing listens for messages when the dependencies are not
// available. The handlers can capture a bare `this` because their subscriptions are members,
// released in OnDestroy().
void FirebaseManager::InitializeFirebaseMessaging() {
    tokenSubscription =
        engine::PushMessaging::TokenReceived().Subscribe([this](const std::string& token) { OnTokenReceived(token); });
    messageSubscription = engine::PushMessaging::MessageReceived().Subscribe(
        [this](const engine::PushMessage& message) { OnMessageReceived(message); });
    engine::PushMessaging::SubscribeToTopic(PushTopic, [](bool ok) {
        if (ok)
            Log::Info("📢 Subscribed to push topic: all");
        else
            Log::Warning("📢 Subscribing to push topic 'all' failed");
    });
}

void FirebaseManager::OnTokenReceived(const std::string& token) {
    // The token identifies the device: it is never logged, shown or stored.
    Log::Info("🔑 Push token received.");
}

void FirebaseManager::OnMessageReceived(const engine::PushMessage& message) {
    std::string data;
    for (const auto& [k, v] : message.data) {
        // The separator goes in front of each entry but the first, so the line has no trailing
        // comma and a message without data prints as {}.
        if (!data.empty()) data += ", ";
        // The separators of the line itself are escaped too, so that no
        // sender can make one entry read as several.
        data += engine::TextUtil::Escaped(k, ",=}") + "=" + engine::TextUtil::Escaped(v, ",=}");
    }
    Log::Info("📩 Push message received: {" + data + "}");
    // A message may carry data alone, without this part. Title and body come from the sender, so
    // they are escaped before they reach the log, like the data above.
    if (message.notification) {
        Log::Info("🔔 Notification Title: " + Escaped(message.notification->title));
        Log::Info("📜 Notification Body: " + Escaped(message.notification->body));
    }
}
