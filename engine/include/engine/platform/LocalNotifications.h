#pragma once
// The simulated local-notification service: channels, notifications sent to
// a channel for a fire time, cancelling what is scheduled. It records every
// call for tests.
#include <optional>
#include <string>
#include <vector>

#include "engine/platform/Platform.h"

namespace engine {

enum class NotificationImportance : uint8_t { None, Low, Default, High };

struct NotificationChannel {
    std::string id;
    std::string name;
    std::string description;
    NotificationImportance importance = NotificationImportance::Default;
};

struct LocalNotification {
    std::string title;
    std::string text;
    std::string smallIcon;
    std::string largeIcon;
    DateTime fireTime;
    // Seconds between showings; empty: shown once.
    std::optional<double> repeatIntervalSeconds;
};

struct ScheduledNotification {
    int id = 0;
    std::string channelId;
    LocalNotification notification;
};

class LocalNotifications {
public:
    // Registering an id again replaces that channel.
    static void RegisterChannel(const NotificationChannel& channel);
    // The id of the scheduled notification; -1 when the channel is unknown.
    static int Send(const LocalNotification& notification, const std::string& channelId);
    static void CancelAllScheduled();

    static const std::vector<NotificationChannel>& Channels();
    static int RegisterCount();
    static const std::vector<ScheduledNotification>& Scheduled();
    static int CancelCount();
    static void Reset();
};

}  // namespace engine
