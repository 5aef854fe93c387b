/*
 * Drives ad placements through loading, showing, refreshing and closing against a simulated
 * plugin, and checks the events raised, the status, the calls the plugin received and the log. A
 * test scripts the simulator's answers, makes a placement through the fixture, calls it and then
 * runs frames, because the plugin's answers arrive during a frame and not inside the call. The
 * simulator's call list and the log are shared by the placements of a test, so tests that loop
 * over cases clear them or give each placement a new name. An EventLog hears only what is raised
 * after it is made.
 */
#include "Base/Ads/Scripts/QativeAd.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "Base/Ads/NativeAdTestEnv.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"

using namespace engine;
using Ev = QativeAd::AdEvent;

namespace {

struct Placement : ::testing::Test {
    NativeAdTestEnv env;
    // Automatic loading and showing are off, so a test decides each step. `more` runs after these
    // defaults and can override them, still before the object is activated.
    QativeAd* Make(std::vector<std::string> ids, const std::function<void(QativeAd&)>& more = {}) {
        return env.Make<QativeAd>([&](QativeAd& a) {
            a.placementName = "P";
            a.priorityAdUnitIds = std::move(ids);
            a.loadOnStart = false;
            a.showOnLoaded = false;
            if (more) more(a);
        });
    }
    // An overlay canvas with a 300 x 250 placeholder centred at (540, 300).
    Object* AddPlaceholder(QativeAd& a) {
        Object* root = Object::Create("Canvas");
        Canvas* c = root->AddComponent<Canvas>();
        Object* ph = Object::Create("Placeholder", root);
        RectTransform* rt = ph->AddComponent<RectTransform>();
        rt->size = {300, 250};
        rt->SetPosition({540, 300});
        // Called from `more`, this sets the canvas and the placeholder before the component comes
        // to life.
        a.canvas = c;
        a.placeholderGo = ph;
        return ph;
    }
};

}  // namespace

// The blank id is passed over without a request, "a" has no fill, "b" throws from the call itself
// and "c" fills.
TEST_F(Placement, UnitIdsAreTriedInTurnWithTheAnswersArrivingByMessage) {
    NativeAdPluginSim::SetFill("a", NativeAdFill::NoFill);
    NativeAdPluginSim::SetFill("b", NativeAdFill::Throw);
    NativeAdPluginSim::SetFill("c", NativeAdFill::Fill, "NetC");
    QativeAd* ad = Make({"", "a", "b", "c"});
    EXPECT_EQ(ad->GetObject()->Name(), "P");
    EventLog<Ev> log(*ad);

    ad->LoadAd();
    // A second call while the first still waits for its answer must not reach the plugin, hence
    // one loadAd below.
    ad->LoadAd();
    auto calls = NativeAdTestEnv::Calls("P", "loadAd");
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].args[0].s, "a");
    EXPECT_EQ(ad->Status(), Ev::LoadRequest);
    // The status moves to LoadRequest silently: the log was already listening and heard nothing.
    EXPECT_TRUE(log.events.empty());

    env.run.Frame();  // "a" fails, "b" throws, "c" is asked
    // The exception from "b" is caught and moves the search on at once, so "b" and "c" are both
    // asked in the frame that brings the failure of "a".
    ASSERT_EQ(NativeAdTestEnv::Calls("P", "loadAd").size(), 3u);
    EXPECT_TRUE(Log::Contains("[QativeAd] [Interstitial/P] loadAd exception: "));
    env.run.Frame();
    EXPECT_EQ(log.events, std::vector<Ev>{Ev::LoadAvaiable});
    EXPECT_TRUE(ad->IsCanShowAd());
    EXPECT_EQ(ad->AdapterName(), "NetC");

    const JavaArgs args = NativeAdTestEnv::Calls("P", "loadAd")[2].args;
    // ASSERT and not EXPECT, since the lines below index up to args[8].
    ASSERT_EQ(args.size(), 9u);
    EXPECT_EQ(args[0].s, "c");
    EXPECT_EQ(args[1].s, "ad_native_layout");
    EXPECT_EQ(args[2].i, 1);  // ANY
    EXPECT_EQ(args[3].i, 0);  // FIT_CENTER
    EXPECT_EQ(args[4].i, 4);
    EXPECT_EQ(args[5].i, 5);
    EXPECT_EQ(args[6].i, 0);
    EXPECT_FALSE(args[7].b);
    EXPECT_TRUE(args[8].b);
}

