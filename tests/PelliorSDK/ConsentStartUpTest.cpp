/*
 * Runs the start-up that gathers consent and then starts the ad network, and counts network
 * starts, forms shown and completion callbacks. The ad-unit list is empty because no ad is loaded.
 * Tests that need stored consent run StartUp once and then restart the environment, which keeps
 * the data folder but resets the network's counters, so the later counts describe the second run
 * alone.
 */
#include <gtest/gtest.h>

#include "PelliorSDK/GoogleAdmobMediation.h"
#include "PelliorSDK/GoogleMobileAdsConsentController.h"
#include "tests/PelliorSDK/AdTestEnv.h"

using engine::AdNetworkSim;
using engine::ConsentScenario;
using engine::ConsentSim;
using engine::Log;

namespace {

// Subscribes before Init so that a start which completes at once is still counted. The callback
// keeps a pointer to this object, so a StartUp must not be copied or moved.
struct StartUp {
    std::shared_ptr<GoogleAdmobMediation> mediation = std::make_shared<GoogleAdmobMediation>();
    int done = 0;
    explicit StartUp(AdTestEnv& env) {
        mediation->SubscribeInitDone([this] { ++done; });
        mediation->Init();
        env.Run().RunFrames(6);
    }
};

// Matches a whole line, first occurrence. SIZE_MAX, larger than any real index, stands for a line
// that was not logged.
size_t IndexOf(const std::string& text) {
    for (size_t i = 0; i < Log::Lines().size(); ++i)
        if (Log::Lines()[i].text == text) return i;
    return SIZE_MAX;
}

}  // namespace

TEST(ConsentStartUp, AStoredAllowanceStartsTheNetworkAtOnceAndOnce) {
    AdTestEnv env("[]");
    { StartUp first(env); }
    env.Restart();
    ASSERT_TRUE(engine::Consent::CanRequestAds()) << "kept in the data folder";
    StartUp run(env);
    EXPECT_EQ(run.done, 1);
    EXPECT_EQ(AdNetworkSim::Count("initialize"), 1);
    // The network starts before consent is gathered again, so a returning player does not wait for
    // the consent answer.
    EXPECT_LT(IndexOf("Google Mobile Ads Initializing."), IndexOf("Google Mobile Ads gathering consent."));
    EXPECT_TRUE(AdNetworkSim::RaiseEventsOnMainThread());
}

TEST(ConsentStartUp, ARequiredFormStartsTheNetworkOnlyWhenAccepted) {
    struct Case {
        ConsentScenario scenario;
        int starts;
    };
    // Starts and completion callbacks move together: 1 and 1 when accepted, 0 and 0 when declined,
    // with the status left at Required.
    for (Case c : {Case{ConsentScenario::RequiredAccept, 1}, Case{ConsentScenario::RequiredDecline, 0}}) {
        AdTestEnv env("[]");
        ConsentSim::SetScenario(c.scenario);
        StartUp run(env);
        EXPECT_EQ(ConsentSim::FormsShown(), 1);
        EXPECT_EQ(AdNetworkSim::Count("initialize"), c.starts);
        EXPECT_EQ(run.done, c.starts);
        EXPECT_TRUE(Log::Contains(std::string("Google Mobile Ads consent updated: ") +
                                  (c.starts ? "Obtained" : "Required")));
    }
}

TEST(ConsentStartUp, AnUpdateErrorShowsThePopupAndStoredConsentStillStarts) {
    AdTestEnv env("[]");
    { StartUp first(env); }
    env.Restart();
    engine::Object* popup = engine::Object::Create("ErrorPopup");
    auto* controller = GoogleMobileAdsConsentController::Instance();
    // Assigned before the first frame, because the controller hides its popup when it starts, in
    // that frame.
    controller->_errorPopup = popup;
    env.Run().Frame();
    ASSERT_FALSE(popup->ActiveSelf()) << "hidden when the controller starts";

    ConsentSim::SetUpdateError("form unavailable");
    StartUp run(env);
    EXPECT_TRUE(Log::Contains("Failed to gather consent with error: form unavailable"));
    EXPECT_TRUE(popup->ActiveSelf());
    EXPECT_EQ(AdNetworkSim::Count("initialize"), 1);
    EXPECT_EQ(run.done, 1);
}

TEST(ConsentStartUp, AFailedStartIsTriedAgainByTheConsentAnswer) {
    AdTestEnv env("[]");
    { StartUp first(env); }
    env.Restart();
    // The failure uses up the early start made on stored consent. The consent answer then makes
    // the second attempt, giving 2 starts but 1 completion.
    AdNetworkSim::FailNextInitializations(1);
    StartUp run(env);
    EXPECT_TRUE(Log::Contains("Google Mobile Ads initialization failed."));
    EXPECT_EQ(AdNetworkSim::Count("initialize"), 2);
    EXPECT_EQ(run.done, 1);
    EXPECT_TRUE(GoogleAdmobMediation::IsInitialized());
}

TEST(ConsentStartUp, AdaptersAreListedOnStart) {
    AdTestEnv env("[]");
    AdNetworkSim::SetAdapters({{"AlphaAdapter", true, ""}, {"BetaAdapter", false, ""}});
    StartUp run(env);
    EXPECT_TRUE(Log::Contains("Adapter AlphaAdapter is Ready"));
    EXPECT_TRUE(Log::Contains("Adapter BetaAdapter is NotReady"));
    EXPECT_TRUE(Log::Contains("Google Mobile Ads initialization complete."));
}
