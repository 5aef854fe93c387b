/*
 * Simulates a consent flow: an update decides from the chosen scenario whether consent is needed,
 * a form may then grant it, and the resulting status is kept in a JSON file between runs. Updates,
 * forms and status queries first load that file once, so a stored answer is known before anything
 * is decided. Callbacks are posted to the engine and not run inside the call. The simulation calls
 * choose the scenario and the next errors beforehand and read counters afterwards.
 */
#include "engine/platform/Consent.h"

#include <nlohmann/json.hpp>

#include "engine/core/Engine.h"
#include "engine/log/Log.h"
#include "engine/resource/Json.h"
#include "engine/store/FileSystem.h"

namespace engine {
namespace {

constexpr const char* kFile = "consent.json";

struct ConsentState {
    ConsentScenario scenario = ConsentScenario::Allowed;
    ConsentStatus status = ConsentStatus::Unknown;
    bool loaded = false;
    // False when the stored file cannot be read or replaced: it stays as found.
    bool writable = true;
    std::string updateError;
    std::string formError;
    int updates = 0;
    int forms = 0;
    int privacyForms = 0;
    int resets = 0;
    std::optional<ConsentRequestParameters> lastParameters;
};
ConsentState& S() {
    static ConsentState s;
    return s;
}

ConsentStatus StatusFromText(const std::string& t) {
    if (t == "NotRequired") return ConsentStatus::NotRequired;
    if (t == "Required") return ConsentStatus::Required;
    if (t == "Obtained") return ConsentStatus::Obtained;
    return ConsentStatus::Unknown;
}

// What an earlier run stored; a damaged file is reported and counts as no
// consent at all, so the form is asked again rather than assumed.
void LoadStored() {
    if (S().loaded) return;
    // Set before the read, so a missing or damaged file is tried once and not on every query; the
    // status then stays Unknown.
    S().loaded = true;
    std::string path = Files::InDataFolder(kFile);
    std::string text;
    if (Files::ReadStored(path, text, S().writable, "[Consent]") != Files::Stored::Read) return;
    std::optional<nlohmann::json> j = Json::Parse(text, "consent file '" + path + "'");
    // The object test must come first, because looking up a key in an array or a number throws. A
    // missing "status" is inserted as null by the lookup, fails is_string and takes the warning
    // path.
    if (!j || !j->is_object() || !(*j)["status"].is_string()) {
        Log::Warning("[Consent] Stored consent in '" + path + "' is unreadable; consent will be asked again");
        return;
    }
    S().status = StatusFromText((*j)["status"].get<std::string>());
}

void Store() {
    std::string path = Files::InDataFolder(kFile);
    // Without a path or a replaceable file the new status lives in memory only.
    if (path.empty() || !S().writable) return;
    nlohmann::json j{{"status", ToString(S().status)}};
    if (!Files::WriteTextAtomic(path, Json::ToText(j))) Log::Error("[Consent] Could not store consent in '" + path + "'");
}

void Answer(ConsentCallback cb, std::optional<ConsentError> error) {
    // With no callback or no engine the answer is dropped. The error is captured by value, since
    // the slot it came from is already empty by the time the callback runs.
    if (!cb || !Engine::Exists()) return;
    Engine::Get().Post([cb = std::move(cb), error] { cb(error); });
}

std::optional<ConsentError> TakeError(std::string& slot) {
    // An injected error works once: the first call returns it and empties the slot, the next one
    // gets nullopt. An empty message means no error is waiting.
    if (slot.empty()) return std::nullopt;
    ConsentError e{1, slot};
    slot.clear();
    return e;
}

}  // namespace

const char* ToString(ConsentStatus status) {
    switch (status) {
        case ConsentStatus::Unknown: return "Unknown";
        case ConsentStatus::NotRequired: return "NotRequired";
        case ConsentStatus::Required: return "Required";
        case ConsentStatus::Obtained: return "Obtained";
    }
    return "Unknown";
}

const char* ToString(ConsentScenario scenario) {
    switch (scenario) {
        case ConsentScenario::Allowed: return "allowed";
        case ConsentScenario::RequiredAccept: return "required-accept";
        case ConsentScenario::RequiredDecline: return "required-decline";
    }
    return "allowed";
}

bool ParseConsentScenario(const std::string& text, ConsentScenario& out) {
    if (text == "allowed") out = ConsentScenario::Allowed;
    else if (text == "required-accept") out = ConsentScenario::RequiredAccept;
    else if (text == "required-decline") out = ConsentScenario::RequiredDecline;
    else return false;
    return true;
}

void Consent::Update(const ConsentRequestParameters& parameters, ConsentCallback onDone) {
    LoadStored();
    ++S().updates;
    S().lastParameters = parameters;
    // An injected error ends the update before the status is touched, so consent stored earlier
    // still counts in CanRequestAds.
    if (auto error = TakeError(S().updateError)) {
        Answer(std::move(onDone), error);
        return;
    }
    // Obtained survives every scenario. Otherwise Allowed gives NotRequired and both required
    // scenarios give Required: a stored Required turns into NotRequired under Allowed. The file is
    // written only when the status changes.
    ConsentStatus next = S().status;
    if (S().scenario == ConsentScenario::Allowed) {
        if (next != ConsentStatus::Obtained) next = ConsentStatus::NotRequired;
    } else if (next != ConsentStatus::Obtained) {
        next = ConsentStatus::Required;
    }
    if (next != S().status) {
        S().status = next;
        Store();
    }
    Answer(std::move(onDone), std::nullopt);
}

bool Consent::CanRequestAds() {
    LoadStored();
    return S().status == ConsentStatus::NotRequired || S().status == ConsentStatus::Obtained;
}

ConsentStatus Consent::Status() {
    LoadStored();
    return S().status;
}

void Consent::LoadAndShowFormIfRequired(ConsentCallback onDismissed) {
    LoadStored();
    if (auto error = TakeError(S().formError)) {
        Answer(std::move(onDismissed), error);
        return;
    }
    // Under RequiredDecline the form is counted but the status stays Required, so the next call
    // shows it again. A declined form and a form that was not needed both answer without an error.
    if (S().status == ConsentStatus::Required) {
        ++S().forms;
        if (S().scenario == ConsentScenario::RequiredAccept) {
            S().status = ConsentStatus::Obtained;
            Store();
        }
    }
    Answer(std::move(onDismissed), std::nullopt);
}

void Consent::ShowPrivacyOptionsForm(ConsentCallback onDismissed) {
    LoadStored();
    ++S().privacyForms;
    // The error slot is shared with LoadAndShowFormIfRequired, so whichever form call comes first
    // uses it up. The consent status is not changed here.
    Answer(std::move(onDismissed), TakeError(S().formError));
}

void Consent::Reset() {
    ++S().resets;
    S().status = ConsentStatus::Unknown;
    // Counts as loaded, so the next query starts from Unknown without going back to the file.
    S().loaded = true;
    std::string path = Files::InDataFolder(kFile);
    if (!path.empty()) Files::Remove(path);
}

void ConsentSim::SetScenario(ConsentScenario scenario) { S().scenario = scenario; }
ConsentScenario ConsentSim::Scenario() { return S().scenario; }
void ConsentSim::SetUpdateError(std::string message) { S().updateError = std::move(message); }
void ConsentSim::SetFormError(std::string message) { S().formError = std::move(message); }
int ConsentSim::UpdateCount() { return S().updates; }
int ConsentSim::FormsShown() { return S().forms; }
int ConsentSim::PrivacyFormsShown() { return S().privacyForms; }
int ConsentSim::ResetCount() { return S().resets; }
std::optional<ConsentRequestParameters> ConsentSim::LastParameters() { return S().lastParameters; }

void ConsentSim::Restart() {
    // Acts like a new process: status, counters and waiting errors are dropped while the file
    // stays, so the next query reads it again. Only the scenario is carried over.
    ConsentScenario keep = S().scenario;
    S() = ConsentState{};
    S().scenario = keep;
}

void ConsentSim::Reset() {
    // Unlike Restart, this also returns the scenario to Allowed and removes the stored file.
    S() = ConsentState{};
    std::string path = Files::InDataFolder(kFile);
    if (!path.empty()) Files::Remove(path);
}

}  // namespace engine
