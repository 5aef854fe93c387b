/*
 * Runs the simulated ad network and consent form against a real engine, one frame at a time, and
 * checks when answers arrive, what they carry and what stays on disk. A test builds a SimEnv first
 * and, where ads are to be granted, calls its Start; it then makes requests through AdNetwork or
 * Consent and steps frames to let the queued answers out. Callbacks write into locals of the test,
 * so an expectation placed before a frame shows that nothing was answered inside the call.
 */
#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/platform/AdNetwork.h"
#include "engine/platform/Consent.h"
#include "engine/platform/Platform.h"
#include "engine/store/FileSystem.h"
#include "engine/store/TempFolder.h"

using namespace engine;

namespace {
// One test's private world. The simulators' state is static and would leak between tests, so it is
// reset on the way in and again on the way out.
struct SimEnv {
    TempFolder folder;
    std::unique_ptr<Engine> run;
    SimEnv() {
        // The path is set before the simulators are reset and the engine starts, so the consent
        // file they deal with is the one in the temporary folder.
        DataFolder::SetPath(folder.Path());
        AdNetworkSim::Reset();
        ConsentSim::Reset();
        run = std::make_unique<Engine>();
    }
    ~SimEnv() {
        // The engine goes first, by hand: members are destroyed only after this body, which would
        // leave it running while the simulators and the data folder change under it.
        run.reset();
        AdNetworkSim::Reset();
        ConsentSim::Restart();
        DataFolder::SetPath("");
    }
    // Consent comes before the ad network, because requests made without consent are refused. The
    // two frames let the queued answers of both calls arrive.
    void Start() {
        Consent::Update({}, {});
        AdNetwork::Initialize([](auto) {});
        run->RunFrames(2);
    }
};
}  // namespace

TEST(AdNetworkSim, AnswersOnlyThroughTheQueueAfterTheScriptedFrames) {
    SimEnv env;
    env.Start();
    AdUnitScript late;
    late.answerAfterFrames = 3;
    AdNetworkSim::Script("late", late);
    std::shared_ptr<Ad> ad;
    AdNetwork::Load(AdFormat::Interstitial, "late", [&](std::shared_ptr<Ad> a, auto) { ad = a; });
    EXPECT_FALSE(ad) << "never inside the call";
    // With answerAfterFrames at 3 and the request made between frames, frames one and two bring
    // nothing and the third brings the ad.
    env.run->RunFrames(2);
    EXPECT_FALSE(ad);
    env.run->Frame();
    ASSERT_TRUE(ad);
    EXPECT_EQ(ad->GetResponseInfo().loadedAdapter.adapterClassName, "SimMediationAdapter");

    std::vector<std::string> seen;
    auto a = ad->opened.Subscribe([&] { seen.push_back("opened"); });
    auto b = ad->closed.Subscribe([&] { seen.push_back("closed"); });
    auto c = ad->paid.Subscribe([&](const AdValue& v) { seen.push_back("paid " + std::to_string(v.valueMicros)); });
    ad->Show([&](const AdReward&) { seen.push_back("reward"); });
    // Show reports nothing by itself either; the opening and the payment come with the next frame,
    // before the reward and the close are triggered below.
    EXPECT_TRUE(seen.empty());
    env.run->Frame();
    AdNetworkSim::RewardShownAd();
    AdNetworkSim::CloseShownAd();
    env.run->Frame();
    EXPECT_EQ(seen, (std::vector<std::string>{"opened", "paid 1500", "reward", "closed"}));
    EXPECT_FALSE(ad->CanShow()) << "a full-screen ad shows once";
    EXPECT_FALSE(AdNetworkSim::HasShownAd());
}

