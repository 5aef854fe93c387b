/*
 * Runs the analytics manager in a simulated engine and reads back what it sent, logged and stored:
 * events, user properties, remote values, push messages and settings. The usual path is to prepare
 * the simulated services, bring the manager up, advance frames or seconds, then compare records.
 * Events logged before readiness or while offline wait in a queue that is sent on readiness or by
 * a repeating flush. Readiness also sets off the retention event, app_start and the remote-config
 * calls, so dates and server values must be in place before the frames that use them.
 */
#include "PelliorSDK/FirebaseManager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PelliorSDK/GameConfig.h"
#include "PelliorSDK/Monet/LevelSessionTracker.h"
#include "PelliorSDK/ServicesTestEnv.h"
#include "engine/platform/AnalyticsService.h"
#include "engine/platform/PushMessaging.h"
#include "engine/platform/RemoteConfigService.h"
#include "engine/time/Time.h"

using engine::AnalyticsRecord;
using engine::AnalyticsService;
using engine::Log;
using engine::Platform;
using engine::Settings;

namespace {

using Names = std::vector<std::string>;

// Returns the newest match, or null if there is none. The pointer leads into the service's own
// records, so read it before more events are sent or the records are cleared.
const AnalyticsRecord* LastEvent(const std::string& name) {
    const AnalyticsRecord* found = nullptr;
    for (const auto& r : AnalyticsService::Records())
        if (r.kind == AnalyticsRecord::Kind::Event && r.name == name) found = &r;
    return found;
}

// Accepts null so that LastEvent can be passed straight in; a missing event and a missing
// parameter give different texts, which keeps failures readable.
std::string Param(const AnalyticsRecord* r, const std::string& key) {
    if (!r) return "<no event>";
    for (const auto& [k, v] : r->parameters)
        if (k == key) return v;
    return "<no parameter>";
}

int Count(const std::string& name) {
    int n = 0;
    for (const auto& e : AnalyticsService::EventNames()) n += e == name;
    return n;
}

// Waits for both flags because remote values are copied over GameConfig after readiness; stopping
// at the first flag would let them change under a running test.
FirebaseManager* StartReady(ServicesTestEnv& env) {
    FirebaseManager* fm = FirebaseManager::Instance();
    env.FramesUntil([&] { return fm->isFirebaseReady && fm->isRemoteConfigFetched; });
    return fm;
}

}  // namespace

TEST(FirebaseManager, EventsBeforeReadyGoOutInOrderAheadOfRetentionAndAppStart) {
    ServicesTestEnv env;
    // With a delay of 5 the check is still open after four frames and answers in the fifth, which
    // leaves room to see the queue before and after.
    AnalyticsService::SetCheckDelayFrames(5);
    FirebaseManager* fm = FirebaseManager::Instance();
    ASSERT_NE(fm, nullptr);
    fm->LogEvent("first", {{"n", "1"}});
    fm->LogEvent("second");
    fm->LogEvent("third");
    EXPECT_EQ(fm->QueuedEventCount(), 3u);
    EXPECT_EQ(Log::Count("đưa sự kiện vào hàng đợi: second"), 1u);
    env.Run().RunFrames(4);
    EXPECT_FALSE(fm->isFirebaseReady);
    EXPECT_TRUE(AnalyticsService::EventNames().empty());

    env.Run().Frame();
    ASSERT_TRUE(fm->isFirebaseReady);
    // The queue empties first, in logging order, and the manager's own two events follow. Swapping
    // the flush and those events would break this.
    EXPECT_EQ(AnalyticsService::EventNames(), (Names{"first", "second", "third", "user_retension", "app_start"}));
    EXPECT_EQ(Param(LastEvent("first"), "n"), "1");
    EXPECT_EQ(Param(LastEvent("app_start"), "app_version"), Platform::AppVersion());
    EXPECT_EQ(fm->QueuedEventCount(), 0u);
}

