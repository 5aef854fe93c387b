/*
 * Checks how the ad-unit list is parsed and how a unit behaves through load, show, payment, close
 * and replacement. List tests put JSON in a temporary content folder and compare the parsed
 * entries and the log; the test of the shipped list reads the real folder. Unit tests script the
 * simulated network, then load and show through the unit or the manager. Network answers arrive on
 * a later frame, so frames must run between an action and its check. A new AdTestEnv gives a case
 * its own stored settings and a reset network.
 */
#include <gtest/gtest.h>

#include "PelliorSDK/AdConfigList.h"
#include "PelliorSDK/AdManager.h"
#include "engine/platform/AttributionClient.h"
#include "tests/PelliorSDK/AdTestEnv.h"

using AdType = AdUnitConfig::AdType;
using engine::AdFillMode;
using engine::AdNetworkSim;
using engine::Log;

TEST(AdConfigList, ReadsEntriesInOrderAndLeavesOutBadOnes) {
    // Entry 1 leaves out every optional field that entry 0 sets, so it also shows the defaults;
    // entries 2 and 3 are the bad ones.
    AdTestEnv env("[" + Unit("a", "Interstitial", 2) +
                  ",{\"adName\":\"b\",\"adType\":7,\"position\":4,\"mrecCoordinates\":[1,2]}"
                  ",{\"adName\":\"c\",\"adType\":\"Sideways\"},{\"priority\":1}]");
    std::optional<AdConfigList> list = AdConfigList::Load();
    ASSERT_TRUE(list);
    ASSERT_EQ(list->adUnits.size(), 2u);
    EXPECT_EQ(list->adUnits[0].priority, 2);
    EXPECT_EQ(list->adUnits[1].adType, AdType::NativeOverlay);
    EXPECT_EQ(list->adUnits[1].position, engine::AdPosition::BottomLeft);
    // The entry does not mention autoLoad: a missing value reads as true.
    EXPECT_TRUE(list->adUnits[1].autoLoad);
    // The number in the message is the entry's place in the JSON, counted from 0 with rejected
    // entries included, so it can be used to find the entry in the source.
    EXPECT_TRUE(Log::Contains("ad unit 2 left out: 'adType' names no ad type"));
    EXPECT_TRUE(Log::Contains("ad unit 3 left out: 'adName' is missing"));
}

// Both oddities are reported but neither costs the entry its place: a numeric type is logged with
// the name it was read as, and a shared unit id names both entries.
TEST(AdConfigList, ATypeGivenAsANumberAndASharedUnitIdAreSaidAndKept) {
    AdTestEnv env("[{\"adName\":\"a\",\"adType\":7,\"adUnitId\":\"same\"},"
                  "{\"adName\":\"b\",\"adType\":\"Banner\",\"adUnitId\":\"same\"}]");
    std::optional<AdConfigList> list = AdConfigList::Load();
    ASSERT_TRUE(list);
    ASSERT_EQ(list->adUnits.size(), 2u);
    EXPECT_TRUE(Log::Contains("ad unit 0 gives 'adType' as the number 7; read as 'NativeOverlay'"));
    EXPECT_TRUE(Log::Contains("ad unit 1 shares 'adUnitId' 'same' with ad unit 0"));
}

