#pragma once
// Registers the game's local-notification channel once per process and
// schedules the notifications of its data. The first manager is kept and
// survives scene loads; later copies remove themselves.
#include <memory>
#include <string>

#include "PelliorSDK/NotificationData.h"
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/platform/Platform.h"

class NotificationManager : public engine::Component {
public:
    static constexpr const char* kChannelId = "default_channel";

    static NotificationManager* Instance() { return instance_.Get(); }

    void Fields(engine::FieldVisitor& v) override;
    void OnCreate() override;
    void OnStart() override;

    void InitializeNotifications();
    void ScheduleNotificationsFromData();
    void ScheduleNotification(const std::string& title, const std::string& message, const engine::DateTime& fireTime,
                              bool repeat, float repeatInterval);
    void TestNotifications() { ScheduleNotificationsFromData(); }
    void AddNotificationToData(const std::string& title, const std::string& message, float delay, bool repeat,
                               float repeatInterval);
    void ClearAllNotifications();

    // May be missing.
    std::shared_ptr<NotificationData> notificationData;

private:
    static inline engine::Ref<NotificationManager> instance_;
};
