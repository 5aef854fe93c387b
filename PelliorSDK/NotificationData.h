/*
 * Holds an ordered list of notification items, with no scheduling of its own.
 */
#pragma once
// The notifications the game can schedule, in list order.
#include <string>
#include <vector>

#include "PelliorSDK/NotificationItem.h"
#include "engine/core/Fields.h"

class NotificationData {
public:
    void AddNotification(const std::string& title, const std::string& message, float delay, bool repeat,
                         float repeatInterval);
    void ClearNotifications() { notifications.clear(); }
    // Hands out the live list: changes made through it change the data, and adding items can
    // invalidate references to existing ones.
    std::vector<NotificationItem>& Notifications() { return notifications; }

    void Fields(engine::FieldVisitor& v) { v.Field("notifications", notifications); }

    std::vector<NotificationItem> notifications;
};