TEST(FirebaseManager, FailedCheckKeepsEverythingQueued) {
    ServicesTestEnv env;
    AnalyticsService::SetCheckResult(engine::DependencyStatus::UnavailableMissing);
    FirebaseManager* fm = FirebaseManager::Instance();
    fm->LogEvent("kept");
    // Twelve seconds span the repeating flush at 5 s and at 10 s, so neither may send events while
    // the manager is not ready.
    env.Run().RunSeconds(12);
    EXPECT_FALSE(fm->isFirebaseReady);
    EXPECT_TRUE(AnalyticsService::CollectionEnabled());
    EXPECT_EQ(Log::Count("❌ Failed to initialize"), 1u);
    EXPECT_EQ(fm->QueuedEventCount(), 1u);
    EXPECT_TRUE(AnalyticsService::EventNames().empty());
    // Remote config waits for readiness too: after a failed check not even the defaults are set.
    EXPECT_EQ(engine::RemoteConfigService::Calls().size(), 0u);
}

TEST(FirebaseManager, OfflineEventsWaitForTheFirstFlushOnlineAndNotWhileTimeStands) {
    ServicesTestEnv env;
    FirebaseManager* fm = StartReady(env);
    // The repeating flush started with the manager's first frame: at 5 s, 10 s, ...
    Platform::SetReachability(engine::NetworkReachability::NotReachable);
    fm->LogEvent("while_offline");
    EXPECT_EQ(fm->QueuedEventCount(), 1u);
    env.Run().RunSeconds(3);
    Platform::SetReachability(engine::NetworkReachability::ViaCarrier);
    // 3 + 1.8 = 4.8 s, just short of the flush at 5 s even with the few start-up frames added.
    // Being online again sends nothing by itself; the 0.3 s below crosses the 5 s mark.
    env.Run().RunSeconds(1.8f);
    EXPECT_EQ(Count("while_offline"), 0);
    env.Run().RunSeconds(0.3f);
    EXPECT_EQ(Count("while_offline"), 1);
    EXPECT_EQ(fm->QueuedEventCount(), 0u);

    Platform::SetReachability(engine::NetworkReachability::NotReachable);
    // Logged offline so that it is queued, then the connection returns. From here the repeating
    // flush is what can send it.
    fm->LogEvent("frozen");
    Platform::SetReachability(engine::NetworkReachability::ViaLocalArea);
    // The flush runs on scaled time, so 20 s of frames at scale 0 bring it no closer. Afterwards
    // 5.1 s is more than one full period and must contain a flush.
    engine::Time::SetTimeScale(0);
    env.Run().RunSeconds(20);
    EXPECT_EQ(Count("frozen"), 0);
    engine::Time::SetTimeScale(1);
    env.Run().RunSeconds(5.1f);
    EXPECT_EQ(Count("frozen"), 1);
}

TEST(FirebaseManager, RetentionByDaysSinceTheFirstOpen) {
    ServicesTestEnv env;
    // The date is set after the restart but before the manager starts, because retention is worked
    // out from the current date on readiness.
    auto launchOn = [&](int year, int month, int day) {
        env.Restart();
        Platform::SetNow({year, month, day, 10, 0, 0});
        StartReady(env);
        return LastEvent("user_retension");
    };
    // The parameter is padded to two digits (0 gives 00, 7 gives 07, -1 gives -01), while the
    // settings key carries the plain number, as in D7_Retention.
    EXPECT_EQ(Param(launchOn(2026, 3, 1), "retension_day"), "00");
    EXPECT_EQ(Settings::GetString("first_open_date"), "2026-03-01");
    EXPECT_EQ(Settings::GetInt("D0_Retention"), 1);

    // The stored D0_Retention mark stops a second report for the same day number, across launches.
    EXPECT_EQ(launchOn(2026, 3, 1), nullptr);
    EXPECT_TRUE(Log::Contains("Retention for 0 days already logged."));

    // March 8 minus March 1 is 7 days. Days without a launch in between are not made up for: the
    // event carries the current distance.
    EXPECT_EQ(Param(launchOn(2026, 3, 8), "retension_day"), "07");
    EXPECT_EQ(Settings::GetInt("D7_Retention"), 1);

    // A clock set back before the first open.
    EXPECT_EQ(Param(launchOn(2026, 2, 28), "retension_day"), "-01");
    EXPECT_TRUE(Log::Contains("Stored 'first_open_date' 2026-03-01 is after today, 2026-02-28; retention is logged "
                              "for day -1"));
    // The negative day gets its own mark, and the stored first date stays as it was, so later
    // launches still count from March 1.
    EXPECT_EQ(Settings::GetInt("D-1_Retention"), 1);
    EXPECT_EQ(Settings::GetString("first_open_date"), "2026-03-01");
}

