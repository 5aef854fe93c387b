/*
 * Checks how Singleton finds, makes, keeps and forgets its one component, using an empty probe
 * type. Each test builds its own Engine first, since the probe lives on an object of that run.
 * Exists is asked before Instance wherever absence matters, because Instance would make the
 * missing object.
 */
#include "Scripts/Singleton.h"

#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/scene/SceneManager.h"

using engine::Object;
using engine::SceneManager;

struct SingletonProbe : Singleton<SingletonProbe> {};
// Registration lets scene text create the probe by its type name, as the "with" scene does.
BW_REGISTER_COMPONENT(SingletonProbe);

TEST(Singleton, MakesAnObjectNamedAfterTheTypeOnceAndKeepsIt) {
    engine::Engine e;
    SingletonProbe* made = SingletonProbe::Instance();
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->GetObject()->Name(), "SingletonProbe");
    EXPECT_EQ(SingletonProbe::Instance(), made);
    EXPECT_EQ(Object::FindAll<SingletonProbe>().size(), 1u);
    EXPECT_TRUE(SingletonProbe::Exists());
}

TEST(Singleton, PrefersTheSceneComponentAndLooksAgainAfterASceneChange) {
    engine::Engine e;
    SceneManager::SetSceneData("with", R"({"objects":[{"name":"Holder","components":[{"type":"SingletonProbe"}]}]})");
    SceneManager::SetSceneData("without", R"({"objects":[]})");
    ASSERT_TRUE(SceneManager::LoadFirstScene("with"));
    e.Frame();
    SingletonProbe* first = SingletonProbe::Instance();
    EXPECT_EQ(first->GetObject()->Name(), "Holder");

    // Frames are run after the request so that the change of scene is complete before the kept
    // component is looked for.
    SceneManager::LoadScene("without");
    e.Frame();
    e.Frame();
    EXPECT_FALSE(SingletonProbe::Exists());
    SingletonProbe* second = SingletonProbe::Instance();
    EXPECT_EQ(second->GetObject()->Name(), "SingletonProbe");
    EXPECT_EQ(SceneManager::SceneOf(second->GetObject()).name, "without");
}

TEST(Singleton, ResetForgetsTheKeptOne) {
    engine::Engine e;
    SingletonProbe* made = SingletonProbe::Instance();
    made->Reset();
    EXPECT_FALSE(SingletonProbe::Exists());
    // Found again in the scene, not made a second time.
    EXPECT_EQ(SingletonProbe::Instance(), made);
}

TEST(Singleton, ANewEngineRunNeverAnswersTheOldOne) {
    {
        engine::Engine e;
        SingletonProbe::Instance();
    }
    // The first engine ended with the block above, so the two runs never overlap.
    engine::Engine e;
    // An unrelated object in the slot the old instance had.
    Object::Create("Other");
    EXPECT_FALSE(SingletonProbe::Exists());
    EXPECT_EQ(SingletonProbe::Instance()->GetObject()->Name(), "SingletonProbe");
}
