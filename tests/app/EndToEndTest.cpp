// Whole runs of the runner from the first scene, read back through the
// events file the simulated analytics service writes.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "tests/app/RunGame.h"
#include "engine/resource/Resources.h"
#include "engine/store/FileSystem.h"
#include "engine/store/TempFolder.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

constexpr double kFrame = 1.0 / 60.0;

}  // namespace

TEST(EndToEnd, FirstLaunchOnlineReportsStartUpThenTheLoadersCommitThenTheHub) {
    RunResult r = RunGame({"--seconds", "15"});
    ASSERT_EQ(r.status, 0);
    std::vector<json> events = r.Events();
    SCOPED_TRACE(Names(events));

    long retention = r.Find("user_retension");
    ASSERT_GE(retention, 0);
    EXPECT_EQ(events[retention]["params"], json({{"retension_day", "00"}}));
    // Whatever came first was held until the service was ready and flushed
    // with the retention report, on the same frame.
    for (long i = 0; i < retention; ++i) EXPECT_EQ(events[i]["frame"], events[retention]["frame"]) << i;
    ASSERT_LT(retention + 1, static_cast<long>(events.size()));
    EXPECT_EQ(events[retention + 1]["event"], "app_start");

    long open = r.Find("ad_show", "ad_type", "InterstitialOpen");
    long complete = r.Find("complete_loading_ads");
    long sceneLoad = r.Find("scene_load", "scene_id", "#1");
    long selected = r.Find("select_content", "content_type", "hub");
    ASSERT_GE(complete, 0);
    EXPECT_EQ(events[complete]["params"], json({{"is_show_open_ads", "1"}}));
    EXPECT_EQ(r.Find("complete_loading_ads", "is_show_open_ads", "0"), -1);
    // The app-open ad is shown before the loader lets the hub activate.
    EXPECT_GT(open, retention + 1);
    EXPECT_LT(open, complete);
    EXPECT_GT(sceneLoad, complete);
    EXPECT_GT(selected, complete);
    EXPECT_GE(events[complete]["t"].get<double>(), 1.5);
    EXPECT_LE(events[complete]["t"].get<double>(), 1.5 + 2 * kFrame);
    // Its interval holds off the interstitial of the change to the hub.
    EXPECT_EQ(r.Find("ad_show", "position", "ChangeScene"), -1);
}

TEST(EndToEnd, OfflineEventsWaitInOrderForTheFirstFlushOnceOnline) {
    // Offline, every ad request fails as a request without fill does online.
    RunResult online = RunGame({"--ads", "nofill", "--seconds", "2"});
    RunResult offline = RunGame({"--network", "offline", "--seconds", "30"}, "20 network online\n");
    ASSERT_EQ(online.status, 0);
    ASSERT_EQ(offline.status, 0);
    SCOPED_TRACE(Names(offline.Events()));

    // The scene-change report goes straight to the service; the rest waits.
    std::vector<json> delivered;
    for (const json& line : offline.lines) {
        if (line.value("event", "") == "select_content") continue;
        EXPECT_GE(line["t"].get<double>(), 20.0) << line.dump();
        delivered.push_back(line);
    }
    // Everything the online run had sent by the hub's load, in that order.
    std::vector<json> expected;
    for (const json& e : online.Events()) {
        if (e["event"] == "select_content") continue;
        expected.push_back(e);
        if (e["event"] == "scene_load") break;
    }
    ASSERT_GE(expected.size(), 4u);
    ASSERT_GE(delivered.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(delivered[i]["event"], expected[i]["event"]) << i;
        EXPECT_EQ(delivered[i]["params"], expected[i]["params"]) << i;
        // The first flush after the network is back, 5 s after the last.
        EXPECT_LE(delivered[i]["t"].get<double>(), 20.0 + 2 * kFrame) << i;
    }
}

TEST(EndToEnd, WithoutFillTheLoaderCommitsAtTheMinimumWaitWithoutTheOpenAd) {
    RunResult r = RunGame({"--ads", "nofill", "--seconds", "3"});
    ASSERT_EQ(r.status, 0);
    std::vector<json> events = r.Events();
    SCOPED_TRACE(Names(events));
    long complete = r.Find("complete_loading_ads");
    ASSERT_GE(complete, 0);
    EXPECT_EQ(events[complete]["params"], json({{"is_show_open_ads", "0"}}));
    EXPECT_GE(events[complete]["t"].get<double>(), 1.5);
    EXPECT_LE(events[complete]["t"].get<double>(), 1.5 + 2 * kFrame);
    EXPECT_GT(r.Find("scene_load", "scene_id", "#1"), complete);
    EXPECT_EQ(r.Find("ad_show"), -1);

    size_t exhausted = r.log.find("[LoadingScreen] All InterstitialOpen ids FAILED");
    ASSERT_NE(exhausted, std::string::npos);
    EXPECT_LT(exhausted, r.log.find("[LoadingScreen] Activating next scene."));
}

