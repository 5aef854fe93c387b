/*
 * Drives the simulated Java ad plugin through JavaBridge and checks argument types, reference
 * counts, answers sent as messages and which ad a user's close picks. AdObject makes the chain of
 * Java calls that yields a placement's ad object, and Play uses it to run short scripts of loads,
 * shows and destroys. The plugin answers on the next frame with a message to the engine object
 * named like the placement, so tests create objects with those names and step a frame before
 * looking at a listener.
 */
#include "engine/platform/JavaBridge.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Engine.h"
#include "engine/core/Object.h"

using namespace engine;

namespace {

// Records the answers in order of arrival. A load keeps the message text, which a test searches
// for the network's name; a failure is noted without its text.
class Listener : public Component {
public:
    Listener() {
        RegisterMessage("OnAdLoaded", [this](const std::string& t) { answers.push_back("loaded:" + t); });
        RegisterMessage("OnAdFailedToLoad", [this](const std::string&) { answers.push_back("failed"); });
    }
    std::vector<std::string> answers;
};

// The engine is a member, so it is built before the constructor's body and destroyed after the
// destructor's: both resets run while it exists.
struct BridgeFixture : ::testing::Test {
    BridgeFixture() { JavaBridge::Reset(); }
    ~BridgeFixture() override { JavaBridge::Reset(); }
    Engine e;
};

// The caller owns the one reference returned and must release it. The class, the manager and the
// activity are released here, so a call adds exactly one to the open references.
JavaObject AdObject(const std::string& placement) {
    JavaClass cls = JavaClass::Open(NativeAdPluginSim::kClassName);
    JavaObject manager = cls.CallStaticObject("getInstance", {});
    JavaObject activity = JavaBridge::CurrentActivity();
    JavaObject ad = manager.CallObject("getOrCreateAdInstance", {JavaValue::String(placement), activity.AsArgument()});
    activity.Release();
    manager.Release();
    cls.Release();
    return ad;
}

// The fifth argument is the close button's delay: above 0, the ad has one.
JavaArgs LoadArgs(const std::string& unit, int closeDelay = 4) {
    // Order and types must match the plugin's method, since a mismatch throws. The last of the
    // nine, at index 8, is the one a test swaps for a number.
    return {JavaValue::String(unit), JavaValue::String("layout"), JavaValue::Int(1),   JavaValue::Int(0),
            JavaValue::Int(closeDelay), JavaValue::Int(5),        JavaValue::Int(0),   JavaValue::Boolean(false),
            JavaValue::Boolean(true)};
}

JavaArgs ShowArgs() { return {JavaValue::Int(0), JavaValue::Int(0), JavaValue::Int(1), JavaValue::Int(1)}; }

// Counts the "OnAdClosed" answers its object gets.
class CloseListener : public Component {
public:
    CloseListener() {
        RegisterMessage("OnAdClosed", [this](const std::string&) { ++closed; });
    }
    int closed = 0;
};

// Plays calls written "A L1" (load with a close button after 1 s), "A L0"
// (without), "A S" (show), "A D" (destroy) for placements A and B.
void Play(const std::vector<std::string>& calls) {
    JavaClass cls = JavaClass::Open(NativeAdPluginSim::kClassName);
    JavaObject manager = cls.CallStaticObject("getInstance", {});
    for (const std::string& call : calls) {
        // In "A L1" the first character is the placement and everything from the third on is the
        // operation, here "L1"; placements must therefore be one letter long.
        const std::string placement = call.substr(0, 1), op = call.substr(2);
        JavaObject ad = AdObject(placement);
        if (op == "L1" || op == "L0") ad.Call("loadAd", LoadArgs("unit", op == "L1" ? 1 : 0));
        if (op == "S") ad.Call("showAd", ShowArgs());
        // Destroying goes through the manager by placement name, not through the ad object, whose
        // reference is still released below.
        if (op == "D") manager.Call("destroyAd", {JavaValue::String(placement)});
        ad.Release();
    }
    manager.Release();
    cls.Release();
}

}  // namespace