TEST(AdConfigList, NumbersAreCheckedInFullWidthAndNamesOnce) {
    // The numbers are chosen to look valid if cut to 32 bits: 4294967297 is 2^32 + 1 and would
    // become position 1, 4294967298 would become type 2, and 18446744073709551615 would become -1.
    // They must be range-checked before any narrowing. 1e300 does the same job for the
    // floating-point coordinates.
    AdTestEnv env("[" + Unit("first", "Banner") +
                  ",{\"adName\":\"wrapped\",\"adType\":\"Banner\",\"position\":4294967297}"
                  ",{\"adName\":\"huge\",\"adType\":\"Banner\",\"priority\":18446744073709551615}"
                  ",{\"adName\":\"type\",\"adType\":4294967298}"
                  ",{\"adName\":\"far\",\"adType\":\"MREC\",\"mrecCoordinates\":[1e300,0]}"
                  ",{\"adName\":\"first\",\"adType\":\"Interstitial\"}]");
    std::optional<AdConfigList> list = AdConfigList::Load();
    ASSERT_TRUE(list);
    ASSERT_EQ(list->adUnits.size(), 1u);
    EXPECT_EQ(list->adUnits[0].adType, AdType::Banner);
    EXPECT_TRUE(Log::Contains("ad unit 1 left out: 'position' 4294967297 is not an anchor position from 0 to 6"));
    EXPECT_TRUE(Log::Contains("ad unit 2 left out: 'priority' 18446744073709551615 is out of range"));
    EXPECT_TRUE(Log::Contains("ad unit 3 left out: 'adType' names no ad type"));
    EXPECT_TRUE(Log::Contains("ad unit 4 left out: 'mrecCoordinates'"));
    // The earlier entry keeps a contested name, even though the later one has another type. Units
    // are looked up by name, so a name must be unique.
    EXPECT_TRUE(Log::Contains("ad unit 5 left out: 'adName' 'first' is already used by ad unit 0"));
}

TEST(AdConfigList, TheShippedListNamesEveryFormatTheGameUses) {
    engine::Resources::SetContentFolder(BEARWORLD_CONTENT_DIR);
    std::optional<AdConfigList> list = AdConfigList::Load();
    ASSERT_TRUE(list);
    // A format passes if at least one of its units has an id; further entries with an empty id do
    // no harm.
    for (AdType t : {AdType::Banner, AdType::MREC, AdType::Interstitial, AdType::InterstitialOpen, AdType::Rewarded,
                     AdType::AppOpen, AdType::NativeOverlay, AdType::RewardedInter})
        EXPECT_TRUE(std::any_of(list->adUnits.begin(), list->adUnits.end(),
                                [&](const AdUnitConfig& c) { return c.adType == t && !c.adUnitId.empty(); }))
            << AdUnitConfig::TypeName(t);
}

TEST(AdUnit, ABannerCountsAsLoadedWhileItsViewExists) {
    AdTestEnv env(Units({Unit("banner", "Banner"), Unit("native", "Native")}));
    engine::AdUnitScript noFill;
    // The refusal arrives a frame after the request, which gives the test two states to look at:
    // the view exists and counts as loaded, then the view is gone.
    noFill.load = AdFillMode::NoFill;
    AdNetworkSim::Script("id-banner", noFill);
    AdManager* m = env.StartNetworkOnly();
    AdUnit* banner = m->FindUnit("banner");
    banner->LoadAd();
    EXPECT_TRUE(banner->IsLoaded()) << "before the view has answered";
    Log::ClearLines();
    // A second load while the view exists ends in a log line and sends no request, so the count
    // below stays at 1.
    banner->LoadAd();
    EXPECT_TRUE(Log::Contains("banner loaded............"));
    EXPECT_EQ(AdNetworkSim::Count("load", "id-banner"), 1) << "no second view";
    env.Run().Frame();
    EXPECT_FALSE(banner->IsLoaded()) << "a failed view is dropped";

    AdUnit* native = m->FindUnit("native");
    native->LoadAd();
    env.Run().RunFrames(2);
    // A unit of type Native logs its load but sends nothing to the network, so it never becomes
    // loaded.
    EXPECT_TRUE(Log::Contains("Loading ad native with ID: id-native"));
    EXPECT_FALSE(native->IsLoaded());
    EXPECT_EQ(AdNetworkSim::Count("load", "id-native"), 0);
}

TEST(AdUnit, ALoadedBannerIsHiddenOnceTheIntroHasBeenPlayed) {
    for (int tutorial : {0, 1}) {
        AdTestEnv env(Units({Unit("banner", "Banner")}));
        // Set before the banner loads, because the choice between showing and hiding is checked
        // right after the load: visible at 0, hidden at 1.
        engine::Settings::SetInt("tutorial", tutorial);
        AdManager* m = env.StartNetworkOnly();
        env.Load(m, {"banner"});
        EXPECT_EQ(m->FindUnit("banner")->bannerView->IsVisible(), tutorial == 0) << tutorial;
    }
}

