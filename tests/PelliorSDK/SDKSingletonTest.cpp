/*
 * Checks the life cycle of an SDKSingleton service: created on first lookup or adopted from the
 * scene, kept across scene loads, and not made again once destroyed. ServiceProbe records its own
 * creation, and small JSON scenes decide whether zero, one or two probes exist before the first
 * Instance call. That first call matters, because it settles which object, if any, is kept. Each
 * Engine object is a separate run, and the singleton's state starts over with it.
 */
#include "PelliorSDK/SDKSingleton.h"

#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/scene/SceneManager.h"

using engine::Object;
using engine::SceneManager;

namespace {
struct ServiceProbe : SDKSingleton<ServiceProbe> {
    // Static, so it outlives an engine run; a test that reads the count must zero it first.
    static inline int created = 0;
    static inline ServiceProbe* seenDuringCreation = nullptr;
    void OnCreate() override {
        ++created;
        // A lookup of the same type from inside its own creation passes the lock.
        seenDuringCreation = ServiceProbe::Instance();
    }
};
}  // namespace
// Lets the scene data below create the probe by its type name.
BW_REGISTER_COMPONENT(ServiceProbe);

namespace {
const char* kTwoProbes = R"({"objects":[
  {"name":"A","components":[{"type":"ServiceProbe"}]},
  {"name":"B","components":[{"type":"ServiceProbe"}]}]})";
const char* kOneProbe = R"({"objects":[{"name":"Holder","components":[{"type":"ServiceProbe"}]}]})";
const char* kEmpty = R"({"objects":[]})";
}  // namespace

TEST(SDKSingleton, CreatesOneNamedObjectThatSurvivesLoads) {
    engine::Engine e;
    SceneManager::SetSceneData("sdk_empty", kEmpty);
    ASSERT_TRUE(SceneManager::LoadFirstScene("sdk_empty"));
    ServiceProbe::created = 0;
    ServiceProbe* made = ServiceProbe::Instance();
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->GetObject()->Name(), "(singleton) ServiceProbe");
    // The lookup made inside OnCreate already returned the final object instead of starting a
    // second creation.
    EXPECT_EQ(ServiceProbe::seenDuringCreation, made);
    EXPECT_EQ(ServiceProbe::Instance(), made);
    EXPECT_EQ(ServiceProbe::created, 1);

    SceneManager::LoadScene("sdk_empty");
    e.RunFrames(2);
    EXPECT_EQ(ServiceProbe::Instance(), made);
    // The load neither destroyed the service nor led to a second one.
    EXPECT_EQ(Object::FindAll<ServiceProbe>().size(), 1u);
}

TEST(SDKSingleton, KeepsTheOneFoundButNeitherOfTwo) {
    {
        // The scope ends this engine before the next one is built.
        engine::Engine e;
        SceneManager::SetSceneData("sdk_one", kOneProbe);
        SceneManager::SetSceneData("sdk_empty", kEmpty);
        ASSERT_TRUE(SceneManager::LoadFirstScene("sdk_one"));
        // The probe in the scene is adopted, not duplicated: its object is still called "Holder",
        // and after this lookup it survives the load of the empty scene.
        ServiceProbe* found = ServiceProbe::Instance();
        ASSERT_NE(found, nullptr);
        EXPECT_EQ(found->GetObject()->Name(), "Holder");
        SceneManager::LoadScene("sdk_empty");
        e.RunFrames(2);
        EXPECT_EQ(ServiceProbe::Instance(), found);
    }
    {
        engine::Engine e;
        SceneManager::SetSceneData("sdk_two", kTwoProbes);
        ASSERT_TRUE(SceneManager::LoadFirstScene("sdk_two"));
        // With two candidates the lookup still answers with the first, but keeps neither of them
        // across loads.
        ServiceProbe* first = ServiceProbe::Instance();
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(first->GetObject()->Name(), "A");
        SceneManager::LoadScene("sdk_empty");
        e.RunFrames(2);
        // Neither was kept: both went with their scene, and a destroyed
        // service is never handed out or made again.
        EXPECT_EQ(Object::Find("A"), nullptr);
        EXPECT_EQ(Object::Find("B"), nullptr);
        EXPECT_EQ(ServiceProbe::Instance(), nullptr);
    }
}

TEST(SDKSingleton, AnswersNothingOnceDestroyedAndMakesNoOther) {
    {
        engine::Engine e;
        ServiceProbe* made = ServiceProbe::Instance();
        ASSERT_NE(made, nullptr);
        Object::Destroy(made->GetObject());
        // The frame lets the destruction take effect before the lookup.
        e.Frame();
        EXPECT_EQ(ServiceProbe::Instance(), nullptr);
        e.RunFrames(3);
        EXPECT_EQ(ServiceProbe::Instance(), nullptr);
        EXPECT_TRUE(Object::FindAll<ServiceProbe>(true).empty());
    }
    // A new engine run starts afresh.
    engine::Engine e;
    EXPECT_NE(ServiceProbe::Instance(), nullptr);
}