// An empty list aborts with a warning and does not count as all ids failing. Blank ids do count,
// though the plugin is never asked. Three no-fills cost three requests but still raise one
// LoadNotAvaiable and one onAllIdsFailed, not one for each id.
TEST_F(Placement, IdListsThatCannotLoad) {
    struct Case {
        const char* name;
        std::vector<std::string> ids;
        size_t loadCalls;
        int allFailed;
        bool warned;
    };
    for (const Case& c : {Case{"empty list", {}, 0, 0, true}, Case{"blank ids", {"", ""}, 0, 1, false},
                          Case{"three no-fills", {"x", "y", "z"}, 3, 1, false}}) {
        SCOPED_TRACE(c.name);
        Log::ClearLines();
        NativeAdPluginSim::ClearCalls();
        for (const char* id : {"x", "y", "z"}) NativeAdPluginSim::SetFill(id, NativeAdFill::NoFill);
        QativeAd* ad = Make(c.ids, [](QativeAd& a) { a.IsBannerPlacement = true; });
        EventLog<Ev> log(*ad);
        int allFailed = 0;
        Subscription s = ad->onAllIdsFailed.Subscribe([&] { ++allFailed; });
        ad->LoadAd();
        env.run.RunFrames(4);
        EXPECT_EQ(NativeAdTestEnv::Calls("P", "loadAd").size(), c.loadCalls);
        EXPECT_EQ(log.events, std::vector<Ev>{Ev::LoadNotAvaiable});
        EXPECT_EQ(allFailed, c.allFailed);
        EXPECT_EQ(Log::Contains("No ad unit IDs in priorityAdUnitIds. Aborting load."), c.warned);
        // Only a failure after asking the plugin retries a banner later.
        EXPECT_EQ(ad->IsRefreshing(), c.loadCalls > 0);
        // Every case uses the name "P", and answers go to a placement by name, so the old one is
        // destroyed before the next is made.
        Object::Destroy(ad->GetObject());
        env.run.Frame();
    }
}

TEST_F(Placement, ShowBeforeLoadShowsInThePlaceholderRectOnceLoaded) {
    Object* ph = nullptr;
    QativeAd* ad = Make({"u"}, [&](QativeAd& a) { ph = AddPlaceholder(a); });
    // AddPlaceholder leaves the object active; it is the placement that hides it until an ad
    // shows.
    EXPECT_FALSE(ph->ActiveSelf());
    EventLog<Ev> log(*ad);

    // Nothing is loaded yet, so this starts the load and the show follows by itself once the ad
    // arrives, in the same frame.
    ad->ShowAd();
    env.run.Frame();
    EXPECT_EQ(log.events, (std::vector<Ev>{Ev::LoadAvaiable, Ev::ShowRequest, Ev::ShowSuccess}));
    auto shows = NativeAdTestEnv::Calls("P", "showAd");
    ASSERT_EQ(shows.size(), 1u);
    // Top-left origin, y down: the placeholder's top edge is at 425 from the bottom.
    EXPECT_EQ(shows[0].args[0].i, 390);
    // Half of 250 above the centre at 300 is 425, which gives 1920 - 425 = 1495 from the top; the
    // left edge is 540 - 150 = 390.
    EXPECT_EQ(shows[0].args[1].i, 1920 - 425);
    EXPECT_EQ(shows[0].args[2].i, 300);
    EXPECT_EQ(shows[0].args[3].i, 250);
    EXPECT_TRUE(ph->ActiveSelf());

    // The first rectangle is kept, whatever the screen does later.
    Platform::SetScreenSize(720, 1280);
    ad->ShowAd();
    shows = NativeAdTestEnv::Calls("P", "showAd");
    ASSERT_EQ(shows.size(), 2u);
    // Worked out again on the 1280 high screen, this would be 1280 - 425 = 855.
    EXPECT_EQ(shows[1].args[1].i, 1920 - 425);

    NativeAdPluginSim::SendShowFailed("P");
    env.run.Frame();
    EXPECT_EQ(ad->Status(), Ev::ShowFailed);
    // A failed show hides the placeholder again, so no empty frame stays on screen.
    EXPECT_FALSE(ph->ActiveSelf());
}

