/*
 * Runs popup animations and text translation through engine frames and checks what they leave on
 * the objects. The fixture stores a two-line English table, then makes an inactive popup and a
 * UIManager on a separate object. The tests call the panel or list texts, advance frames through
 * env, and read the popup's x scale, a call counter or the Text strings. Texts are translated on
 * the first frame, so they must be listed before it runs.
 */
#include "Scripts/UIManager.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "FrameworkTestEnv.h"
#include "Scripts/LanguageManager.h"
#include "engine/core/Object.h"
#include "engine/log/Log.h"
#include "engine/scene/SceneManager.h"
#include "engine/time/Time.h"
#include "engine/ui/Graphics.h"

using engine::Object;

namespace {

class UIManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        env.PutLanguage("english", "shop_title;Ticket Shop\nshop_life;Extra heart\n");
        popup = Object::Create("Popup");
        popup->SetActive(false);
        panel = Object::Create("Panel")->AddComponent<UIManager>();
    }
    float Scale() const { return popup->GetTransform().LocalScale().x; }

    FrameworkTestEnv env;
    Object* popup = nullptr;
    UIManager* panel = nullptr;
};

}  // namespace

TEST_F(UIManagerTest, OpeningOvershootsAndRunsTheCallOnceAfterOneSecond) {
    int calls = 0;
    panel->OpenPopup(popup, [&] { ++calls; });
    EXPECT_TRUE(popup->ActiveSelf());
    EXPECT_EQ(Scale(), 0.0f);
    float largest = 0;
    // Stops just short of the one second, so the counter must still be 0. The peak is sampled
    // every frame because the overshoot has settled back to 1 by the end.
    while (engine::Time::Now() < 0.95f) {
        env.Run().Frame();
        largest = std::max(largest, Scale());
    }
    EXPECT_EQ(calls, 0);
    EXPECT_GT(largest, 1.0f);
    env.Run().RunSeconds(0.1f);
    EXPECT_EQ(calls, 1);
    EXPECT_FLOAT_EQ(Scale(), 1.0f);
    // A further second would expose a call that repeats.
    env.Run().RunSeconds(1.0f);
    EXPECT_EQ(calls, 1);
}

TEST_F(UIManagerTest, ClosingShrinksInHalfASecondAndLeavesThePopupActive) {
    popup->SetActive(true);
    int calls = 0;
    panel->ClosePopup(popup, [&] { ++calls; });
    // 0.45 s is inside the half second and 0.55 s is past it, so the two checks bracket the moment
    // the call runs.
    env.Run().RunSeconds(0.45f);
    EXPECT_GT(Scale(), 0.0f);
    EXPECT_EQ(calls, 0);
    env.Run().RunSeconds(0.1f);
    EXPECT_EQ(Scale(), 0.0f);
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(popup->ActiveSelf());

    // Without a call it only shrinks.
    panel->OpenPopup(popup);
    // Lets the one-second opening finish, so the close starts from full scale.
    env.Run().RunSeconds(1.1f);
    panel->ClosePopup(popup);
    env.Run().RunSeconds(0.6f);
    EXPECT_EQ(Scale(), 0.0f);
}

TEST_F(UIManagerTest, StartTranslatesEveryListedTextAndSkipsAMissingOne) {
    Object::Create("Language")->AddComponent<LanguageManager>();
    auto* title = Object::Create("Title")->AddComponent<engine::Text>();
    auto* life = Object::Create("Life")->AddComponent<engine::Text>();
    auto* unknown = Object::Create("Unknown")->AddComponent<engine::Text>();
    // The null entry stands before a valid one with the same key: a loop that stopped at it would
    // leave life untranslated. A key missing from the table shows up as its own name.
    panel->list_text = {{"shop_title", title}, {"shop_life", nullptr}, {"shop_life", life}, {"no_such_key", unknown}};
    env.Run().Frame();
    EXPECT_EQ(title->text, "Ticket Shop");
    EXPECT_EQ(life->text, "Extra heart");
    EXPECT_EQ(unknown->text, "no_such_key");
    EXPECT_TRUE(engine::Log::Contains("no text for key 'shop_life'"));
}

TEST_F(UIManagerTest, ListedTextsComeFromSceneData) {
    // In scene data the Value is an object path, resolved to the Text on that object.
    engine::SceneManager::SetSceneData("hub", R"({"objects":[
        {"name":"Language","components":[{"type":"LanguageManager"}]},
        {"name":"Shop","components":[{"type":"UIManager","list_text":[{"Key":"shop_title","Value":"Shop/Title"}]}],
         "children":[{"name":"Title","components":[{"type":"Text"}]}]}]})");
    ASSERT_TRUE(engine::SceneManager::LoadFirstScene("hub"));
    env.Run().Frame();
    Object* title = Object::Find("Shop/Title");
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->GetComponent<engine::Text>()->text, "Ticket Shop");
}
