#pragma once
// The simulated push-messaging service: topic subscriptions, and token and
// message notifications raised on the main thread. Tests and the runner
// deliver tokens and messages; each arrives at the start of the next frame.
//
// State belongs to the current engine run; every call needs an engine.
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Event.h"

namespace engine {

struct PushNotification {
    std::string title;
    std::string body;
};

struct PushMessage {
    std::vector<std::pair<std::string, std::string>> data;
    std::optional<PushNotification> notification;
};

class PushMessaging {
public:
    static Event<const std::string&>& TokenReceived();
    static Event<const PushMessage&>& MessageReceived();

    // `done(true)` on the main thread once subscribed.
    static void SubscribeToTopic(const std::string& topic, std::function<void(bool ok)> done);

    // Driving the simulation.
    static void DeliverToken(std::string token);
    static void DeliverMessage(PushMessage message);

    // Topics asked for, in order.
    static const std::vector<std::string>& SubscribedTopics();
};

}  // namespace engine
