#include "engine/platform/JavaBridge.h"

#include <gtest/gtest.h>

#include "engine/core/Component.h"
#include "engine/core/Engine.h"
#include "engine/core/Object.h"

using namespace engine;

namespace {

class Listener : public Component {
public:
    Listener() {
        RegisterMessage("OnAdLoaded", [this](const std::string& t) { answers.push_back("loaded:" + t); });
        RegisterMessage("OnAdFailedToLoad", [this](const std::string&) { answers.push_back("failed"); });
    }
    std::vector<std::string> answers;
};

struct BridgeFixture : ::testing::Test {
    BridgeFixture() { JavaBridge::Reset(); }
    ~BridgeFixture() override { JavaBridge::Reset(); }
    Engine e;
};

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

JavaArgs LoadArgs(const std::string& unit) {
    return {JavaValue::String(unit), JavaValue::String("layout"), JavaValue::Int(1),   JavaValue::Int(0),
            JavaValue::Int(4),       JavaValue::Int(5),           JavaValue::Int(0),   JavaValue::Boolean(false),
            JavaValue::Boolean(true)};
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
    EXPECT_TRUE(NativeAdPluginSim::CallsOf("P", "loadAd").empty());
    ad.Release();
    cls.Release();
    EXPECT_THROW(ad.Call("loadAd", LoadArgs("u1")), JavaException);
    EXPECT_THROW(cls.CallStatic("getInstance", {}), JavaException);
}

TEST_F(BridgeFixture, ReferencesStayCountedUntilReleased) {
    EXPECT_EQ(JavaBridge::OpenReferences(), 0);
    JavaObject ad = AdObject("P");
    EXPECT_EQ(JavaBridge::OpenReferences(), 1);
    JavaObject moved = std::move(ad);
    EXPECT_EQ(JavaBridge::OpenReferences(), 1);
    moved.Release();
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
    EXPECT_NE(listener->answers[0].find("\"mediationName\":\"NetA\""), std::string::npos);

    ad.Call("loadAd", LoadArgs("empty"));
    EXPECT_THROW(ad.Call("loadAd", LoadArgs("broken")), JavaException);
    e.Frame();
    EXPECT_EQ(listener->answers.back(), "failed");
    EXPECT_EQ(NativeAdPluginSim::CallsOf("P", "loadAd").size(), 3u);
    ad.Release();
}

TEST_F(BridgeFixture, OnePluginObjectPerPlacementAndTheActivityIsRequired) {
    JavaClass cls = JavaClass::Open(NativeAdPluginSim::kClassName);
    JavaObject manager = cls.CallStaticObject("getInstance", {});
    EXPECT_THROW(manager.Call("getOrCreateAdInstance", {JavaValue::String("P"), JavaValue::Object(nullptr)}),
                 JavaException);
    JavaObject a = AdObject("P");
    JavaObject b = AdObject("P");
    JavaObject c = AdObject("Q");
    EXPECT_EQ(a.AsArgument().object, b.AsArgument().object);
    EXPECT_NE(a.AsArgument().object, c.AsArgument().object);

    NativeAdPluginSim::SetGetInstanceThrows(true);
    EXPECT_THROW(cls.CallStatic("getInstance", {}), JavaException);
    for (JavaObject* r : {&a, &b, &c, &manager}) r->Release();
    cls.Release();
}
