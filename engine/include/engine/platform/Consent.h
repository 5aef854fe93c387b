#pragma once
// The simulated consent service of the ad network. Game code sees Consent;
// tests and the runner choose the device's situation through ConsentSim.
//
// The status is kept in the data folder ("consent.json"), so an answer given
// in one run allows ad requests in the next one before any update. Answers go
// through the main-thread queue.
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace engine {

enum class ConsentStatus : uint8_t { Unknown, NotRequired, Required, Obtained };
const char* ToString(ConsentStatus status);

struct ConsentError {
    int code = 0;
    std::string message;
};

enum class DebugGeography : uint8_t { Disabled, RegulatedRegion, Other };

struct ConsentRequestParameters {
    bool tagForUnderAgeOfConsent = false;
    DebugGeography debugGeography = DebugGeography::Disabled;
    std::vector<std::string> testDeviceHashedIds;
};

using ConsentCallback = std::function<void(std::optional<ConsentError>)>;

class Consent {
public:
    static void Update(const ConsentRequestParameters& parameters, ConsentCallback onDone);
    static bool CanRequestAds();
    static ConsentStatus Status();
    // Shows the form only when consent is required and not obtained yet.
    static void LoadAndShowFormIfRequired(ConsentCallback onDismissed);
    static void ShowPrivacyOptionsForm(ConsentCallback onDismissed);
    // Forgets the stored consent.
    static void Reset();
};

// Where the device is and what the user answers when a form shows.
enum class ConsentScenario : uint8_t { Allowed, RequiredAccept, RequiredDecline };
const char* ToString(ConsentScenario scenario);
// "allowed", "required-accept", "required-decline"; false for anything else.
bool ParseConsentScenario(const std::string& text, ConsentScenario& out);

class ConsentSim {
public:
    static void SetScenario(ConsentScenario scenario);
    static ConsentScenario Scenario();
    // The next update (or form) answers with this error; empty: none.
    static void SetUpdateError(std::string message);
    static void SetFormError(std::string message);

    static int UpdateCount();
    static int FormsShown();
    static int PrivacyFormsShown();
    static int ResetCount();
    static std::optional<ConsentRequestParameters> LastParameters();

    // Forgets what this run knows and was asked, as a restart would; the
    // stored file stays.
    static void Restart();
    // Restart() plus the stored file and the scenario.
    static void Reset();
};

}  // namespace engine
