/*
 * Covers two services that prompt the player: the popup shown while the network is away, and
 * scheduled local notifications. Popup wires a NetworkPopupManager to a panel and a button; the
 * tests then change reachability and let game time pass, since the manager polls at intervals. The
 * notification test follows one path from channel registration through the data list to the
 * scheduled entries, which the LocalNotifications simulation records.
 */
#include <gtest/gtest.h>

#include "engine/platform/Platform.h"

#include "PelliorSDK/NetworkPopupManager.h"
#include "PelliorSDK/NotificationManager.h"
#include "engine/core/Object.h"
#include "engine/platform/LocalNotifications.h"
#include "engine/platform/SystemSettings.h"
#include "engine/ui/Controls.h"
#include "tests/PelliorSDK/AdTestEnv.h"

using engine::Log;
using engine::NetworkReachability;

namespace {
// The manager sits on an object of its own, outside the panel, so hiding the panel leaves the
// manager's object active. Panel and button are assigned before the first frame runs, and that
// frame leaves the panel hidden.
struct Popup {
    engine::Object* panel;
    engine::Button* button;
    NetworkPopupManager* manager;
    explicit Popup(AdTestEnv& env) {
        panel = engine::Object::Create("Popup");
        button = engine::Object::Create("Ok", panel)->AddComponent<engine::Button>();
        engine::Object* owner = engine::Object::Create("NetworkPopup");
        manager = owner->AddComponent<NetworkPopupManager>();
        manager->popupPanel = panel;
        manager->okButton = button;
        env.Run().Frame();
    }
};
}  // namespace

TEST(NetworkPopup, ShowsWhileOfflineAndScalesOutWhenBack) {
    AdTestEnv env("[]");
    Popup p(env);
    EXPECT_FALSE(p.panel->ActiveSelf());
    engine::Platform::SetReachability(NetworkReachability::NotReachable);
    env.RunSeconds(2);
    EXPECT_TRUE(p.panel->ActiveSelf()) << "within one check interval";
    // Time for the scale-in to finish; the scale must end at exactly 1.
    env.RunSeconds(0.5f);
    EXPECT_FLOAT_EQ(p.panel->GetTransform().LocalScale().x, 1.0f);

    p.button->Click();
    EXPECT_EQ(engine::SystemSettings::Opened().back(), engine::SystemSettings::kWifiSettings);
    EXPECT_TRUE(p.panel->ActiveSelf()) << "the popup stays until the network returns";

    engine::Platform::SetReachability(NetworkReachability::ViaLocalArea);
    // Stops at the first frame that logs the hide, because the shrink is short and the next checks
    // must catch it half done.
    for (int i = 0; i < 8 && !Log::Contains("HidePopup called"); ++i) env.Run().Frame();
    ASSERT_TRUE(Log::Contains("HidePopup called"));
    EXPECT_TRUE(p.panel->ActiveSelf()) << "still scaling out";
    EXPECT_LT(p.panel->GetTransform().LocalScale().x, 1.0f);
    env.RunSeconds(0.25f);
    EXPECT_FALSE(p.panel->ActiveSelf());
}

TEST(NetworkPopup, NeverChecksWhenInternetWasNotRequiredAtStart) {
    AdTestEnv env("[]");
    // The flag must be false before the manager's first frame and is set back to true after it.
    // Since no popup follows, the value is read at the start and not on later checks.
    GameConfig::IsRequireInternet = false;
    Popup p(env);
    GameConfig::IsRequireInternet = true;
    engine::Platform::SetReachability(NetworkReachability::NotReachable);
    // 6 s would hold three check intervals of 2 s.
    env.RunSeconds(6);
    EXPECT_FALSE(p.panel->ActiveSelf());
    EXPECT_FALSE(Log::Contains("CheckNetworkRoutine started"));
}

TEST(NetworkPopup, NoCheckRunsWhileGameTimeStandsStill) {
    AdTestEnv env("[]");
    Popup p(env);
    engine::Time::SetTimeScale(0);
    engine::Platform::SetReachability(NetworkReachability::NotReachable);
    // Five intervals' worth of frames pass without a check, as the wait between checks counts game
    // time. Once the scale is back at 1, a single interval is enough.
    env.RunSeconds(10);
    EXPECT_FALSE(p.panel->ActiveSelf());
    engine::Time::SetTimeScale(1);
    env.RunSeconds(2);
    EXPECT_TRUE(p.panel->ActiveSelf());
}

TEST(NotificationManager, RegistersTheChannelOnceAndSchedulesItsData) {
    AdTestEnv env("[]");
    engine::LocalNotifications::Reset();
    auto* first = engine::Object::Create("Notifications")->AddComponent<NotificationManager>();
    // Held as an ObjectRef because the object destroys itself; the reference then tests false,
    // where a raw pointer would dangle.
    engine::ObjectRef copy = engine::Object::Create("Copy");
    copy->AddComponent<NotificationManager>();
    env.Run().RunFrames(2);
    EXPECT_EQ(NotificationManager::Instance(), first);
    // The later copy removed itself.
    EXPECT_FALSE(copy);
    ASSERT_EQ(engine::LocalNotifications::Channels().size(), 1u);
    const auto& channel = engine::LocalNotifications::Channels()[0];
    EXPECT_EQ(channel.id, "default_channel");
    EXPECT_EQ(channel.name, "Default Channel");
    EXPECT_EQ(channel.importance, engine::NotificationImportance::High);
    // The removed copy did not register the channel a second time.
    EXPECT_EQ(engine::LocalNotifications::RegisterCount(), 1);

    first->ScheduleNotificationsFromData();
    EXPECT_TRUE(Log::Contains("NotificationData is not assigned in Inspector!"));
    first->notificationData = std::make_shared<NotificationData>();
    // The last two arguments are the repeat flag and the interval. With the flag false the 60 is
    // ignored, and the scheduled entry carries no repeat interval.
    first->AddNotificationToData("Once", "Come back", 30, false, 60);
    first->AddNotificationToData("Daily", "Bears wait", 10, true, 86400);
    first->ScheduleNotificationsFromData();
    const auto& sent = engine::LocalNotifications::Scheduled();
    ASSERT_EQ(sent.size(), 2u);
    // Each fires its delay after now.
    const engine::DateTime now = engine::Platform::Now();
    for (auto [i, delay] : {std::pair<size_t, int>{0, 30}, {1, 10}}) {
        const engine::DateTime& at = sent[i].notification.fireTime;
        // Both times become seconds since midnight: 10:00:30 against 10:00:00 gives 36030 - 36000
        // = 30. This works only within one day, which the next check confirms.
        EXPECT_EQ((at.hour * 60 + at.minute) * 60 + at.second - ((now.hour * 60 + now.minute) * 60 + now.second), delay)
            << sent[i].notification.title;
        EXPECT_EQ(at.day, now.day);
    }
    EXPECT_EQ(sent[0].notification.title, "Once");
    EXPECT_FALSE(sent[0].notification.repeatIntervalSeconds);
    EXPECT_EQ(sent[1].notification.repeatIntervalSeconds, 86400.0);
    EXPECT_EQ(sent[1].channelId, "default_channel");
    EXPECT_EQ(sent[1].notification.smallIcon, "icon_small");
    EXPECT_TRUE(Log::Contains(" (Repeats every 86400s)"));
    first->ClearAllNotifications();
    EXPECT_TRUE(engine::LocalNotifications::Scheduled().empty());
}