// The services start in the first scene only, so the game scene is reached
// through the loader: a content folder whose build list puts the arena
// behind it, everything else shared with the shipped content.
TEST(EndToEnd, BackButtonInAGameSceneShowsTheNativePauseInterstitialOnceTheIntervalHasPassed) {
    TempFolder content;
    for (const auto& entry : fs::directory_iterator(BEARWORLD_CONTENT_DIR))
        if (entry.path().filename() != "build.json")
            fs::create_directory_symlink(entry.path(), content.File(entry.path().filename().string()));
    std::ofstream(content.File("build.json")) << R"({"scenes": ["loading", "arena"]})";

    // The app-open ad shown at the commit starts the interval and its close
    // at 1.6 s restarts it: a back press at 10 s is refused, one at 32 s is
    // served. The first request of a run would pass at once, but the open
    // ad has already been that request.
    RunResult r = RunGame({"--content", content.Path(), "--frame-time", "0.05", "--seconds", "34"},
                      "1.6 ad close\n"
                      "10 key down Escape\n10.1 key up Escape\n"
                      "11 key down Escape\n11.1 key up Escape\n"
                      "32 key down Escape\n32.1 key up Escape\n"
                      "33 ad close\n");
    ASSERT_EQ(r.status, 0);
    std::vector<json> events = r.Events();
    SCOPED_TRACE(Names(events));
    ASSERT_GE(r.Find("scene_load", "scene_id", "#1"), 0);

    // The first scene's native coordinator has its interstitial ready by
    // then, and a ready native interstitial serves the request.
    long pauseShow = r.Find("ad_native_inter_show");
    ASSERT_GE(pauseShow, 0);
    EXPECT_NEAR(events[pauseShow]["t"].get<double>(), 32.0, 0.1);
    EXPECT_EQ(std::count_if(events.begin(), events.end(), [](const json& e) { return e["event"] == "ad_show"; }), 1)
        << "the open ad only";
    EXPECT_NE(r.log.find("QativeAd Interstitial None - closed"), std::string::npos) << "closed by 'ad close'";
    // Refused twice: the change to the arena and the back press at 10 s.
    size_t refusals = 0;
    for (size_t at = r.log.find("Interstitial cooldown not passed."); at != std::string::npos;
         at = r.log.find("Interstitial cooldown not passed.", at + 1))
        ++refusals;
    EXPECT_EQ(refusals, 2u);
}

TEST(EndToEnd, ALaunchSevenDaysLaterReportsRetentionDaySeven) {
    TempFolder data;
    auto retention = [](const RunResult& r) {
        std::vector<std::string> days;
        for (const json& e : r.Events())
            if (e["event"] == "user_retension") days.push_back(e["params"]["retension_day"]);
        return days;
    };
    RunResult first = RunGame({"--date", "2026-03-01", "--seconds", "2"}, "# nothing\n", data.Path());
    RunResult sameDay = RunGame({"--date", "2026-03-01", "--seconds", "2"}, "# nothing\n", data.Path());
    RunResult week = RunGame({"--date", "2026-03-08", "--seconds", "2"}, "# nothing\n", data.Path());
    ASSERT_EQ(first.status, 0);
    ASSERT_EQ(week.status, 0);
    EXPECT_EQ(retention(first), std::vector<std::string>{"00"});
    EXPECT_TRUE(retention(sameDay).empty());
    EXPECT_EQ(retention(week), std::vector<std::string>{"07"});
}

TEST(EndToEnd, TimeInTheBackgroundNeverCountsAsFocusedPlay) {
    // The performance report comes after 90 s of focused play: at 90 s in a
    // plain run, 30 s later with 30 s spent in the background.
    RunResult plain = RunGame({"--seconds", "125"});
    RunResult paused = RunGame({"--seconds", "125"}, "10 background\n40 foreground\n");
    ASSERT_EQ(plain.status, 0);
    ASSERT_EQ(paused.status, 0);
    long a = plain.Find("performance_tick"), b = paused.Find("performance_tick");
    ASSERT_GE(a, 0);
    ASSERT_GE(b, 0);
    json tickA = plain.Events()[a], tickB = paused.Events()[b];
    EXPECT_NEAR(tickA["t"].get<double>(), 90.0, 2 * kFrame);
    EXPECT_NEAR(tickB["t"].get<double>(), 120.0, 2 * kFrame);
    // The same frames: none ran in the background.
    EXPECT_EQ(tickB["frame"], tickA["frame"]);
    EXPECT_EQ(tickB["params"]["time_spent_sec"], "90");
    EXPECT_EQ(tickB["params"]["fps_min"], "60");
}
