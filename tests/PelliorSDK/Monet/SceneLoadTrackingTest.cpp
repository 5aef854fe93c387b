/*
 * Checks two things that follow scene changes: the scene_load report sent for a load, and the
 * level session that measures play and ad time. TrackedRun registers three bare scenes, loads the
 * first and steps frames until analytics is ready. The first test loads scenes in several ways and
 * reads the latest report back as one string. The second drives the session tracker by hand, in
 * the order load, start, ads, end, and compares its totals with the level_ended record.
 */
#include <gtest/gtest.h>

#include <string>

#include "PelliorSDK/FirebaseManager.h"
#include "PelliorSDK/Monet/LevelSessionTracker.h"
#include "PelliorSDK/Monet/SceneLoadWatchdog.h"
#include "PelliorSDK/ServicesTestEnv.h"
#include "engine/platform/AnalyticsService.h"
#include "engine/time/Time.h"

using engine::AnalyticsRecord;
using engine::SceneManager;
using Kind = LevelSessionTracker::AdType;

namespace {

struct TrackedRun {
    ServicesTestEnv env;
    FirebaseManager* analytics = nullptr;

    TrackedRun() {
        SceneManager::SetBuildList({"trk_first", "trk_hub", "trk_extra"});
        for (const char* name : {"trk_first", "trk_hub", "trk_extra"})
            SceneManager::SetSceneData(name, R"({"objects":[{"name":"Main Camera"}]})");
        EXPECT_TRUE(SceneManager::LoadFirstScene());
        analytics = FirebaseManager::Instance();
        // Waits for analytics before a test loads anything, so that reports are compared only once
        // the service is ready.
        env.FramesUntil([&] { return analytics->isFirebaseReady; });
    }

    // The latest "scene_load" report, as "id|load|delay|mode".
    static std::string LastSceneLoad() {
        std::string out = "<none>";
        for (const AnalyticsRecord& r : engine::AnalyticsService::Records()) {
            if (r.name != "scene_load") continue;
            // Starts over for each matching record, so the last one wins. Parameters are joined in
            // stored order, which makes their order part of the comparison.
            out.clear();
            for (const auto& [k, v] : r.parameters) out += (out.empty() ? "" : "|") + k + "=" + v;
        }
        return out;
    }
};

}  // namespace

TEST(SceneLoadTracking, ReportsEveryLoadWithItsIdTimesAndMode) {
    TrackedRun run;
    // The registered scenes hold only a camera, so the watchdog and its object must have been
    // created by code, not by scene data.
    ASSERT_NE(engine::Object::FindFirst<Quarnet::SceneLoadWatchdog>(), nullptr);
    EXPECT_EQ(engine::Object::FindFirst<Quarnet::SceneLoadWatchdog>()->GetObject()->Name(), "[SceneLoadWatchdog]");

    SceneManager::LoadScene("trk_hub");
    run.env.Run().RunFrames(2);
    EXPECT_EQ(TrackedRun::LastSceneLoad(),
              "scene_id=trk_hub|load_seconds=00:00:00|activation_delay=00:00:00|mode=Single");
    EXPECT_EQ(LevelSessionTracker::Instance()->LevelId(), "trk_hub");
    EXPECT_TRUE(LevelSessionTracker::Instance()->Started());

    // 2.5 s in all, the last second of it ready and held.
    SceneManager::SetSimulatedLoadTime(1.5f);
    // A scene loaded by index is reported as "#1", not by its name. Loading takes 1.5 s and
    // activation is held for 1 s more; the total of 2.5 s is cut to whole seconds, giving 00:00:02
    // and a delay of 00:00:01.
    auto op = SceneManager::LoadSceneAsync(1);
    op->SetAllowActivation(false);
    run.env.Run().RunSeconds(2.5f);
    // The session started by the trk_hub load is no longer running while the next single load is
    // pending.
    EXPECT_FALSE(LevelSessionTracker::Instance()->Started());
    op->SetAllowActivation(true);
    run.env.Run().RunFrames(2);
    EXPECT_EQ(TrackedRun::LastSceneLoad(),
              "scene_id=#1|load_seconds=00:00:02|activation_delay=00:00:01|mode=Single");
    EXPECT_TRUE(engine::Log::Contains("[SceneLoad] '#1' loaded in 25"));

    SceneManager::SetSimulatedLoadTime(0.1f);
    SceneManager::LoadSceneAsync("trk_extra", engine::LoadMode::Additive);
    run.env.Run().RunSeconds(0.5f);
    EXPECT_EQ(TrackedRun::LastSceneLoad(),
              "scene_id=trk_extra|load_seconds=00:00:00|activation_delay=00:00:00|mode=Additive");
    // An additive load is reported but leaves no session started, unlike the first single load
    // above.
    EXPECT_FALSE(LevelSessionTracker::Instance()->Started());

    // A scene that does not exist is not reported, and its routine ends.
    SceneManager::LoadScene("trk_missing");
    run.env.Run().RunFrames(3);
    EXPECT_EQ(TrackedRun::LastSceneLoad().find("trk_missing"), std::string::npos);
    EXPECT_TRUE(engine::Log::Contains("[SceneLoad] 'trk_missing' could not be loaded"));
}