TEST(AdUnit, RevenueIsReportedInCurrencyUnitsWithTheAdSourceOfTheImpression) {
    AdTestEnv env(Units({Unit("inter", "Interstitial")}));
    engine::AdUnitScript script;
    // The network reports value in millionths of a currency unit: 1500000 / 1000000 = 1.5, the
    // revenue expected below.
    script.paidValueMicros = 1500000;
    script.adSourceName = "Network A";
    script.adSourceId = "1234";
    script.adSourceInstanceName = "Network A (floor 2)";
    AdNetworkSim::Script("id-inter", script);
    AdManager* m = env.StartAds();
    // Growth by one is checked rather than a total, so reports that were there before the show do
    // not matter.
    const size_t before = engine::AttributionClient::Reports().size();
    m->ShowAd(AdType::Interstitial, "pause");
    env.Run().Frame();
    ASSERT_EQ(engine::AttributionClient::Reports().size(), before + 1);
    const engine::AdRevenueReport& report = engine::AttributionClient::Reports().back();
    EXPECT_DOUBLE_EQ(report.revenue, 1.5);
    EXPECT_EQ(report.currency, "USD");
    EXPECT_EQ(report.monetizationNetwork, "Network A");
    EXPECT_EQ(report.mediationNetwork, engine::AttributionClient::kMediationNetwork);
    // Receivers find the ad source's id under ad_unit_name and the source instance's name under
    // ad_format; the whole map is compared, so an added key fails here too.
    EXPECT_EQ(report.extra, (std::map<std::string, std::string>{{"ad_unit_name", "1234"},
                                                                {"ad_format", "Network A (floor 2)"}}));
}

TEST(AdUnit, AReplacedFullScreenAdIsDestroyedUnlessOnScreen) {
    AdTestEnv env(Units({Unit("inter", "Interstitial")}));
    AdManager* m = env.StartAds();
    AdUnit* unit = m->FindUnit("inter");
    // The test holds its own shared pointer, so it can still question the ad after the unit has
    // let go of it.
    std::shared_ptr<engine::Ad> first = unit->interstitialAd;
    m->ShowAd(AdType::Interstitial, "pause");
    env.Run().Frame();
    // Loaded again while the first is still up: the first stays alive and
    // its close still reaches the manager.
    unit->LoadAd();
    env.Run().Frame();
    ASSERT_NE(unit->interstitialAd, first);
    EXPECT_FALSE(first->IsDestroyed());
    int closes = 0;
    auto sub = m->OnAdClosed.Subscribe([&](AdType) { ++closes; });
    AdNetworkSim::CloseShownAd();
    env.Run().Frame();
    EXPECT_EQ(closes, 1);

    // Shown and closed, then replaced: it leaves the network.
    std::shared_ptr<engine::Ad> second = unit->interstitialAd;
    // Clearing the time of the last show lets the second interstitial through without waiting out
    // the interval between ads.
    m->lastAdShow.reset();
    m->ShowAd(AdType::Interstitial, "pause");
    AdNetworkSim::CloseShownAd();
    // Nothing here calls LoadAd: the close itself starts the next load. The frames give that load
    // time to answer, and the replaced ad is destroyed because it is no longer on screen.
    env.Run().RunFrames(4);
    ASSERT_NE(unit->interstitialAd, second);
    EXPECT_TRUE(second->IsDestroyed());
}