TEST_F(Placement, WithoutACanvasAShowEndsInADestroy) {
    QativeAd* ad = Make({"u"});
    ad->LoadAd();
    env.run.Frame();
    EventLog<Ev> log(*ad);
    ad->ShowAd();
    // No frame runs between ShowAd and this check, so both events are raised inside the call. The
    // load is absent because the log was made after it.
    EXPECT_EQ(log.events, (std::vector<Ev>{Ev::ShowRequest, Ev::None}));
    EXPECT_TRUE(NativeAdTestEnv::Calls("P", "showAd").empty());
    EXPECT_EQ(NativeAdTestEnv::Calls("P", "destroyAd").size(), 1u);
    EXPECT_FALSE(ad->IsCanShowAd());
    EXPECT_FALSE(ad->HasAdInstance());
}

TEST_F(Placement, AShowThatThrowsAndListenersThatThrowOrRaiseNestedEvents) {
    Object* ph = nullptr;
    QativeAd* ad = Make({"u"}, [&](QativeAd& a) { ph = AddPlaceholder(a); });
    std::vector<Ev> oneShot;
    // Started before the load, so the callback hears LoadAvaiable too, which `log` below misses.
    // The name "Inter" replaces "Interstitial" in the log prefix checked further down.
    ad->StartRoutine(ad->IEShowAd([&](Ev e) { oneShot.push_back(e); }, "Inter"));
    ad->LoadAd();
    env.run.Frame();

    NativeAdPluginSim::SetShowThrows(true);
    EventLog<Ev> log(*ad);
    ad->ShowAd();
    EXPECT_TRUE(Log::Contains("[QativeAd] [Inter/P] showAd exception: "));
    EXPECT_EQ(log.events, (std::vector<Ev>{Ev::ShowRequest, Ev::ShowFailed}));
    EXPECT_EQ(oneShot, (std::vector<Ev>{Ev::LoadAvaiable, Ev::ShowRequest, Ev::ShowFailed}));

    // A listener that drops the ad while hearing of the click: the status
    // moves on, but nobody hears of the nested event.
    Subscription nested = ad->onResult.Subscribe([&](Ev e) {
        if (e == Ev::Click) ad->DestroyAd();
    });
    // It throws on every event it hears. The exception has to be caught and logged by the
    // placement and not escape from Frame.
    Subscription thrower = ad->onResult.Subscribe([](Ev) { throw std::runtime_error("listener broke"); });
    NativeAdPluginSim::SendClicked("P");
    env.run.Frame();
    // Had the nested event been passed on, the last entry would be None and not Click.
    EXPECT_EQ(log.events.back(), Ev::Click);
    EXPECT_EQ(ad->Status(), Ev::None);
    EXPECT_TRUE(Log::Contains("onResult error: listener broke"));
}

TEST_F(Placement, TheUsersCloseAndThePluginsDestroyAreReported) {
    QativeAd* ad = Make({"u"});
    ad->LoadAd();
    env.run.Frame();
    EventLog<Ev> log(*ad);
    NativeAdPluginSim::SendClosed("P");
    env.run.Frame();
    // A close by the user is reported as None, while the plugin's own destroy below is reported as
    // Destroyed; either way there is no ad left to show.
    EXPECT_EQ(log.events, std::vector<Ev>{Ev::None});
    EXPECT_FALSE(ad->IsCanShowAd());

    ad->LoadAd();
    env.run.Frame();
    NativeAdPluginSim::SendDestroyed("P");
    env.run.Frame();
    // Only the last entry is compared, since the log also holds the second load.
    EXPECT_EQ(log.events.back(), Ev::Destroyed);
    EXPECT_FALSE(ad->IsCanShowAd());
}

