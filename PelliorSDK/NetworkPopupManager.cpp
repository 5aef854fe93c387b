/*
 * Polls network reachability and scales a popup in when the connection drops and out when it
 * returns. OnStart hides the popup and starts CheckNetworkRoutine, which compares each reading
 * with isConnected and calls ShowPopup or HidePopup on a change. Both animate through the one
 * popupTween handle, so starting either stops the other.
 */
#include "PelliorSDK/NetworkPopupManager.h"

#include "PelliorSDK/GameConfig.h"
#include "engine/core/Object.h"
#include "engine/core/Registry.h"
#include "engine/log/Log.h"
#include "engine/platform/Platform.h"
#include "engine/platform/SystemSettings.h"
#include "engine/ui/Controls.h"
#include "engine/ui/Graphics.h"

BW_REGISTER_COMPONENT(NetworkPopupManager);

void NetworkPopupManager::Fields(engine::FieldVisitor& v) {
    v.Field("popupPanel", popupPanel);
    v.Field("wifiIcon", wifiIcon);
    v.Field("okButton", okButton);
    v.Field("checkInterval", checkInterval, {0.01, 3600});
}

void NetworkPopupManager::OnStart() {
    if (engine::Object* popup = popupPanel.Get()) {
        popup->GetTransform().SetLocalScale({0, 0, 0});
        popup->SetActive(false);
    }
    if (engine::Button* button = okButton.Get()) okClicked_ = button->onClick.Subscribe([this] { OpenSystemSettings(); });
    StartRoutine(CheckNetworkRoutine());
    appState_ = engine::AppStateNotifier::StateChanged().Subscribe([this](engine::AppState s) { OnAppStateChanged(s); });
}

void NetworkPopupManager::OnDestroy() {
    // Both handlers capture this, so they must be disconnected before the component goes away.
    appState_.Release();
    okClicked_.Release();
}

engine::Routine NetworkPopupManager::CheckNetworkRoutine() {
    // Read once: turning the requirement on later does not start the check.
    if (!GameConfig::IsRequireInternet) co_return;
    engine::Log::Info("CheckNetworkRoutine started");
    for (;;) {
        co_await engine::WaitSeconds(checkInterval);
        bool connected = engine::Platform::Reachability() != engine::NetworkReachability::NotReachable;
        // isConnected starts as true, so a device that is offline from the start gets the popup at
        // the first check, one interval in, while an online one sees nothing.
        if (connected == isConnected) continue;
        isConnected = connected;
        if (connected)
            HidePopup();
        else
            ShowPopup();
    }
}

void NetworkPopupManager::ShowPopup() {
    engine::Log::Info("ShowPopup called");
    engine::Object* popup = popupPanel.Get();
    if (!popup) return;
    popup->SetActive(true);
    popup->GetTransform().SetLocalScale({0, 0, 0});
    // A hide still running would deactivate the popup when it finished, so it is stopped before
    // the new tween starts.
    popupTween.Kill();
    popupTween = engine::Tween::Scale(popup, 1.0f, 0.4f);
    popupTween.SetEase(engine::Ease::OutBack);
}

void NetworkPopupManager::HidePopup() {
    engine::Log::Info("HidePopup called");
    engine::Object* popup = popupPanel.Get();
    if (!popup) return;
    popupTween.Kill();
    // The callback runs 0.3 s later, when the popup may be gone; the reference then gives null,
    // where a raw pointer would dangle.
    engine::ObjectRef target(popup);
    popupTween = engine::Tween::Scale(popup, 0.0f, 0.3f);
    popupTween.SetEase(engine::Ease::InBack).OnComplete([target] {
        if (engine::Object* p = target.Get()) p->SetActive(false);
    });
}

void NetworkPopupManager::OpenSystemSettings() { engine::SystemSettings::Open(engine::SystemSettings::kWifiSettings); }

void NetworkPopupManager::OnAppStateChanged(engine::AppState state) {
    // The state is just logged; the popup follows the polling routine alone.
    if (GameConfig::IsRequireInternet) engine::Log::Info(std::string(">>>>>>>>>>>AppState: ") + engine::ToString(state));
}
