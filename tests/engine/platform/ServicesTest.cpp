/*
 * Checks three static platform services against a live Engine: analytics records, remote settings
 * and push delivery. Tests call the services directly, then step frames, because callbacks are
 * queued and run only as the engine advances. Each test gives its engine a fresh temporary folder
 * as data directory, so files left by one test can't reach another. The remote settings test runs
 * two engines in turn over one folder to see what survives a restart.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Engine.h"
#include "engine/platform/AnalyticsService.h"
#include "engine/platform/PushMessaging.h"
#include "engine/platform/RemoteConfigService.h"
#include "engine/store/FileSystem.h"
#include "engine/store/TempFolder.h"

using namespace engine;

namespace {
// Changes the data directory alone and leaves the other settings at their defaults. Callers
// declare the folder before the engine, so it is destroyed after the engine that was given its
// path.
EngineConfig InFolder(const TempFolder& folder) {
    EngineConfig cfg;
    cfg.dataDir = folder.Path();
    return cfg;
}
}  // namespace

TEST(AnalyticsService, AnswersOnlyThroughTheQueueAfterTheSetFrames) {
    TempFolder folder;
    Engine e(InFolder(folder));
    AnalyticsService::SetCheckDelayFrames(3);
    AnalyticsService::SetCheckResult(DependencyStatus::UnavailableDisabled);
    int answers = 0;
    // Starts at a value other than the expected answer, so the last comparison can't pass unless
    // the callback wrote it.
    DependencyStatus got = DependencyStatus::Available;
    AnalyticsService::CheckDependencies([&](DependencyStatus s) {
        ++answers;
        got = s;
    });
    EXPECT_EQ(answers, 0);
    // With a delay of 3, two frames must stay silent and the third must answer.
    e.RunFrames(2);
    EXPECT_EQ(answers, 0);
    e.Frame();
    EXPECT_EQ(answers, 1);
    EXPECT_EQ(got, DependencyStatus::UnavailableDisabled);
    // Waiting over several frames still counts as one check.
    EXPECT_EQ(AnalyticsService::DependencyChecks(), 1);
}

TEST(AnalyticsService, SinkWritesOneJsonObjectPerLineInArrivalOrder) {
    TempFolder folder;
    Engine e(InFolder(folder));
    std::vector<std::string> lines;
    AnalyticsService::SetEventsSink([&](const std::string& line) { lines.push_back(line); });
    e.RunFrames(3);
    // The keys are given out of alphabetical order and one value holds a quote and a line break,
    // so the parsing below shows both that order is kept and that escaping works.
    AnalyticsService::LogEvent("app_start", {{"z_last", "1"}, {"a_first", "quote\" and \n"}});
    AnalyticsService::SetUserProperty("ads_count", "3");
    AnalyticsService::LogEvent("tutorial_complete");
    ASSERT_EQ(lines.size(), 3u);
    // A raw line break inside a value would split one record over two lines for whoever reads the
    // output by line.
    for (const auto& line : lines) EXPECT_EQ(line.find('\n'), std::string::npos);
    // ordered_json keeps keys as written; plain json sorts them, which would put a_first before
    // z_last and hide the order being tested.
    auto first = nlohmann::ordered_json::parse(lines[0]);
    EXPECT_EQ(first.begin().key(), "t");
    EXPECT_EQ(first["frame"], 3);
    EXPECT_EQ(first["event"], "app_start");
    EXPECT_EQ(first["params"].begin().key(), "z_last");
    EXPECT_EQ(first["params"]["a_first"], "quote\" and \n");
    auto second = nlohmann::json::parse(lines[1]);
    EXPECT_EQ(second["user_property"], "ads_count");
    EXPECT_EQ(second["value"], "3");
    EXPECT_TRUE(nlohmann::json::parse(lines[2])["params"].empty());
    // The user property sent between the two events is not listed among event names.
    EXPECT_EQ(AnalyticsService::EventNames(), (std::vector<std::string>{"app_start", "tutorial_complete"}));
}

// Past the bound the oldest half goes and later records are kept in the
// storage of dropped ones: each must read as it was sent, with nothing left
// over from the record whose storage it took.
TEST(AnalyticsService, RecordsKeptOverDroppedOnesReadAsSent) {
    TempFolder folder;
    Engine e(InFolder(folder));
    // Three parameters here against one or none in the later records, so anything left over in
    // reused storage would show as extra entries.
    const TextParameters many{{"object_name", "a door far along the road"}, {"level", "level_2"}, {"third", "x"}};
    for (int i = 0; i < 60000; ++i) AnalyticsService::LogEvent("object_hit_number_" + std::to_string(i), many);
    AnalyticsService::LogEvent("short", {{"k", "v"}});
    AnalyticsService::SetUserProperty("ads_count", "3");
    AnalyticsService::LogEvent("bare");
    const auto& records = AnalyticsService::Records();
    // 60000 numbered events lose the oldest 25000, leaving 35000, and the three records sent
    // afterwards make 35003. The first survivor is therefore number 25000, and index 34999 holds
    // number 59999.
    ASSERT_EQ(records.size(), 35003u);
    EXPECT_EQ(records.front().name, "object_hit_number_25000");
    EXPECT_EQ(records.front().parameters, many);
    EXPECT_EQ(records[34999].name, "object_hit_number_59999");
    const AnalyticsRecord& shortOne = records[35000];
    EXPECT_EQ(shortOne.name, "short");
    EXPECT_EQ(shortOne.parameters, (TextParameters{{"k", "v"}}));
    const AnalyticsRecord& property = records[35001];
    EXPECT_EQ(property.kind, AnalyticsRecord::Kind::UserProperty);
    EXPECT_EQ(property.name, "ads_count");
    EXPECT_EQ(property.value, "3");
    EXPECT_TRUE(property.parameters.empty());
    EXPECT_EQ(records.back().name, "bare");
    EXPECT_TRUE(records.back().parameters.empty());
    EXPECT_TRUE(records.back().value.empty());
    AnalyticsService::ClearRecords();
    EXPECT_TRUE(AnalyticsService::Records().empty());
    // Clearing may leave storage to reuse as well, so a record without parameters must still come
    // out empty.
    AnalyticsService::LogEvent("after_clear");
    ASSERT_EQ(AnalyticsService::Records().size(), 1u);
    EXPECT_TRUE(AnalyticsService::Records()[0].parameters.empty());
}

TEST(RemoteConfigService, ActivatedValuesOutliveTheRunAndFailedFetchesChangeNothing) {
    TempFolder folder;
    std::vector<std::string> steps;
    {
        Engine e(InFolder(folder));
        RemoteConfigService::SetServerValue("CountDownTime", "8");
        RemoteConfigService::SetDefaults({{"CountDownTime", "5"}, {"InReview", "false"}}, [&] { steps.push_back("defaults"); });
        RemoteConfigService::Fetch(0, [&](bool ok) { steps.push_back(ok ? "fetched" : "fetch failed"); });
        // Even the callback for the defaults waits for a frame.
        EXPECT_TRUE(steps.empty());
        e.Frame();
        // Fetched but not active yet.
        EXPECT_EQ(RemoteConfigService::GetInt64("CountDownTime"), 5);
        RemoteConfigService::Activate([&](bool a) { steps.push_back(a ? "activated" : "nothing"); });
        // Activation takes effect at once, without waiting for the frame that delivers its
        // callback.
        EXPECT_EQ(RemoteConfigService::GetInt64("CountDownTime"), 8);
        e.Frame();
        EXPECT_FALSE(RemoteConfigService::GetBool("InReview"));
        EXPECT_EQ(RemoteConfigService::GetString("Unknown"), "");
    }
    // Compared after the first engine is gone; the callbacks ran in the order of their calls.
    EXPECT_EQ(steps, (std::vector<std::string>{"defaults", "fetched", "activated"}));
    EXPECT_TRUE(Files::Exists(folder.File(RemoteConfigService::kFileName)));

    steps.clear();
    // This run sets neither defaults nor a server value, so the 8 read at its end has to come from
    // what the first run stored in the same folder.
    Engine e(InFolder(folder));
    RemoteConfigService::SetFetchFails(true);
    RemoteConfigService::Fetch(0, [&](bool ok) { steps.push_back(ok ? "fetched" : "fetch failed"); });
    // The failed fetch brought nothing new, so activation reports false and leaves the stored
    // values in force.
    RemoteConfigService::Activate([&](bool a) { steps.push_back(a ? "activated" : "nothing"); });
    e.Frame();
    EXPECT_EQ(steps, (std::vector<std::string>{"fetch failed", "nothing"}));
    EXPECT_EQ(RemoteConfigService::GetInt64("CountDownTime"), 8);
    // The first run's calls are not in the list: the record of calls starts afresh with the new
    // engine.
    EXPECT_EQ(RemoteConfigService::Calls(), (std::vector<std::string>{"Fetch", "Activate"}));
}

TEST(PushMessaging, TokensAndMessagesArriveAtTheNextFrame) {
    TempFolder folder;
    Engine e(InFolder(folder));
    std::vector<std::string> seen;
    Subscription a = PushMessaging::TokenReceived().Subscribe([&](const std::string& t) { seen.push_back("token " + t); });
    // The handler reads the first data pair with at(0), which throws on an empty list, so a
    // message sent here needs at least one pair.
    Subscription b = PushMessaging::MessageReceived().Subscribe(
        [&](const PushMessage& m) { seen.push_back("message " + m.data.at(0).second); });
    PushMessaging::DeliverToken("t1");
    PushMessaging::DeliverMessage({{{"k", "v"}}, std::nullopt});
    EXPECT_TRUE(seen.empty());
    e.Frame();
    EXPECT_EQ(seen, (std::vector<std::string>{"token t1", "message v"}));
}
