/*
 * Keeps topic subscriptions and the token and message events in an engine module. Deliveries are
 * posted to the engine, so listeners are looked up when the job runs, not when the delivery is
 * requested.
 */
#include "engine/platform/PushMessaging.h"

#include "engine/core/Engine.h"

namespace engine {
namespace {

struct PushState : EngineModule {
    Event<const std::string&> tokenReceived;
    Event<const PushMessage&> messageReceived;
    std::vector<std::string> topics;
};

PushState& S() { return Engine::Get().Module<PushState>(); }

}  // namespace

Event<const std::string&>& PushMessaging::TokenReceived() { return S().tokenReceived; }
Event<const PushMessage&>& PushMessaging::MessageReceived() { return S().messageReceived; }

// The topic is recorded immediately, without a check for repeats, and the posted answer is always
// true. An empty callback is allowed.
void PushMessaging::SubscribeToTopic(const std::string& topic, std::function<void(bool)> done) {
    S().topics.push_back(topic);
    Engine::Get().Post([done = std::move(done)] {
        if (done) done(true);
    });
}

void PushMessaging::DeliverToken(std::string token) {
    Engine::Get().Post([token = std::move(token)] { S().tokenReceived.Invoke(token); });
}

void PushMessaging::DeliverMessage(PushMessage message) {
    Engine::Get().Post([message = std::move(message)] { S().messageReceived.Invoke(message); });
}

const std::vector<std::string>& PushMessaging::SubscribedTopics() { return S().topics; }

}  // namespace engine
