/*
 * Runs a banner strip component against a simulated ad plugin, stepping frames by hand, and
 * compares the events the strip raises with the Java calls the plugin recorded. A load asked at
 * start is answered in the following frame, so tests step frames before looking at a result. Calls
 * are filed under the strip's placement name, "Banner" unless a test sets another, which is how
 * two strips are told apart. An event log hears just what happens after it is created, so its
 * place in a test decides which events are expected.
 */
#include "Base/Ads/Scripts/QativeBanner.h"

#include <gtest/gtest.h>

#include "Base/Ads/NativeAdTestEnv.h"

using namespace engine;
using Ev = QativeBanner::AdEvent;
using Pos = QativeBanner::BannerPosition;

namespace {

struct Strip : ::testing::Test {
    NativeAdTestEnv env;
    // The ids are stored before the test's own callback runs, so that callback can still override
    // them. They are moved out of the captured parameter, so the lambda is good for a single run
    // per call.
    QativeBanner* Make(std::vector<std::string> ids, const std::function<void(QativeBanner&)>& more = {}) {
        return env.Make<QativeBanner>([&](QativeBanner& b) {
            b.priorityAdUnitIds = std::move(ids);
            // Calling an empty std::function would throw std::bad_function_call, and the default
            // argument is empty.
            if (more) more(b);
        });
    }
    // Collects the integer arguments of the newest showAd under "Banner". When nothing was shown
    // the result is an empty list, so a comparison fails normally instead of back() reading an
    // empty vector. Comparing whole vectors also checks the number of arguments.
    static std::vector<int> LastShow() {
        auto shows = NativeAdTestEnv::Calls("Banner", "showAd");
        if (shows.empty()) return {};
        std::vector<int> v;
        for (const JavaValue& a : shows.back().args) v.push_back(a.i);
        return v;
    }
};

}  // namespace

TEST_F(Strip, LoadsOnStartAndShowsInTheSafeArea) {
    struct Case {
        const char* name;
        Rect safe;
        Pos position;
        int height, margin, offset;
        std::vector<int> rect;  // x, yTop, w, h
    };
    // The safe area's y counts up from the bottom edge, while the expected yTop counts down from
    // the top. For the notched screen, y = 100 is the bottom inset and 1920 - 100 - 1770 = 50 is
    // left at the top.
    const Rect full{0, 0, 1080, 1920};
    // 100 px bottom inset, 50 px top inset.
    const Rect notched{0, 100, 1080, 1770};
    for (const Case& c : {
             // On the full screen, 1920 - 90 - 1 = 1829. With the insets the expected y is 1770 -
             // 90 = 1680 at the bottom and 0 at the top. A margin counts on both sides: 40 gives a
             // width of 1080 - 80 = 1000, while 600 would give -120 and is raised to 1. A height
             // of 0 is raised to 1 as well.
             Case{"defaults sit one pixel above the bottom", full, Pos::Bottom, 90, 0, 0, {0, 1829, 1080, 90}},
             Case{"bottom inset", notched, Pos::Bottom, 90, 0, 0, {0, 1680, 1080, 90}},
             Case{"offset from the top", full, Pos::Top, 90, 0, 12, {0, 12, 1080, 90}},
             Case{"top below a notch", notched, Pos::Top, 90, 0, 0, {0, 0, 1080, 90}},
             Case{"flat strip", full, Pos::Top, 0, 0, 0, {0, 0, 1080, 1}},
             Case{"margins wider than the screen", full, Pos::Top, 1, 600, -5, {600, 0, 1, 1}},
             Case{"negative offset counts as none", full, Pos::Bottom, 90, 40, -30, {40, 1829, 1000, 90}},
         }) {
        SCOPED_TRACE(c.name);
        // Recorded calls outlive a case. Without this, a strip that failed to show could be judged
        // by the previous case's rectangle.
        NativeAdPluginSim::ClearCalls();
        Platform::SetSafeArea(c.safe);
        QativeBanner* b = Make({"u"}, [&](QativeBanner& s) {
            s.position = c.position;
            s.bannerHeightPx = c.height;
            s.horizontalMarginPx = c.margin;
            s.verticalOffsetPx = c.offset;
        });
        // Subscribed between creation and the first frame, because the start in that frame already
        // raises LoadRequest.
        EventLog<Ev> log(*b);
        env.run.Frame();  // start: the load is asked
        EXPECT_EQ(log.events, std::vector<Ev>{Ev::LoadRequest});
        env.run.Frame();  // the answer: loaded, then shown
        EXPECT_EQ(log.events, (std::vector<Ev>{Ev::LoadRequest, Ev::LoadAvaiable, Ev::ShowRequest, Ev::ShowSuccess}));
        EXPECT_EQ(LastShow(), c.rect);
        EXPECT_TRUE(b->IsReady());
        // The extra frame lets the destruction finish before the next case builds another strip
        // under the same placement name.
        Object::Destroy(b->GetObject());
        env.run.Frame();
    }
}