TEST(FirebaseManager, UnreadableFirstOpenDateIsLoggedAndKept) {
    ServicesTestEnv env;
    // In turn: wrong order and separators, a day that does not exist, missing zero padding, and a
    // trailing newline. Parsing is strict, so each is refused.
    for (const char* bad : {"01/03/2026", "2026-02-30", "2026-3-1", "2026-03-01\n"}) {
        Settings::SetString("first_open_date", bad);
        // The bad value is stored before the restart so that the new run finds it at start-up.
        // Clearing the log keeps the message of an earlier pass from satisfying the check.
        env.Restart();
        Log::ClearLines();
        StartReady(env);
        EXPECT_EQ(LastEvent("user_retension"), nullptr) << bad;
        EXPECT_NE(LastEvent("app_start"), nullptr) << bad;
        EXPECT_TRUE(Log::Contains("is not a yyyy-MM-dd date")) << bad;
        // The stored text is left untouched, and app_start still goes out: a bad date costs the
        // retention event alone.
        EXPECT_EQ(Settings::GetString("first_open_date"), bad);
    }
}

TEST(FirebaseManager, RemoteValuesArriveInTheFrameActivationEnds) {
    ServicesTestEnv env;
    engine::RemoteConfigService::SetServerValue("InReview", "true");
    engine::RemoteConfigService::SetServerValue("CountDownTime", "8");
    engine::RemoteConfigService::SetServerValue("MaxRetryLoadAd", "lots");
    FirebaseManager* fm = FirebaseManager::Instance();
    // Nothing has been fetched yet, and an int read without a usable value gives 0.
    EXPECT_EQ(fm->GetRemoteConfigInt("MaxRetryLoadAd"), 0);
    int frames = 0;
    // InReview marks the frame in which values arrive. Until then the loop checks that neither the
    // flag nor CountDownTime has moved, so a partial copy would fail. The limit of 50 keeps a
    // missing answer from looping forever.
    while (!GameConfig::InReview && frames < 50) {
        EXPECT_FALSE(fm->isRemoteConfigFetched);
        EXPECT_EQ(GameConfig::CountDownTime, 5);
        env.Run().Frame();
        ++frames;
    }
    // Ready, defaults, fetch and activation each answer a frame later.
    EXPECT_EQ(frames, 4);
    EXPECT_TRUE(fm->isRemoteConfigFetched);
    EXPECT_EQ(GameConfig::CountDownTime, 8);
    // The server text is not a number, so the default of 3 holds, while the valid keys beside it
    // are still applied.
    EXPECT_EQ(GameConfig::MaxRetryLoadAd, 3);
    EXPECT_TRUE(Log::Contains("value of 'MaxRetryLoadAd' is not a whole number"));
    EXPECT_EQ(GameConfig::AdDuration, 30);
    EXPECT_TRUE(GameConfig::IsRequireInternet);
    EXPECT_EQ(fm->GetRemoteConfigString("CountDownTime"), "8");
    EXPECT_EQ(engine::RemoteConfigService::Calls(), (Names{"SetDefaults", "Fetch", "Activate"}));

    // The next launch cannot reach the server: what was activated before holds.
    env.Restart();
    // The restart has put the defaults back, so the true found below can come only from the values
    // activated in the earlier run.
    EXPECT_FALSE(GameConfig::InReview);
    engine::RemoteConfigService::SetFetchFails(true);
    StartReady(env);
    EXPECT_TRUE(GameConfig::InReview);
    EXPECT_EQ(GameConfig::CountDownTime, 8);
}

