#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/platform/AdNetwork.h"
#include "engine/platform/Consent.h"
#include "engine/store/FileSystem.h"
#include "engine/store/TempFolder.h"

using namespace engine;

namespace {
struct SimEnv {
    TempFolder folder;
    std::unique_ptr<Engine> run;
    SimEnv() {
        DataFolder::SetPath(folder.Path());
        AdNetworkSim::Reset();
        ConsentSim::Reset();
        run = std::make_unique<Engine>();
    }
    ~SimEnv() {
        run.reset();
        AdNetworkSim::Reset();
        ConsentSim::Restart();
        DataFolder::SetPath("");
    }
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
    EXPECT_TRUE(seen.empty());
    env.run->Frame();
    AdNetworkSim::RewardShownAd();
    AdNetworkSim::CloseShownAd();
    env.run->Frame();
    EXPECT_EQ(seen, (std::vector<std::string>{"opened", "paid 1500", "reward", "closed"}));
    EXPECT_FALSE(ad->CanShow()) << "a full-screen ad shows once";
    EXPECT_FALSE(AdNetworkSim::HasShownAd());
}

TEST(AdNetworkSim, RefusesRequestsBeforeTheStartAndWithoutConsent) {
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
    Consent::Update({}, [](auto) { Consent::LoadAndShowFormIfRequired({}); });
    env.run->RunFrames(2);
    EXPECT_EQ(Consent::Status(), ConsentStatus::Obtained);
    ConsentSim::Restart();
    EXPECT_TRUE(Consent::CanRequestAds()) << "read back before any update";
    Files::WriteTextAtomic(Files::InDataFolder("consent.json"), "{broken");
    ConsentSim::Restart();
    EXPECT_FALSE(Consent::CanRequestAds()) << "a damaged file asks again";
    Consent::Reset();
    EXPECT_FALSE(Files::Exists(Files::InDataFolder("consent.json")));
}
