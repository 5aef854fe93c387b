/*
 * Describes an item's members to a field visitor; the delay may be 0, the repeat interval starts
 * at 1.
 */
#include "PelliorSDK/NotificationItem.h"

void NotificationItem::Fields(engine::FieldVisitor& v) {
    v.Field("notificationTitle", notificationTitle);
    v.Field("notificationMessage", notificationMessage);
    v.Field("delayInSeconds", delayInSeconds, {0, 1e8});
    v.Field("repeat", repeat);
    v.Field("repeatInterval", repeatInterval, {1, 1e8});
}
