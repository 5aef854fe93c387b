/*
 * A plain record of a notification's texts, delay and optional repetition, with defaults for every
 * member and read accessors beside the public fields.
 */
#pragma once
// One local notification of the notification data asset.
#include <string>

#include "engine/core/Fields.h"

class NotificationItem {
public:
    std::string notificationTitle = "Default Title";
    std::string notificationMessage = "Default Message";
    float delayInSeconds = 10;
    bool repeat = false;
    // In seconds; it has an effect only while repeat is true.
    float repeatInterval = 60;

    const std::string& Title() const { return notificationTitle; }
    const std::string& Message() const { return notificationMessage; }
    float Delay() const { return delayInSeconds; }
    bool Repeat() const { return repeat; }
    float RepeatInterval() const { return repeatInterval; }

    void Fields(engine::FieldVisitor& v);
};
