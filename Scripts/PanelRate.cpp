/*
 * Records an answered rating prompt, tells analytics the rating and hides the panel. OnCreate
 * registers the two answers under their names, and each of them stores the answer before doing
 * anything else and closes the panel last. The review flow runs on its own in nested callbacks, so
 * the panel does not wait for it.
 */
#include "Scripts/PanelRate.h"

#include "PelliorSDK/FirebaseManager.h"
#include "engine/core/Object.h"
#include "engine/core/Registry.h"
#include "engine/log/Log.h"
#include "engine/platform/ReviewFlow.h"
#include "engine/store/SettingsStore.h"
#include "engine/tween/Tween.h"

BW_REGISTER_COMPONENT(PanelRate);

namespace {
const char* Flag(bool b) { return b ? "True" : "False"; }
}  // namespace

void PanelRate::OnCreate() {
    RegisterMethod("Rate14", [this] { Rate14(); });
    RegisterMethod("Rate5", [this] { Rate5(); });
}

// The answer is saved at once: a prompt killed right after it must not come
// back, its "rate_game" having been sent.
void PanelRate::StoreAnswer() {
    engine::Settings::SetInt("Rate_Us", 1);
    engine::Settings::Save();
}

void PanelRate::Rate14() {
    StoreAnswer();
    if (FirebaseManager* analytics = FirebaseManager::Instance()) analytics->RateGame(4);
    Close();
}

void PanelRate::Rate5() {
    StoreAnswer();
    // Neither callback captures the panel, which is closed below without waiting for a result; a
    // failed request is logged and ends there, while the stored answer and the reported rating
    // stay.
    engine::ReviewFlow::Request([](const engine::ReviewResult& request) {
        if (request.error != engine::ReviewErrorCode::NoError) {
            engine::Log::Error("Handle error when loading review prompt");
            return;
        }
        const engine::ReviewErrorCode requestError = request.error;
        engine::ReviewFlow::Launch(request.info, [requestError](const engine::ReviewResult& launch) {
            engine::Log::Info(std::string("LaunchReviewFlow: ") + Flag(launch.isSuccessful) + " " +
                              Flag(launch.isDone) + " " + engine::ToString(requestError));
        });
    });
    if (FirebaseManager* analytics = FirebaseManager::Instance()) analytics->RateGame(5);
    Close();
}

void PanelRate::Close() {
    engine::Tween::Scale(GetObject(), 0.0f, 0.5f).SetEase(engine::Ease::OutBack);
    GetObject()->SetActive(false);
}
