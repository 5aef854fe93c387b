#pragma once
// Gathers the user's consent for ad requests through the ad network's
// consent service, and shows the error popup when that fails.
#include <functional>
#include <optional>
#include <string>

#include "PelliorSDK/SDKSingleton.h"
#include "engine/core/Handle.h"

class GoogleMobileAdsConsentController : public SDKSingleton<GoogleMobileAdsConsentController> {
public:
    // Empty on success, else the error's message.
    using Completion = std::function<void(const std::optional<std::string>&)>;

    void Fields(engine::FieldVisitor& v) override;
    void OnStart() override;

    bool CanRequestAds() const;
    void GatherConsent(Completion onComplete);
    void ShowPrivacyOptionsForm(Completion onComplete);
    void ResetConsentInformation();
    void UpdateErrorPopup(const std::optional<std::string>& message);
    void UpdatePrivacyButton() {}

    engine::ObjectRef _errorPopup;
};
