/*
 * Checks how QAdManager coordinates native interstitial, medium rectangle and banner placements
 * with the AdManager. NativeScene wires three QativeAd placements to the coordinator, and the
 * tests feed plugin events such as closed or destroyed through NativeAdPluginSim. Results are read
 * from the plugin calls recorded for each placement, the logged analytics events and the
 * AdManager's cooldown stamp. Plugin events are followed by a frame before their effects are
 * checked.
 */
#include "PelliorSDK/QAdManager.h"

#include <gtest/gtest.h>

#include "PelliorSDK/AdTestEnv.h"
#include "PelliorSDK/PanelLoadAds.h"
#include "engine/core/Object.h"
#include "engine/platform/Consent.h"
#include "engine/platform/JavaBridge.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"

using namespace engine;
using AdType = AdUnitConfig::AdType;
using Ev = QativeAd::AdEvent;

namespace {

constexpr const char* kInter = "NativeInterstitial";
constexpr const char* kMrec = "NativeMREC";
constexpr const char* kBanner = "NativeBanner";

size_t Count(const char* placement, const char* method) { return NativeAdPluginSim::CallsOf(placement, method).size(); }

// The coordinator as a scene lays it out: its three placements below it, the
// interstitial and the medium rectangle over placeholders of an overlay canvas.
struct NativeScene {
    // The root is inactive while placements and coordinator are put together, so none of them
    // becomes active before its fields are set. Passing false leaves inter null, which gives the
    // coordinator no native interstitial and forces the AdManager path.
    explicit NativeScene(bool withInterstitial = true) {
        JavaBridge::Reset();
        Platform::SetScreenSize(1080, 1920);
        ads = AdManager::Instance();
        Object* canvasRoot = Object::Create("Canvas");
        canvas = canvasRoot->AddComponent<Canvas>();
        root = Object::Create("QAdManager");
        root->SetActive(false);
        if (withInterstitial) inter = Placement(kInter, "inter-id", false);
        mrec = Placement(kMrec, "mrec-id", false);
        banner = Placement(kBanner, "banner-id", true);
        q = root->AddComponent<QAdManager>();
        q->qInterstitial = inter;
        q->qMREC = mrec;
        q->qBannerFull = banner;
        root->SetActive(true);
    }
    // This body runs before env is destroyed, so the bridge and platform are reset while the
    // environment still exists.
    ~NativeScene() {
        JavaBridge::Reset();
        Platform::Reset();
    }

    QativeAd* Placement(const char* name, const char* id, bool isBanner) {
        Object* o = Object::Create("placement", root);
        QativeAd* p = o->AddComponent<QativeAd>();
        p->placementName = name;
        p->itemName = name;
        p->priorityAdUnitIds = {id};
        // Placements do not load by themselves, so the loadAd calls the tests count come from the
        // coordinator or from an explicit LoadAd.
        p->loadOnStart = false;
        p->showOnLoaded = isBanner;
        p->IsBannerPlacement = isBanner;
        if (!isBanner) {
            Object* ph = Object::Create(std::string(name) + " frame", canvas->GetObject());
            // The centre of the 1080 x 1920 screen set in the constructor.
            ph->AddComponent<RectTransform>()->SetPosition({540, 960});
            p->canvas = canvas;
            p->placeholderGo = ph;
        }
        return p;
    }

    // Initialised before the constructor body runs, so the environment exists before
    // AdManager::Instance and the first Object::Create. Its single interstitial unit serves the
    // fallback test.
    AdTestEnv env{Units({Unit("inter", "Interstitial")})};
    AdManager* ads = nullptr;
    Canvas* canvas = nullptr;
    Object* root = nullptr;
    QativeAd* inter = nullptr;
    QativeAd* mrec = nullptr;
    QativeAd* banner = nullptr;
    QAdManager* q = nullptr;
};

}  // namespace

TEST(QAdManager, TheNativeInterstitialsCloseRestartsTheCooldownGrantsTheRewardAndReloads) {
    NativeScene s;
    EXPECT_EQ(QAdManager::Instance(), s.q);
    EXPECT_FALSE(s.q->IsInterstitialReady());
    s.env.StartAds();
    EXPECT_EQ(Count(kInter, "loadAd"), 1u);
    EXPECT_EQ(Count(kMrec, "loadAd"), 1u);
    ASSERT_TRUE(s.q->IsInterstitialReady());
    EXPECT_TRUE(s.q->IsMRECReady());
    EXPECT_FALSE(s.q->IsBannerReady());

    int rewards = 0, closed = 0;
    s.ads->OnUserEarnedReward = [&] { ++rewards; };
    // Emptied so that a value found after the close can only come from this show and its close.
    s.ads->lastAdShow.reset();
    s.q->ShowInterstitial(AdType::Rewarded, "custom", [&] { ++closed; });
    EXPECT_EQ(Count(kInter, "showAd"), 1u);
    EXPECT_EQ(AdTestEnv::Events("ad_native_inter_show").size(), 1u);
    // Showing alone must not run the completion; it waits for the closed event.
    EXPECT_EQ(closed, 0);

    NativeAdPluginSim::SendClosed(kInter);
    s.env.Run().Frame();
    EXPECT_EQ(rewards, 1);
    EXPECT_EQ(closed, 1);
    EXPECT_TRUE(s.ads->lastAdShow.has_value());
    EXPECT_TRUE(Log::Contains("QativeAd Interstitial None - closed"));
    // The first load came from StartAds, the second from the close.
    EXPECT_EQ(Count(kInter, "loadAd"), 2u);

    // The plugin's own destroy is only logged.
    s.env.Run().Frame();
    // Emptied again, to prove that a destroyed event does not restart the cooldown.
    s.ads->lastAdShow.reset();
    NativeAdPluginSim::SendDestroyed(kInter);
    s.env.Run().Frame();
    EXPECT_TRUE(Log::Contains("QativeAd Interstitial AdEvent: Destroyed"));
    EXPECT_EQ(Count(kInter, "loadAd"), 2u);
    EXPECT_FALSE(s.ads->lastAdShow.has_value());

    // A request through the ad manager passes no completion and so drops
    // the earlier one.
    s.inter->LoadAd();
    s.env.Run().Frame();
    // The reward handler is still set, but the type is now Interstitial, so this close leaves
    // rewards at 1. The null completion replaces the stored one, so closed stays at 1 too.
    s.q->ShowInterstitial(AdType::Interstitial, "ChangeScene", nullptr);
    NativeAdPluginSim::SendClosed(kInter);
    s.env.Run().Frame();
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(rewards, 1);
}