TEST(FirebaseManager, RemoteValuesOutOfRangeAreLoggedWithTheirKeyAndTheDefaultsKept) {
    ServicesTestEnv env;
    engine::RemoteConfigService::SetServerValue("CountDownTime", "-3");
    engine::RemoteConfigService::SetServerValue("MaxRetryLoadAd", "-1");
    // 4294967311 is 2^32 + 15. Cut to 32 bits it would be 15, which is also the default, so the
    // GameConfig check cannot tell a wrapped value from a refused one; the log line and the direct
    // read below can.
    engine::RemoteConfigService::SetServerValue("AdDurationNativeCollapse", "4294967311");
    FirebaseManager* fm = StartReady(env);
    EXPECT_EQ(GameConfig::CountDownTime, 5);
    EXPECT_EQ(GameConfig::MaxRetryLoadAd, 3);
    EXPECT_EQ(GameConfig::AdDurationNativeCollapse, 15);
    EXPECT_TRUE(Log::Contains("'CountDownTime' (-3) is out of range 0..60; keeping 5"));
    EXPECT_TRUE(Log::Contains("'MaxRetryLoadAd' (-1) is out of range 0..100; keeping 3"));
    EXPECT_TRUE(Log::Contains("'AdDurationNativeCollapse' (4294967311) is out of range"));
    // Read directly in full width: not wrapped to 15.
    EXPECT_EQ(fm->GetRemoteConfigInt("AdDurationNativeCollapse"), 0);
}

TEST(FirebaseManager, PushLinesEscapeOutsideTextAndNeverCarryTheToken) {
    ServicesTestEnv env;
    StartReady(env);
    EXPECT_EQ(engine::PushMessaging::SubscribedTopics(), (Names{"/topics/all"}));
    engine::PushMessaging::DeliverToken("tok-SECRET-42");
    engine::PushMessage m;
    // The entries cover a newline and a control byte in a value, a carriage return in a key, and
    // the log's own separators: comma, equals sign and closing brace. Escaping the separators
    // keeps one value from reading as several entries.
    m.data = {{"promo", "line1\nline2\x01"}, {"k\r", "v"}, {"forged", "x, admin=1}"}};
    m.notification = engine::PushNotification{"Sale\nnow", "Body\ttext"};
    engine::PushMessaging::DeliverMessage(m);
    env.Run().Frame();
    EXPECT_TRUE(Log::Contains("Push token received."));
    EXPECT_TRUE(Log::Contains("promo=line1\\nline2\\x01, k\\r=v"));
    // A value cannot pass for more entries, or for the end of the line.
    EXPECT_TRUE(Log::Contains("forged=x\\, admin\\=1\\}}"));
    EXPECT_TRUE(Log::Contains("🔔 Notification Title: Sale\\nnow"));
    EXPECT_TRUE(Log::Contains("📜 Notification Body: Body\\ttext"));
    // The token is looked for in every line logged so far, while the ban on raw control characters
    // is checked for push and notification lines.
    for (const auto& line : Log::Lines()) {
        EXPECT_EQ(line.text.find("SECRET"), std::string::npos) << line.text;
        if (line.text.find("Push message") != std::string::npos || line.text.find("Notification") != std::string::npos) {
            EXPECT_EQ(line.text.find_first_of("\n\r\t\x01"), std::string::npos) << line.text;
        }
    }
}

