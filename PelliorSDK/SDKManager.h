#pragma once
// The service bootstrap: its creation creates and starts the analytics
// manager, then the ad manager.
//
//   if (auto* sdk = SDKManager::Instance()) sdk->Init();
#include "PelliorSDK/SDKSingleton.h"
#include "engine/core/Event.h"

class SDKManager : public SDKSingleton<SDKManager> {
public:
    void OnCreate() override;
    void OnStart() override;

private:
    engine::Subscription adLoadedSubscription;
    engine::Subscription adFailedSubscription;
};
