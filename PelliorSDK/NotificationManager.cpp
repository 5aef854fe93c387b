/*
 * Turns a list of notification items into scheduled local notifications on one channel. The kept
 * instance registers the channel in OnStart; ScheduleNotificationsFromData then turns each item's
 * delay into a clock time, and ScheduleNotification fills the platform request and logs the
 * returned id. Adding to the data is a separate step: an added item is sent when the list is next
 * scheduled.
 */
#include "PelliorSDK/NotificationManager.h"

#include <cstdio>
#include <ctime>

#include "PelliorSDK/KeepFirstInstance.h"
#include "engine/core/Object.h"
#include "engine/core/Registry.h"
#include "engine/log/Log.h"
#include "engine/math/TextUtil.h"
#include "engine/platform/LocalNotifications.h"

BW_REGISTER_COMPONENT(NotificationManager);

namespace {
std::string DateText(const engine::DateTime& t) {
    char buf[40];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", t.year, t.month, t.day, t.hour, t.minute,
                  t.second);
    return buf;
}

// The platform's local time is kept as seconds since 1970 read as UTC.
engine::DateTime AddSeconds(int64_t seconds) {
    std::time_t t = static_cast<std::time_t>(engine::Platform::NowUnixSeconds() + seconds);
    std::tm tm{};
    // Split as UTC because the seconds already carry local time; a local conversion would apply
    // the zone offset a second time.
    gmtime_r(&t, &tm);
    // tm counts years from 1900 and months from 0, so 124 and 0 become 2024 and 1.
    return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
}
}  // namespace

void NotificationManager::Fields(engine::FieldVisitor& v) {
    v.Record("notificationData", [this](engine::FieldVisitor& r) {
        // Data that already exists is filled in place, so other holders of the shared pointer see
        // the same object.
        if (!notificationData) notificationData = std::make_shared<NotificationData>();
        notificationData->Fields(r);
    });
}

void NotificationManager::OnCreate() {
    // The result can be ignored because OnStart compares the kept instance with this one before it
    // registers the channel.
    KeepFirstInstance(instance_, this);
}

void NotificationManager::OnStart() {
    if (instance_.Get() == this) InitializeNotifications();
}

void NotificationManager::InitializeNotifications() {
    engine::LocalNotifications::RegisterChannel(
        {kChannelId, "Default Channel", "Generic notifications", engine::NotificationImportance::High});
    engine::Log::Info("Android Notification Channel initialized.");
}

void NotificationManager::ScheduleNotificationsFromData() {
    if (!notificationData) {
        engine::Log::Error("NotificationData is not assigned in Inspector!");
        return;
    }
    // The cast drops fractions, so a delay of 10.9 fires 10 seconds from now. Nothing is cancelled
    // first: a second call sends the whole list again.
    for (const NotificationItem& item : notificationData->notifications)
        ScheduleNotification(item.Title(), item.Message(), AddSeconds(static_cast<int64_t>(item.Delay())),
                             item.Repeat(), item.RepeatInterval());
}

void NotificationManager::ScheduleNotification(const std::string& title, const std::string& message,
                                               const engine::DateTime& fireTime, bool repeat, float repeatInterval) {
    engine::LocalNotification n;
    n.title = title;
    n.text = message;
    n.smallIcon = "icon_small";
    n.largeIcon = "icon_large";
    n.fireTime = fireTime;
    // Left at its default for a one-time notification, whatever interval was passed in.
    if (repeat) n.repeatIntervalSeconds = repeatInterval;
    int id = engine::LocalNotifications::Send(n, kChannelId);
    std::string line = "Scheduled Android Notification with ID: " + std::to_string(id) + " at " + DateText(fireTime);
    if (repeat) line += " (Repeats every " + engine::TextUtil::FormatNumber(repeatInterval) + "s)";
    engine::Log::Info(line);
}

void NotificationManager::AddNotificationToData(const std::string& title, const std::string& message, float delay,
                                                bool repeat, float repeatInterval) {
    if (!notificationData) {
        engine::Log::Error("NotificationData is not assigned!");
        return;
    }
    notificationData->AddNotification(title, message, delay, repeat, repeatInterval);
    engine::Log::Info("Added new notification to NotificationData.");
}

void NotificationManager::ClearAllNotifications() {
    // Cancels what was handed to the platform; the items in notificationData stay and can be
    // scheduled again.
    engine::LocalNotifications::CancelAllScheduled();
    engine::Log::Info("Cleared all Android notifications.");
}
