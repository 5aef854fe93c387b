#pragma once
// Tells the player there is no internet connection while the remote
// configuration asks for one: a popup shown while the device is offline and
// hidden when the connection returns. Its button opens the Wi-Fi settings.
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Handle.h"
#include "engine/platform/AppStateNotifier.h"
#include "engine/tween/Tween.h"

namespace engine {
class Image;
class Button;
}  // namespace engine

class NetworkPopupManager : public engine::Component {
public:
    void Fields(engine::FieldVisitor& v) override;
    void OnStart() override;
    void OnDestroy() override;

    void ShowPopup();
    void HidePopup();
    void OpenSystemSettings();
    void OnAppStateChanged(engine::AppState state);
    engine::Routine CheckNetworkRoutine();

    engine::ObjectRef popupPanel;
    engine::Ref<engine::Image> wifiIcon;
    engine::Ref<engine::Button> okButton;
    float checkInterval = 2;
    bool isConnected = true;
    engine::TweenHandle popupTween;

private:
    engine::Subscription okClicked_;
    engine::Subscription appState_;
};