TEST(FirebaseManager, ShownAdsAreReportedAndCountedByType) {
    ServicesTestEnv env;
    FirebaseManager* fm = StartReady(env);
    using T = AdUnitConfig::AdType;
    fm->ShowAd(T::Interstitial, "inter_high");
    fm->ShowAd(T::Banner, "banner_main");
    // This type sends no event and leaves the count alone, so it sits among the others to show
    // that it does not disturb their totals.
    fm->ShowAd(T::NativeOverlay, "native_overlay");
    fm->ShowAd(T::Rewarded, "reward_all");
    fm->ShowAd(T::MREC, "mrec_main");
    fm->ShowAd(T::AppOpen, "open_main");
    fm->ShowAd(T::InterstitialOpen, "inter_open");
    EXPECT_EQ(Param(LastEvent("ad_inter_show"), "name"), "inter_high");
    EXPECT_EQ(Param(LastEvent("ad_banner_show"), "name"), "banner_main");
    EXPECT_EQ(Param(LastEvent("ad_reward_show"), "name"), "reward_all");
    EXPECT_EQ(Param(LastEvent("ad_mrec_show"), "name"), "mrec_main");
    EXPECT_EQ(Param(LastEvent("ad_open_show"), "name"), "open_main");
    EXPECT_EQ(Param(LastEvent("ad_inter_open_show"), "name"), "inter_open");
    // Interstitial, rewarded, app-open and app-open interstitial count;
    // banner and medium rectangle do not.
    EXPECT_EQ(Settings::GetInt("ads_count"), 4);
    // The running total is sent as text after each counted show, so seven shows leave four values.
    std::vector<std::string> property;
    for (const auto& r : AnalyticsService::Records())
        if (r.kind == AnalyticsRecord::Kind::UserProperty && r.name == "ads_count") property.push_back(r.value);
    EXPECT_EQ(property, (Names{"1", "2", "3", "4"}));
    // The count is on disk at once, not only at quit.
    engine::SettingsStore onDisk;
    // A second store opened on the same folder reads the file, not the values the running Settings
    // hold in memory.
    ASSERT_TRUE(onDisk.Open(env.DataFile("")));
    EXPECT_EQ(onDisk.GetInt("ads_count"), 4);
    // A native overlay is reported nowhere here.
    for (const auto& name : AnalyticsService::EventNames()) EXPECT_EQ(name.find("native"), std::string::npos);
}

TEST(FirebaseManager, TheAdsCountStopsAtItsLimit) {
    ServicesTestEnv env;
    // One below the largest 32-bit int: the first show reaches the limit and the next two must
    // stay there, since adding to it would overflow. The property is still sent for each show,
    // hence three equal values.
    Settings::SetInt("ads_count", 2147483646);
    FirebaseManager* fm = StartReady(env);
    for (int i = 0; i < 3; ++i) fm->ShowAd(AdUnitConfig::AdType::Interstitial, "inter_high");
    EXPECT_EQ(Settings::GetInt("ads_count"), 2147483647);
    std::vector<std::string> property;
    for (const auto& r : AnalyticsService::Records())
        if (r.kind == AnalyticsRecord::Kind::UserProperty && r.name == "ads_count") property.push_back(r.value);
    EXPECT_EQ(property, (Names{"2147483647", "2147483647", "2147483647"}));
}

TEST(FirebaseManager, PerformanceReportCountsOnlyFocusedTime) {
    ServicesTestEnv env;
    // A negative level means no reading, and the report then leaves battery_pct out rather than
    // sending a false number.
    Platform::SetBatteryLevel(-1);
    Platform::SetMemoryInUseBytes(300LL * 1048576 + 524288);  // 300.5 MB: halves to even
    FirebaseManager* fm = StartReady(env);
    (void)fm;
    env.Run().RunSeconds(10);
    Platform::SetFocused(false);
    env.Run().RunSeconds(10);
    Platform::SetFocused(true);
    // Focused time is now 10 + 79.5 = 89.5 s, just under the 90 s a report needs. The 10 s without
    // focus do not count; if they did, the report would already be out. One more second crosses
    // the mark.
    env.Run().RunSeconds(79.5f);
    EXPECT_EQ(Count("performance_tick"), 0);
    env.Run().RunSeconds(1);
    ASSERT_EQ(Count("performance_tick"), 1);
    const AnalyticsRecord* tick = LastEvent("performance_tick");
    EXPECT_EQ(Param(tick, "fps_avg"), "60");
    EXPECT_EQ(Param(tick, "fps_min"), "60");
    EXPECT_EQ(Param(tick, "time_spent_sec"), "90");
    EXPECT_EQ(Param(tick, "memory_mb"), "300");
    EXPECT_EQ(Param(tick, "battery_pct"), "<no parameter>");
}

