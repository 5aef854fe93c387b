/*
 * Brings up the ad network behind the consent check and reports the outcome through two events.
 * Init may start the network at once, then gathers consent, whose answer either starts the network
 * or raises onAdsUnavailable. Both paths meet in InitializeGoogleMobileAds, where the process-wide
 * state lets only one request through at a time.
 */
#include "PelliorSDK/GoogleAdmobMediation.h"

#include "PelliorSDK/GoogleMobileAdsConsentController.h"
#include "Scripts/EngineLifetime.h"
#include "engine/log/Log.h"
#include "engine/platform/AdNetwork.h"
#include "engine/platform/Consent.h"

void GoogleAdmobMediation::Init() {
    engine::AdNetwork::SetPauseOnBackground(true);
    // Every ad callback of the game relies on arriving on the main thread.
    engine::AdNetwork::SetRaiseEventsOnMainThread(true);
    GoogleMobileAdsConsentController* consent = GoogleMobileAdsConsentController::Instance();
    if (consent && consent->CanRequestAds()) InitializeGoogleMobileAds();
    InitializeGoogleMobileAdsConsent();
}

void GoogleAdmobMediation::InitializeGoogleMobileAds() {
    // A pending request (false) also counts as a value, so the second call, made once consent is
    // answered, does nothing while the first is still running.
    if (_isInitialized.has_value()) return;
    _isInitialized = false;
    // The state is process-wide, but a test's next engine run is a new
    // process as far as the game is concerned.
    EngineLifetime::AtShutdown(&_isInitialized, [] { _isInitialized.reset(); });
    engine::Log::Info("Google Mobile Ads Initializing.");
    std::weak_ptr<GoogleAdmobMediation> weak = weak_from_this();
    engine::AdNetwork::Initialize([weak](std::optional<engine::InitializationStatus> status) {
        if (!status) {
            engine::Log::Error("Google Mobile Ads initialization failed.");
            // Back to empty rather than false, or the guard above would block a later attempt.
            _isInitialized.reset();
            return;
        }
        for (const engine::AdapterStatus& adapter : status->adapters)
            engine::Log::Info("Adapter " + adapter.className + " is " + (adapter.ready ? "Ready" : "NotReady"));
        engine::Log::Info("Google Mobile Ads initialization complete.");
        // Set before the event, so handlers already see IsInitialized() as true, and set even if
        // this object is gone.
        _isInitialized = true;
        if (auto self = weak.lock()) self->onInitDone.Invoke();
    });
}

void GoogleAdmobMediation::InitializeGoogleMobileAdsConsent() {
    engine::Log::Info("Google Mobile Ads gathering consent.");
    GoogleMobileAdsConsentController* consent = GoogleMobileAdsConsentController::Instance();
    if (!consent) return;
    std::weak_ptr<GoogleAdmobMediation> weak = weak_from_this();
    consent->GatherConsent([weak](const std::optional<std::string>& error) {
        if (error)
            engine::Log::Error("Failed to gather consent with error: " + *error);
        else
            engine::Log::Info(std::string("Google Mobile Ads consent updated: ") +
                              engine::ToString(engine::Consent::Status()));
        // Looked up again because the answer may come after the controller has gone.
        GoogleMobileAdsConsentController* c = GoogleMobileAdsConsentController::Instance();
        auto self = weak.lock();
        if (!self) return;
        // The error is only logged; CanRequestAds decides, so ads can still start after a failed
        // update if it allows them.
        if (c && c->CanRequestAds())
            self->InitializeGoogleMobileAds();
        else
            self->onAdsUnavailable.Invoke();
    });
}