TEST_F(Strip, BlankIdsAreSkippedAndALaterLoadIsAccepted) {
    QativeBanner* b = Make({" ", "", "\t "}, [](QativeBanner& s) { s.loadOnStart = false; });
    EventLog<Ev> log(*b);
    int allFailed = 0;
    Subscription s = b->onAllIdsFailed.Subscribe([&] { ++allFailed; });
    b->LoadAd();
    // The whole list is rejected inside LoadAd itself: both events are there without a frame
    // having run, and the plugin was not asked.
    EXPECT_EQ(log.events, (std::vector<Ev>{Ev::LoadRequest, Ev::LoadNotAvaiable}));
    EXPECT_EQ(allFailed, 1);
    EXPECT_TRUE(NativeAdTestEnv::Calls("Banner", "loadAd").empty());

    b->priorityAdUnitIds = {" ", "real"};
    b->LoadAd();
    env.run.Frame();
    auto loads = NativeAdTestEnv::Calls("Banner", "loadAd");
    ASSERT_EQ(loads.size(), 1u);
    EXPECT_EQ(loads[0].args[0].s, "real");
    // The logged index is the position in the configured list, blanks included, so "real" after
    // one blank entry is ID[1].
    EXPECT_TRUE(Log::Contains("[QativeBanner] [QBanner/Banner] Load try ID[1] = real"));
    EXPECT_TRUE(b->IsReady());
}

TEST_F(Strip, FailuresAndNoIdsEndTheLoadWithoutTouchingTheNextStart) {
    NativeAdPluginSim::SetFill("a", NativeAdFill::NoFill);
    NativeAdPluginSim::SetFill("b", NativeAdFill::Throw);
    // A refresh period shorter than the ten seconds run below, so a refresh wrongly started by the
    // failed load would show up as extra loadAd calls.
    QativeBanner* b = Make({"a", "b"}, [](QativeBanner& s) { s.autoRefreshSeconds = 5; });
    EventLog<Ev> log(*b);
    int allFailed = 0;
    Subscription s = b->onAllIdsFailed.Subscribe([&] { ++allFailed; });
    env.run.RunFrames(3);
    // The two ids fail in different ways, yet listeners see one request and one final answer; the
    // failure of a single id raises no event of its own.
    EXPECT_EQ(log.events, (std::vector<Ev>{Ev::LoadRequest, Ev::LoadNotAvaiable}));
    EXPECT_EQ(allFailed, 1);
    EXPECT_TRUE(Log::Contains("loadAd exception: "));
    // A failed load starts no refresh; the throwing call counts as asked.
    env.run.RunSeconds(10);
    EXPECT_EQ(NativeAdTestEnv::Calls("Banner", "loadAd").size(), 2u);

    // An empty list is treated differently from a list of blanks: the load aborts before any
    // event, so onAllIdsFailed stays at 1 and the status keeps the result of the previous load.
    b->priorityAdUnitIds.clear();
    b->LoadAd();
    EXPECT_TRUE(Log::Contains("No ad unit IDs configured. Abort load."));
    EXPECT_EQ(allFailed, 1);
    EXPECT_EQ(b->Status(), Ev::LoadNotAvaiable);
}