TEST_F(BridgeFixture, UnknownClassesAndMethodsAndWrongArgumentTypesThrow) {
    EXPECT_THROW(JavaClass::Open("com.example.Missing"), JavaException);
    JavaClass cls = JavaClass::Open(NativeAdPluginSim::kClassName);
    EXPECT_THROW(cls.CallStatic("getInstanceOf", {}), JavaException);
    JavaObject ad = AdObject("P");
    JavaArgs args = LoadArgs("u1");
    // A number passed where the plugin wants a Java boolean.
    args[8] = JavaValue::Int(1);
    EXPECT_THROW(ad.Call("loadAd", args), JavaException);
    EXPECT_THROW(ad.Call("showAd", {JavaValue::Int(0), JavaValue::Int(0), JavaValue::Int(1)}), JavaException);
    // Calls rejected for their arguments throw before they are logged, so neither failed load
    // counts as one.
    EXPECT_TRUE(NativeAdPluginSim::CallsOf("P", "loadAd").empty());
    ad.Release();
    cls.Release();
    // A released wrapper refuses further calls, even with arguments that are right.
    EXPECT_THROW(ad.Call("loadAd", LoadArgs("u1")), JavaException);
    EXPECT_THROW(cls.CallStatic("getInstance", {}), JavaException);
}

TEST_F(BridgeFixture, ReferencesStayCountedUntilReleased) {
    EXPECT_EQ(JavaBridge::OpenReferences(), 0);
    JavaObject ad = AdObject("P");
    EXPECT_EQ(JavaBridge::OpenReferences(), 1);
    // Moving hands the reference over and does not add one: the count stays at 1.
    JavaObject moved = std::move(ad);
    EXPECT_EQ(JavaBridge::OpenReferences(), 1);
    moved.Release();
    // The second release does nothing; if it counted, the total would fall to -1.
    moved.Release();
    EXPECT_EQ(JavaBridge::OpenReferences(), 0);
}

TEST_F(BridgeFixture, PluginAnswersByMessageToTheNamedObjectOnTheNextFrame) {
    Listener* listener = Object::Create("P")->AddComponent<Listener>();
    NativeAdPluginSim::SetFill("good", NativeAdFill::Fill, "NetA");
    NativeAdPluginSim::SetFill("empty", NativeAdFill::NoFill);
    NativeAdPluginSim::SetFill("broken", NativeAdFill::Throw);
    JavaObject ad = AdObject("P");

    ad.Call("loadAd", LoadArgs("good"));
    EXPECT_TRUE(listener->answers.empty());
    e.Frame();
    ASSERT_EQ(listener->answers.size(), 1u);
    // The answer is JSON text holding the network name given to SetFill, quotes included.
    EXPECT_NE(listener->answers[0].find("\"mediationName\":\"NetA\""), std::string::npos);

    ad.Call("loadAd", LoadArgs("empty"));
    EXPECT_THROW(ad.Call("loadAd", LoadArgs("broken")), JavaException);
    e.Frame();
    EXPECT_EQ(listener->answers.back(), "failed");
    // The load that threw is among the three: its arguments were right, so it was logged before
    // the scripted failure.
    EXPECT_EQ(NativeAdPluginSim::CallsOf("P", "loadAd").size(), 3u);
    ad.Release();
}

TEST_F(BridgeFixture, OnePluginObjectPerPlacementAndTheActivityIsRequired) {
    JavaClass cls = JavaClass::Open(NativeAdPluginSim::kClassName);
    JavaObject manager = cls.CallStaticObject("getInstance", {});
    // A Java null has the right type for an object argument, yet the plugin refuses it as the
    // activity.
    EXPECT_THROW(manager.Call("getOrCreateAdInstance", {JavaValue::String("P"), JavaValue::Object(nullptr)}),
                 JavaException);
    JavaObject a = AdObject("P");
    JavaObject b = AdObject("P");
    JavaObject c = AdObject("Q");
    // Two wrappers for one placement are separate references to the same Java object, so it is the
    // objects behind them that are compared.
    EXPECT_EQ(a.AsArgument().object, b.AsArgument().object);
    EXPECT_NE(a.AsArgument().object, c.AsArgument().object);

    NativeAdPluginSim::SetGetInstanceThrows(true);
    EXPECT_THROW(cls.CallStatic("getInstance", {}), JavaException);
    for (JavaObject* r : {&a, &b, &c, &manager}) r->Release();
    cls.Release();
}