TEST(AdNetworkSim, AnswersExactlyTheScriptedFramesAfterTheFrameOfTheRequest) {
    // The game asks from inside a frame (a component's update, an answer
    // run from the queue); tests and the runner may ask between frames,
    // which counts as the frame that just ended.
    for (int frames : {1, 2, 3, 5}) {
        for (bool insideAFrame : {true, false}) {
            SCOPED_TRACE(std::to_string(frames) + (insideAFrame ? " frames, inside a frame" : " frames, between frames"));
            SimEnv env;
            env.Start();
            AdUnitScript script;
            script.answerAfterFrames = frames;
            AdNetworkSim::Script("u", script);
            // An answer that never comes leaves answeredIn at 0, which cannot equal askedIn plus
            // at least 1, so the check at the end fails.
            uint64_t askedIn = 0, answeredIn = 0;
            auto ask = [&] {
                askedIn = env.run->FrameCount();
                AdNetwork::Load(AdFormat::Interstitial, "u", [&](std::shared_ptr<Ad> a, auto) {
                    if (a) answeredIn = env.run->FrameCount();
                });
            };
            // Post puts the request inside the next frame, so askedIn is that frame's count; the
            // direct call reads the count of the frame that has just ended.
            if (insideAFrame)
                env.run->Post(ask);
            else
                ask();
            // The posted request uses up one frame before its wait begins: for 2 it is made in the
            // first of five frames and answered in the third. The spare frames let a late answer
            // show its wrong count.
            env.run->RunFrames(frames + 3);
            EXPECT_EQ(answeredIn, askedIn + static_cast<uint64_t>(frames));
        }
    }
}

TEST(AdNetworkSim, RequestsMadeOfflineFailWithANetworkError) {
    SimEnv env;
    env.Start();
    Platform::SetReachability(NetworkReachability::NotReachable);
    std::shared_ptr<Ad> ad;
    std::optional<AdError> error;
    AdNetwork::Load(AdFormat::Rewarded, "u", [&](std::shared_ptr<Ad> a, std::optional<AdError> e) {
        ad = a;
        error = e;
    });
    auto banner = std::make_shared<BannerView>("b", AdSize::AnchoredAdaptive(1080), AdPosition::Bottom);
    std::optional<AdError> bannerError;
    // A banner has no callback on Load; its failure comes through this event, in the same frame as
    // the other request's.
    auto sub = banner->loadFailed.Subscribe([&](const AdError& e) { bannerError = e; });
    banner->Load();
    env.run->Frame();
    EXPECT_FALSE(ad);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code, 2);
    ASSERT_TRUE(bannerError);
    EXPECT_EQ(bannerError->code, 2);
    EXPECT_FALSE(banner->IsLoaded());

    // Back online, the same unit fills again.
    Platform::SetReachability(NetworkReachability::ViaCarrier);
    AdNetwork::Load(AdFormat::Rewarded, "u", [&](std::shared_ptr<Ad> a, auto) { ad = a; });
    env.run->Frame();
    EXPECT_TRUE(ad);
}

TEST(AdNetworkSim, RefusesRequestsBeforeTheStartAndWithoutConsent) {
    // Start is left out, so there is neither consent nor an initialized network. The refusal still
    // reaches the callback as an error and is counted.
    SimEnv env;
    std::optional<AdError> error;
    AdNetwork::Load(AdFormat::Rewarded, "u", [&](auto, std::optional<AdError> e) { error = e; });
    env.run->Frame();
    ASSERT_TRUE(error);
    EXPECT_EQ(AdNetworkSim::RefusedRequests(), 1);
}

TEST(ConsentSim, TheAnswerIsKeptInTheDataFolderAcrossRuns) {
    SimEnv env;
    ConsentSim::SetScenario(ConsentScenario::RequiredAccept);
    // The form is asked for from within the update's answer, so the two steps are chained over the
    // frames run next.
    Consent::Update({}, [](auto) { Consent::LoadAndShowFormIfRequired({}); });
    env.run->RunFrames(2);
    EXPECT_EQ(Consent::Status(), ConsentStatus::Obtained);
    // Restart stands for a new run of the game: the status has to come from the file, as no update
    // is made after it.
    ConsentSim::Restart();
    EXPECT_TRUE(Consent::CanRequestAds()) << "read back before any update";
    Files::WriteTextAtomic(Files::InDataFolder("consent.json"), "{broken");
    ConsentSim::Restart();
    EXPECT_FALSE(Consent::CanRequestAds()) << "a damaged file asks again";
    // Reset must remove the file even when its content cannot be parsed.
    Consent::Reset();
    EXPECT_FALSE(Files::Exists(Files::InDataFolder("consent.json")));
}