TEST_F(Strip, RefreshesOnItsOwnPeriodOnlyWhenOneIsSet) {
    // Both strips use the same unit id, so the separate placement name is what keeps their plugin
    // calls countable apart.
    QativeBanner* still = Make({"u"}, [](QativeBanner& s) { s.placementName = "Still"; });
    QativeBanner* cycling = Make({"u"}, [](QativeBanner& s) { s.autoRefreshSeconds = 5; });
    env.run.RunFrames(2);
    ASSERT_TRUE(still->IsReady());
    ASSERT_TRUE(cycling->IsReady());
    // 4.5 s stays below the 5 s period and the next second takes the total to 5.5 s, leaving half
    // a second either side for the frames spent loading.
    env.run.RunSeconds(4.5f);
    EXPECT_TRUE(NativeAdTestEnv::Calls("Banner", "destroyAd").empty());
    env.run.RunSeconds(1.0f);
    EXPECT_EQ(NativeAdTestEnv::Calls("Banner", "destroyAd").size(), 1u);
    // A refresh destroys the old ad first and then loads and shows again, which needs a few frames
    // and brings both counts from 1 to 2.
    env.run.RunFrames(3);
    EXPECT_EQ(NativeAdTestEnv::Calls("Banner", "loadAd").size(), 2u);
    EXPECT_EQ(NativeAdTestEnv::Calls("Banner", "showAd").size(), 2u);
    env.run.RunSeconds(30);
    EXPECT_TRUE(NativeAdTestEnv::Calls("Still", "destroyAd").empty());
    EXPECT_FALSE(still->IsRefreshing());
}

TEST_F(Strip, AShowDuringAShowKeepsTheNewCallbackAndShowsOnce) {
    QativeBanner* b = Make({"u"}, [](QativeBanner& s) { s.showOnLoaded = false; });
    env.run.RunFrames(2);
    std::vector<Ev> second;
    bool asked = false;
    b->ShowAd([&](Ev e) {
        // The flag stops the outer callback from nesting another ShowAd should it receive
        // ShowRequest again.
        if (e == Ev::ShowRequest && !asked) {
            asked = true;
            b->ShowAd([&](Ev e2) { second.push_back(e2); });
        }
    });
    EXPECT_EQ(NativeAdTestEnv::Calls("Banner", "showAd").size(), 1u);
    // The inner call replaces the callback while the first show is still under way. It therefore
    // gets the outcome of that show, but no ShowRequest of its own.
    EXPECT_EQ(second, std::vector<Ev>{Ev::ShowSuccess});

    // The plugin's exception has to be caught inside ShowAd and turned into a status and a log
    // line; otherwise it would end the test here.
    NativeAdPluginSim::SetShowThrows(true);
    b->ShowAd();
    EXPECT_EQ(b->Status(), Ev::ShowFailed);
    EXPECT_TRUE(Log::Contains("[QativeBanner] [QBanner/Banner] showAd exception: "));
}

TEST_F(Strip, DestroyingTheComponentDropsThePluginAdAndReportsIt) {
    QativeBanner* b = Make({"u"});
    env.run.RunFrames(2);
    // Created after the strip has loaded and shown, so Destroyed is the single event left to hear.
    EventLog<Ev> log(*b);
    Object::Destroy(b->GetObject());
    env.run.Frame();
    EXPECT_EQ(log.events, std::vector<Ev>{Ev::Destroyed});
    EXPECT_EQ(NativeAdTestEnv::Calls("Banner", "destroyAd").size(), 1u);
    // Java references taken while loading and showing must be given back by the time the strip is
    // gone.
    EXPECT_EQ(JavaBridge::OpenReferences(), 0);
}

TEST_F(Strip, AsksThePluginForNothingUntilConsentAllowsAdRequests) {
    // The other tests load without touching consent, so the state has to be cleared here before
    // the strip is made.
    ConsentSim::Reset();
    ConsentSim::SetScenario(ConsentScenario::RequiredAccept);
    QativeBanner* b = Make({"u"});
    env.run.RunFrames(3);
    EXPECT_TRUE(NativeAdTestEnv::Calls("Banner", "loadAd").empty()) << "consent not gathered yet";
    b->LoadAd();
    EXPECT_TRUE(NativeAdTestEnv::Calls("Banner", "loadAd").empty());
    // The form is answered with consent: the strip loads and shows by itself.
    Consent::Update({}, {});
    Consent::LoadAndShowFormIfRequired({});
    env.run.RunFrames(3);
    // Both the start and the manual LoadAd were held back, yet one load goes out: waiting requests
    // do not add up.
    EXPECT_EQ(NativeAdTestEnv::Calls("Banner", "loadAd").size(), 1u);
    EXPECT_EQ(NativeAdTestEnv::Calls("Banner", "showAd").size(), 1u);
}