TEST_F(Placement, BannerRefreshPeriodComesFromTheConfigurationOrTheSetting) {
    struct Case {
        int configured;
        float period;
    };
    // With -1 no source is registered and the placement's own 30 s applies; with 10 the registered
    // source decides.
    for (Case c : {Case{-1, 30}, Case{10, 10}}) {
        SCOPED_TRACE(c.configured);
        NativeAdPluginSim::ClearCalls();
        if (c.configured > 0) QativeAd::RegisterRefreshTimeSource("GameConfig", [&] { return c.configured; });
        QativeAd* ad = Make({"u"}, [](QativeAd& a) { a.IsBannerPlacement = true; });
        ad->LoadAd();
        env.run.Frame();
        // For a period of 30 this stops 29 s after the answer's frame, with no refresh yet; the
        // next 1.5 s cross the limit, and the old ad is destroyed and a new one requested.
        env.run.RunSeconds(c.period - 1);
        EXPECT_EQ(NativeAdTestEnv::Calls("P", "loadAd").size(), 1u);
        env.run.RunSeconds(1.5f);
        EXPECT_EQ(NativeAdTestEnv::Calls("P", "destroyAd").size(), 1u);
        EXPECT_EQ(NativeAdTestEnv::Calls("P", "loadAd").size(), 2u);
        // The source captures the loop's `c` by reference, so it must not outlive this round.
        QativeAd::UnregisterRefreshTimeSource("GameConfig");
        Object::Destroy(ad->GetObject());
        env.run.Frame();
    }
}

TEST_F(Placement, RefreshStopsWhenDisabledAndNeverRunsForOtherPlacements) {
    QativeAd* banner = Make({"u"}, [](QativeAd& a) { a.IsBannerPlacement = true; });
    banner->LoadAd();
    env.run.Frame();
    banner->SetEnabled(false);
    QativeAd* inter = Make({"v"}, [](QativeAd& a) { a.placementName = "I"; });
    inter->LoadAd();
    // More than two periods of 30 s, so a refresh that was still running would have shown itself
    // by now.
    env.run.RunSeconds(65);
    EXPECT_TRUE(NativeAdTestEnv::Calls("P", "destroyAd").empty());
    EXPECT_TRUE(NativeAdTestEnv::Calls("I", "destroyAd").empty());
    EXPECT_FALSE(inter->IsRefreshing());
}

TEST_F(Placement, APluginThatFailsToStartLogsAndRaisesNothing) {
    NativeAdPluginSim::SetGetInstanceThrows(true);
    QativeAd* ad = Make({"u"});
    // The plugin is started when the placement is made, before any load; LoadAd then tries once
    // more.
    EXPECT_EQ(Log::Count("[QativeAd] [Interstitial/P] Android plugin init failed: "), 1u);
    EventLog<Ev> log(*ad);
    ad->LoadAd();
    EXPECT_TRUE(Log::Contains("LoadAd: adInstance is null after InitializePlugin."));
    EXPECT_TRUE(log.events.empty());
    // Nothing stays open behind the bridge after the failed starts.
    EXPECT_EQ(JavaBridge::OpenReferences(), 0);

    NativeAdPluginSim::SetGetInstanceThrows(false);
    // A failed start is not final: the same placement recovers on its next load, holds one
    // reference while it has an ad and gives it back in DestroyAd.
    ad->LoadAd();
    env.run.Frame();
    EXPECT_EQ(ad->Status(), Ev::LoadAvaiable);
    EXPECT_EQ(JavaBridge::OpenReferences(), 1);
    ad->DestroyAd();
    EXPECT_EQ(JavaBridge::OpenReferences(), 0);
}