TEST(QAdManager, WithoutAnInterstitialTheCompletionRunsBeforeTheAdManagersShow) {
    NativeScene s(false);
    s.env.StartAds();
    ASSERT_TRUE(s.ads->IsAdReady(AdType::Interstitial));
    EXPECT_FALSE(s.q->IsInterstitialReady());
    // Starts as true so that the test also fails if the completion never runs.
    bool shownBeforeCompletion = true;
    // The completion looks for an ad_show event at the moment it is called. It must find none,
    // while exactly one exists once ShowInterstitial has returned.
    s.q->ShowInterstitial(AdType::Interstitial, "loadads",
                          [&] { shownBeforeCompletion = !AdTestEnv::Events("ad_show").empty(); });
    EXPECT_FALSE(shownBeforeCompletion);
    auto shows = AdTestEnv::Events("ad_show");
    ASSERT_EQ(shows.size(), 1u);
    EXPECT_EQ(AdTestEnv::Param(shows[0], "position"), "loadads");
    EXPECT_TRUE(AdTestEnv::Events("ad_native_inter_show").empty());
}

TEST(QAdManager, HidingTheMrecReloadsItAndItReturnsWhileTheAdBreakPanelIsUp) {
    NativeScene s;
    Object* panelRoot = Object::Create("PanelLoadAds");
    Object* panel = Object::Create("Panel", panelRoot);
    panelRoot->AddComponent<PanelLoadAds>();
    s.env.StartAds();
    ASSERT_TRUE(s.q->IsMRECReady());
    EXPECT_EQ(Count(kMrec, "showAd"), 0u);

    s.q->ShowMREC();
    EXPECT_EQ(Count(kMrec, "showAd"), 1u);
    s.q->HideMREC();
    EXPECT_EQ(Count(kMrec, "destroyAd"), 1u);
    // Hiding destroys the current ad and requests the next at once: one load from StartAds plus
    // this one.
    EXPECT_EQ(Count(kMrec, "loadAd"), 2u);
    s.env.Run().Frame();
    // The reloaded ad stays unshown because the ad break panel is down.
    EXPECT_EQ(Count(kMrec, "showAd"), 1u);

    panel->SetActive(true);
    ASSERT_TRUE(PanelLoadAds::Instance()->IsPanelActive());
    // The same call with the panel up: after the reload the rectangle is shown again, which makes
    // the second showAd.
    s.q->HideMREC();
    s.env.Run().Frame();
    EXPECT_EQ(Count(kMrec, "showAd"), 2u);
}

TEST(QAdManager, ASecondCoordinatorRemovesItselfAndSceneChangesReloadTheBanner) {
    NativeScene s;
    // Consent allows ad requests: the plugin is asked for nothing before.
    engine::Consent::Update({}, {});
    SceneManager::SetBuildList({"boot", "game"});
    SceneManager::SetSceneData("boot", R"({"objects":[{"name":"Ground"}]})");
    SceneManager::SetSceneData("game", R"({"objects":[{"name":"Ground"}]})");
    Object* copy = Object::Create("QAdManager copy");
    copy->AddComponent<QAdManager>();
    s.env.Run().Frame();
    EXPECT_EQ(QAdManager::Instance(), s.q);
    EXPECT_EQ(Object::Find("QAdManager copy"), nullptr);

    // Index 0 is the first entry of the build list, "boot". There the scene handler returns early
    // and no banner is requested.
    SceneManager::LoadScene(0);
    s.env.Run().RunFrames(2);
    EXPECT_TRUE(Log::Contains("OnChangedScene return............"));
    EXPECT_EQ(Count(kBanner, "loadAd"), 0u);

    SceneManager::LoadScene(1);
    s.env.Run().RunFrames(2);
    // The coordinator must outlive the scene change, or nothing would be left to load the banner.
    ASSERT_EQ(QAdManager::Instance(), s.q);
    EXPECT_EQ(Count(kBanner, "loadAd"), 1u);

    // Every identifier of the banner failing falls back to the ad manager's
    // banner request, which shows nothing.
    NativeAdPluginSim::SetFill("banner-id", NativeAdFill::NoFill);
    // Drops the banner loaded above, so the next scene change has to request one and meets the
    // missing fill.
    s.banner->DestroyAd();
    SceneManager::LoadScene(1);
    s.env.Run().RunFrames(3);
    EXPECT_TRUE(s.q->IsBannerLoadFailed());
    EXPECT_TRUE(Log::Contains("OnLoadNativeBannerFail............"));
}
