/*
 * Builds one item from the arguments and appends it to the list; it neither schedules anything nor
 * looks for duplicates.
 */
#include "PelliorSDK/NotificationData.h"

void NotificationData::AddNotification(const std::string& title, const std::string& message, float delay, bool repeat,
                                       float repeatInterval) {
    NotificationItem item;
    item.notificationTitle = title;
    item.notificationMessage = message;
    item.delayInSeconds = delay;
    item.repeat = repeat;
    item.repeatInterval = repeatInterval;
    notifications.push_back(std::move(item));
}