TEST_F(Placement, ALoadThatNeverAnswersTimesOutThroughTheWaitingRoutine) {
    NativeAdPluginSim::SetFill("slow", NativeAdFill::Never);
    QativeAd* ad = Make({"slow"});
    std::vector<Ev> oneShot;
    // The routine starts the load itself and waits at most 1 s. Nothing is reported at 0.5 s; by
    // 1.5 s the callback has heard LoadTimeOut, once.
    ad->StartRoutine(ad->IELoadAd([&](Ev e) { oneShot.push_back(e); }, "", 1.0f));
    env.run.RunSeconds(0.5f);
    EXPECT_TRUE(oneShot.empty());
    env.run.RunSeconds(1.0f);
    EXPECT_EQ(oneShot, std::vector<Ev>{Ev::LoadTimeOut});
    EXPECT_EQ(ad->Status(), Ev::LoadTimeOut);
}

TEST_F(Placement, WithConsentDeclinedNothingIsLoadedOrShown) {
    // Undoes the consent that the environment grants when it is built, then lets the user decline
    // the form.
    ConsentSim::Reset();
    ConsentSim::SetScenario(ConsentScenario::RequiredDecline);
    Consent::Update({}, {});
    Consent::LoadAndShowFormIfRequired({});
    env.run.RunFrames(2);
    QativeAd* a = Make({"u"}, [](QativeAd& p) { p.loadOnStart = true; });
    env.run.RunFrames(3);
    // With consent, a show without a loaded ad would start a load, so this tries the second way to
    // a request besides loadOnStart.
    a->ShowAd();
    env.run.RunFrames(2);
    EXPECT_TRUE(NativeAdTestEnv::Calls(a->placementName, "loadAd").empty());
    EXPECT_TRUE(NativeAdTestEnv::Calls(a->placementName, "showAd").empty());
    EXPECT_FALSE(a->IsCanShowAd());
}

TEST_F(Placement, TheFillingNetworkIsReadOnlyFromAWellFormedAnswerThatNamesIt) {
    const struct {
        const char* answer;
        const char* network;
    } cases[] = {
        {R"({"responseId":"r","mediationName":"NetX"})", "NetX"},
        {R"({"mediationName":"N\u00e9t","more":{"mediationName":"Inner"},"list":[{"mediationName":"L"}]})", "N\u00e9t"},
        {R"({"more":{"mediationName":"Inner"}})", "Unknown"},
        {R"({"mediationName":"A","mediationName":"B"})", "B"},
        {R"({"mediationName":"A","mediationName":5})", "Unknown"},
        {R"({"mediationName":{"name":"A"}})", "Unknown"},
        {R"({"mediationName":null})", "Unknown"},
        {R"(["mediationName","NetX"])", "Unknown"},
        {R"("NetX")", "Unknown"},
        {R"({"mediationName":"NetX"} trailing)", "Unknown"},
        {R"({"mediationName":"NetX")", "Unknown"},
        {"", "Unknown"},
    };
    int placement = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer);
        NativeAdPluginSim::SetLoadedText(c.answer);
        // A placement each: the answer goes to the placement by name.
        QativeAd* ad = Make({"u"}, [&](QativeAd& a) { a.placementName = "P" + std::to_string(++placement); });
        ad->LoadAd();
        env.run.Frame();
        env.run.Frame();
        // Even an unreadable answer leaves the ad ready to show; only the network's name is lost.
        ASSERT_TRUE(ad->IsCanShowAd());
        EXPECT_EQ(ad->AdapterName(), c.network);
    }
    // One placement answered again, by another network, then by none.
    QativeAd* ad = Make({"u"});
    // An answer without a name keeps the last known one, so "{}" still gives "Second", where a new
    // placement would say "Unknown".
    const std::pair<const char*, const char*> reloads[] = {
        {R"({"mediationName":"First"})", "First"}, {R"({"mediationName":"Second"})", "Second"}, {"{}", "Second"}};
    for (const auto& [answer, network] : reloads) {
        NativeAdPluginSim::SetLoadedText(answer);
        ad->LoadAd();
        env.run.Frame();
        env.run.Frame();
        EXPECT_EQ(ad->AdapterName(), network) << answer;
    }
}
