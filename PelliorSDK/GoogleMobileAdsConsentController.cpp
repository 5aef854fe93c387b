/*
 * Runs the consent steps in order and hands the caller an optional error message, where nothing
 * means no error. GatherConsent updates the consent information and shows a form only if requests
 * are still not allowed. It and ShowPrivacyOptionsForm both finish by calling the caller first and
 * then raising the popup on an error. No error does not mean that ads are allowed, so the caller
 * has to ask CanRequestAds afterwards.
 */
#include "PelliorSDK/GoogleMobileAdsConsentController.h"

#include "engine/core/Object.h"
#include "engine/core/Registry.h"
#include "engine/log/Log.h"
#include "engine/platform/Consent.h"

BW_REGISTER_COMPONENT(GoogleMobileAdsConsentController);

namespace {
std::optional<std::string> MessageOf(const std::optional<engine::ConsentError>& error) {
    if (!error) return std::nullopt;
    return error->message;
}
}  // namespace

void GoogleMobileAdsConsentController::Fields(engine::FieldVisitor& v) { v.Field("_errorPopup", _errorPopup); }

void GoogleMobileAdsConsentController::OnStart() {
    if (engine::Object* popup = _errorPopup.Get()) popup->SetActive(false);
}

bool GoogleMobileAdsConsentController::CanRequestAds() const { return engine::Consent::CanRequestAds(); }

void GoogleMobileAdsConsentController::GatherConsent(Completion onComplete) {
    engine::Log::Info("Gathering consent.");
    engine::ConsentRequestParameters parameters;
    parameters.tagForUnderAgeOfConsent = false;
    parameters.debugGeography = engine::DebugGeography::Disabled;
    // The answers arrive through callbacks, so they hold a Ref and check it before touching the
    // popup.
    engine::Ref<GoogleMobileAdsConsentController> self(this);
    // The caller's completion, then the error popup, with the same message.
    auto complete = [self, onComplete](const std::optional<std::string>& message) {
        if (onComplete) onComplete(message);
        if (auto* c = self.Get()) c->UpdateErrorPopup(message);
    };
    // Each branch below ends in one call of complete: update error, requests already allowed, or
    // form finished.
    engine::Consent::Update(parameters, [complete](std::optional<engine::ConsentError> error) {
        if (error) {
            complete(error->message);
            return;
        }
        if (engine::Consent::CanRequestAds()) {
            complete(std::nullopt);
            return;
        }
        engine::Consent::LoadAndShowFormIfRequired(
            [complete](std::optional<engine::ConsentError> formError) { complete(MessageOf(formError)); });
    });
}

void GoogleMobileAdsConsentController::ShowPrivacyOptionsForm(Completion onComplete) {
    engine::Log::Info("Showing privacy options form.");
    engine::Ref<GoogleMobileAdsConsentController> self(this);
    engine::Consent::ShowPrivacyOptionsForm([self, onComplete](std::optional<engine::ConsentError> error) {
        std::optional<std::string> message = MessageOf(error);
        if (onComplete) onComplete(message);
        // Get() comes after the caller's completion, so a controller destroyed in there is not
        // used.
        if (auto* c = self.Get()) c->UpdateErrorPopup(message);
    });
}

void GoogleMobileAdsConsentController::ResetConsentInformation() { engine::Consent::Reset(); }

void GoogleMobileAdsConsentController::UpdateErrorPopup(const std::optional<std::string>& message) {
    // An empty message counts as no error here, although the caller still receives it. Nothing in
    // this function hides the popup again.
    if (!message || message->empty()) return;
    if (engine::Object* popup = _errorPopup.Get()) popup->SetActive(true);
}