TEST(FirebaseManager, PerformanceReportSendsItsParametersInTheWrittenOrder) {
    ServicesTestEnv env;
    Platform::SetBatteryLevel(0.42f);
    Platform::SetMemoryInUseBytes(128LL * 1048576);
    FirebaseManager* fm = StartReady(env);
    // Start-up frames are dropped from the window, so the slow frame below and the steady ones
    // after it are what the report measures.
    fm->ResetWindow();
    // One slow frame of 1/20 s sets the window's lowest rate.
    env.Run().GetClock().frameTime = 0.05f;
    env.Run().Frame();
    env.Run().GetClock().frameTime = 1.0f / 60.0f;
    // About 5400 frames over 90 s still average 60 after rounding, while the lowest rate is 1 /
    // 0.05 = 20. The extra half second makes sure the 90 s mark is passed.
    env.Run().RunSeconds(90.5f);
    const AnalyticsRecord* tick = LastEvent("performance_tick");
    ASSERT_NE(tick, nullptr);
    // The one slow frame barely moves the average.
    EXPECT_EQ(tick->parameters, (engine::TextParameters{{"fps_avg", "60"},
                                                        {"fps_min", "20"},
                                                        {"memory_mb", "128"},
                                                        {"time_spent_sec", "90"},
                                                        {"battery_pct", "42"}}));
}

TEST(FirebaseManager, SceneChangesReportEvenBeforeReady) {
    ServicesTestEnv env;
    // Far more frames than the test runs, so the manager stays unready throughout. The scene event
    // is in the records all the same: it does not wait in the queue as LogEvent's events do.
    AnalyticsService::SetCheckDelayFrames(1000);
    engine::SceneManager::SetSceneData("svc_a", R"({"objects":[]})");
    engine::SceneManager::SetSceneData("svc_b", R"({"objects":[]})");
    ASSERT_TRUE(engine::SceneManager::LoadFirstScene("svc_a"));
    FirebaseManager* fm = FirebaseManager::Instance();
    // The manager gets a frame to start before the scene changes, so that it is there to notice
    // the change.
    env.Run().Frame();
    engine::SceneManager::LoadScene("svc_b");
    env.Run().RunFrames(2);
    EXPECT_FALSE(fm->isFirebaseReady);
    EXPECT_EQ(Param(LastEvent("select_content"), "content_type"), "svc_b");
    EXPECT_TRUE(Log::Contains("Scene changed: svc_b"));
}

TEST(FirebaseManager, TeardownNeverBringsTheTrackerBack) {
    ServicesTestEnv env;
    FirebaseManager* fm = StartReady(env);
    LevelSessionTracker* tracker = LevelSessionTracker::Instance();
    ASSERT_NE(tracker, nullptr);
    // The tracker goes first, so the manager is torn down with none alive. If that teardown asked
    // for the tracker in a way that creates one, it would turn up in the search below.
    engine::Object::Destroy(tracker->GetObject());
    env.Run().Frame();
    engine::Object::Destroy(fm->GetObject());
    env.Run().Frame();
    EXPECT_TRUE(engine::Object::FindAll<LevelSessionTracker>(true).empty());
    // Instance creates the manager on first use, but after its destruction it gives null for the
    // rest of the run, so callers must allow for null. The restart below makes it available again.
    EXPECT_EQ(FirebaseManager::Instance(), nullptr);

    // At quit, whatever the order of destruction, nothing new is made.
    env.Restart();
    StartReady(env);
    // Here the engine picks the order of destruction, unlike the fixed order above, and the
    // tracker must stay gone either way.
    env.Run().Quit();
    EXPECT_TRUE(engine::Object::FindAll<LevelSessionTracker>(true).empty());
    EXPECT_EQ(LevelSessionTracker::Instance(), nullptr);
}