TEST(SceneLoadTracking, LevelSessionCountsAdsOpenDuringPlay) {
    TrackedRun run;
    LevelSessionTracker* tracker = LevelSessionTracker::Instance();
    tracker->LoadLevel("trk_hub");
    tracker->OnAdOpened(Kind::AppOpen);  // before the start: not noted
    tracker->StartLevel();
    // The matching open came before StartLevel and was dropped, so this close has nothing to end
    // and the count stays 0.
    tracker->OnAdClosed(Kind::AppOpen);
    EXPECT_EQ(tracker->Stats(Kind::AppOpen).count, 0);

    run.env.Run().RunSeconds(10);
    tracker->OnAdOpened(Kind::Interstitial);
    run.env.Run().RunSeconds(30);
    tracker->OnAdClosed(Kind::Interstitial);
    EXPECT_EQ(tracker->Stats(Kind::Interstitial).count, 1);
    EXPECT_NEAR(tracker->Stats(Kind::Interstitial).seconds, 30, 0.02);

    // A second ad opening closes the first at that moment.
    tracker->OnAdOpened(Kind::Rewarded);
    run.env.Run().RunSeconds(2);
    tracker->OnAdOpened(Kind::NativeOverlay);
    EXPECT_EQ(tracker->Stats(Kind::Rewarded).count, 1);
    EXPECT_NEAR(tracker->Stats(Kind::Rewarded).seconds, 2, 0.02);
    // The overlay is left open on purpose: EndLevel has to close it and count its one second.
    run.env.Run().RunSeconds(1);

    LevelSessionResult r = tracker->EndLevel();
    EXPECT_EQ(r.levelId, "trk_hub");
    EXPECT_EQ(r.adTotalCount, 3);
    // One entry for each of five ad types, including those that were not shown; only three types
    // had an ad here.
    ASSERT_EQ(r.ads.size(), 5u);
    EXPECT_EQ(r.ads[4].type, "NativeOverlay");
    // Gross time is 10 + 30 + 2 + 1 = 43 s. The ads took 30 + 2 + 1 = 33 s of it, which leaves 10
    // s net.
    EXPECT_NEAR(r.playSecondsGross, 43, 0.05);
    EXPECT_NEAR(r.playSecondsNet, 10, 0.05);
    EXPECT_FALSE(tracker->Started());

    const AnalyticsRecord* ended = nullptr;
    for (const AnalyticsRecord& rec : engine::AnalyticsService::Records())
        if (rec.name == "level_ended") ended = &rec;
    ASSERT_NE(ended, nullptr);
    EXPECT_EQ(ended->parameters, (engine::TextParameters{{"ad_total_count", "3"},
                                                         {"play_seconds_gross", "00:00:43"},
                                                         {"play_seconds_net", "00:00:10"},
                                                         {"ad_seconds_total", "00:00:33"},
                                                         {"level_id", "trk_hub"}}));
}