TEST(AdUnit, AnOverlayAutoHideHidesOnlyTheOverlayThatStartedIt) {
    AdTestEnv env(Units({Unit("overlay", "NativeOverlay")}));
    // The frame's own 15 s close is left out: this is the ad manager's timer.
    FullScreenNativeAd* frame = AdTestEnv::AddOverlayFrame();
    AdManager* m = env.StartNetworkOnly();
    AdUnit* unit = m->FindUnit("overlay");
    env.Load(m, {"overlay"});
    m->ShowAd(AdType::NativeOverlay, "");
    frame->StopAllRoutines();
    env.Run().Frame();
    // Times from the first show: hidden after about 5 s, the second overlay shown at about 10.75
    // s. The 12 s run below ends near 23 s, past the first timer's 20 s but only some 12 s into
    // the second's. Ten seconds more put the second past its own 20 s. A timer that hid whatever
    // overlay was current would destroy the second one too early.
    env.RunSeconds(5);
    m->HideNativeOverlay();
    env.Load(m, {"overlay"});
    env.RunSeconds(5);
    m->ShowAd(AdType::NativeOverlay, "");
    frame->StopAllRoutines();
    env.Run().Frame();
    std::shared_ptr<engine::Ad> second = unit->nativeOverlayAd;
    ASSERT_TRUE(second);

    env.RunSeconds(12);  // past the first overlay's 20 s
    EXPECT_EQ(unit->nativeOverlayAd, second);
    env.RunSeconds(10);  // past the second's
    EXPECT_TRUE(second->IsDestroyed());
    EXPECT_NE(unit->nativeOverlayAd, second) << "hidden, and the close loads the next one";
}

TEST(AdUnit, AnOverlaysOwnCloseOnlyLogs) {
    AdTestEnv env(Units({Unit("overlay", "NativeOverlay")}));
    AdTestEnv::AddOverlayFrame();
    AdManager* m = env.StartNetworkOnly();
    env.Load(m, {"overlay"});
    m->ShowAd(AdType::NativeOverlay, "");
    env.Run().Frame();
    // This close comes from the network, not from the manager's hide. The unit keeps its ad,
    // whereas the manager's own timed hide destroys it.
    AdNetworkSim::CloseShownAd();
    env.Run().Frame();
    EXPECT_TRUE(Log::Contains("Native Overlay ad overlay closed"));
    EXPECT_TRUE(m->FindUnit("overlay")->IsLoaded());
}

// Each full-screen kind is credited as itself: on close for the
// interstitial kinds, on open (and only then) for the app-open ad.
TEST(AdUnit, AShownAdIsCreditedOnceAsItsOwnKind) {
    struct Case {
        const char* type;
        AdType kind;
        const char* event;
    } cases[] = {{"Interstitial", AdType::Interstitial, "ad_inter_show"},
                 {"InterstitialOpen", AdType::InterstitialOpen, "ad_inter_open_show"},
                 {"AppOpen", AdType::AppOpen, "ad_open_show"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        // Built anew for each kind, so events and the stored ads_count start from nothing and the
        // count of 1 below belongs to this kind alone.
        AdTestEnv env(Units({Unit("unit", c.type)}));
        AdManager* m = env.StartNetworkOnly();
        env.Load(m, {"unit"});
        std::vector<AdType> closed;
        auto sub = m->OnAdClosed.Subscribe([&](AdType t) { closed.push_back(t); });
        AdUnit* unit = m->FindUnit("unit");
        ASSERT_TRUE(unit->IsLoaded());
        // Shown on the unit directly, not through the manager, and the close still has to reach
        // the manager's subscribers.
        unit->ShowAd();
        env.Run().RunFrames(2);
        EXPECT_EQ(AdTestEnv::Events(c.event).size(), c.kind == AdType::AppOpen ? 1u : 0u);
        ASSERT_TRUE(AdNetworkSim::CloseShownAd());
        env.Run().RunFrames(2);
        // For the app-open ad this shows that closing adds no second credit; for the interstitials
        // it is where the first one appears. It is an ASSERT because the next line reads element
        // 0.
        ASSERT_EQ(AdTestEnv::Events(c.event).size(), 1u);
        EXPECT_EQ(AdTestEnv::Param(AdTestEnv::Events(c.event)[0], "name"), "unit");
        EXPECT_EQ(closed, std::vector<AdType>{c.kind});
        EXPECT_EQ(engine::Settings::GetInt("ads_count"), 1);
    }
}
