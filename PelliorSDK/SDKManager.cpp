#include "PelliorSDK/SDKManager.h"

#include "PelliorSDK/AdManager.h"
#include "PelliorSDK/FirebaseManager.h"
#include "engine/log/Log.h"

BW_REGISTER_COMPONENT(SDKManager);

void SDKManager::OnCreate() {
    if (FirebaseManager* analytics = FirebaseManager::Instance()) analytics->Init();
    if (AdManager* ads = AdManager::Instance()) ads->Init();
}

void SDKManager::OnStart() {
    AdManager* ads = AdManager::Instance();
    if (!ads) return;
    adLoadedSubscription = ads->OnAdLoaded.Subscribe([](AdUnitConfig::AdType type) {
        engine::Log::Info(std::string("OnAdLoaded:") + AdUnitConfig::TypeName(type));
    });
    adFailedSubscription = ads->OnAdFailedToLoad.Subscribe([](AdUnitConfig::AdType type, const engine::AdError& error) {
        engine::Log::Error(std::string("OnAdFailedToLoad:") + AdUnitConfig::TypeName(type) + ", error:" + error.message);
    });
}