// The user closes the ad on screen: the placement shown last whose latest
// load before that show had a close button, unless destroyed since.
TEST_F(BridgeFixture, ClosingTheShownAdPicksThePlacementShownLastWithACloseButton) {
    // The close button counts as it was at the show. "A S", "A L1" closes nothing, as the button
    // came after the show, while "A L1", "A S", "A L0" still closes A. A show without a button is
    // passed over, so B shown after "B L0" leaves A to be closed.
    const struct {
        std::vector<std::string> calls;
        std::string closed;  // empty: none
    } cases[] = {
        {{"A L1", "A S"}, "A"},
        {{"A L0", "A S"}, ""},
        {{"A S", "A L1"}, ""},
        {{"A L1", "A S", "A D"}, ""},
        {{"A L1", "A S", "A L0"}, "A"},
        {{"A L1", "A S", "B L1", "B S"}, "B"},
        {{"A L1", "B L1", "B S", "A S"}, "A"},
        {{"A L1", "A S", "B L1", "B S", "B D"}, "A"},
        {{"A L1", "A S", "B L0", "B S"}, "A"},
    };
    // Names must equal the placements, or the messages would find no listener. The objects serve
    // every case, which is why the counters are cleared each time round.
    auto* a = Object::Create("A")->AddComponent<CloseListener>();
    auto* b = Object::Create("B")->AddComponent<CloseListener>();
    for (const auto& c : cases) {
        std::string trace;
        for (const std::string& call : c.calls) trace += call + "; ";
        SCOPED_TRACE(trace);
        JavaBridge::Reset();
        a->closed = b->closed = 0;
        Play(c.calls);
        EXPECT_EQ(NativeAdPluginSim::CloseShownAd(), !c.closed.empty());
        e.Frame();
        // Both counters are checked, so a message sent to the wrong placement fails as well as a
        // missing one.
        EXPECT_EQ(a->closed, c.closed == "A" ? 1 : 0);
        EXPECT_EQ(b->closed, c.closed == "B" ? 1 : 0);
    }
}

// A long session: a banner reloading and showing for hours keeps the call
// log bounded, and the full-screen ad shown before all of it still closes.
TEST_F(BridgeFixture, ALongSessionsCallLogStaysBoundedAndTheShownAdStillCloses) {
    auto* inter = Object::Create("A")->AddComponent<CloseListener>();
    Play({"A L1", "A S"});
    JavaObject banner = AdObject("Banner");
    const int reloads = 20000;
    size_t most = 0;
    for (int i = 0; i < reloads; ++i) {
        // A delay of 0 means no close button, so the banner's later shows never displace A as the
        // ad to close.
        banner.Call("loadAd", LoadArgs("banner-unit", 0));
        banner.Call("showAd", ShowArgs());
        // The peak is taken on every turn because a log that drops old entries may be short again
        // at the end. The loop makes 40000 calls, and the peak must stay under 10000.
        most = std::max(most, NativeAdPluginSim::Calls().size());
    }
    banner.Release();
    EXPECT_LT(most, static_cast<size_t>(reloads) / 2) << "the log grew with the session";
    // What is dropped must be the oldest calls: the newest show has to be there still.
    ASSERT_FALSE(NativeAdPluginSim::Calls().empty());
    EXPECT_EQ(NativeAdPluginSim::Calls().back().placement, "Banner");
    EXPECT_EQ(NativeAdPluginSim::Calls().back().method, "showAd");
    EXPECT_TRUE(NativeAdPluginSim::CallsOf("A", "showAd").empty()) << "the old show has left the log";

    // With A's show gone from the log, the ad on screen must be remembered apart from it.
    EXPECT_TRUE(NativeAdPluginSim::CloseShownAd());
    e.Frame();
    EXPECT_EQ(inter->closed, 1);
}

// A closed ad is off the screen: closing again closes the one shown before
// it, if any is still up, and never the same one twice.
TEST_F(BridgeFixture, AnAdClosedOnceIsNotClosedAgain) {
    auto* a = Object::Create("A")->AddComponent<CloseListener>();
    auto* b = Object::Create("B")->AddComponent<CloseListener>();
    // In the second case the first close takes B, shown last, and the second takes A; a third
    // finds nothing.
    const struct {
        std::vector<std::string> calls;
        int closes, aClosed, bClosed;
    } cases[] = {
        {{"A L1", "A S"}, 1, 1, 0},
        {{"A L1", "A S", "B L1", "B S"}, 2, 1, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.closes);
        JavaBridge::Reset();
        a->closed = b->closed = 0;
        Play(c.calls);
        // No frame runs between the closes, so an ad must count as closed at the call itself, not
        // when its message is delivered.
        for (int i = 0; i < c.closes; ++i) EXPECT_TRUE(NativeAdPluginSim::CloseShownAd());
        EXPECT_FALSE(NativeAdPluginSim::CloseShownAd());
        e.Frame();
        EXPECT_EQ(a->closed, c.aClosed);
        EXPECT_EQ(b->closed, c.bClosed);
    }
}
