/*
 * Checks how GameData reads and writes stored progress, and which instance answers Instance().
 * Out-of-range or wrongly typed values are logged and replaced in the result, while the store
 * keeps them. Writes are compared with the stored value and saved at once when they differ. Each
 * test builds its own FrameworkTestEnv first, since that opens the store and starts the engine run
 * the calls depend on.
 */
#include "Scripts/GameData.h"

#include <gtest/gtest.h>

#include "FrameworkTestEnv.h"
#include "engine/log/Log.h"
#include "engine/scene/SceneManager.h"
#include "engine/store/SettingsStore.h"

using engine::SceneManager;
using engine::Settings;

namespace {

struct IntProperty {
    const char* key;
    int32_t (GameData::*get)();
    void (GameData::*set)(int32_t);
};

// The keys are spelled out here instead of taken from GameData, so a changed key, which would lose
// stored progress, fails a test.
const IntProperty kIntProperties[] = {
    {"Ticket", &GameData::GetTicket, &GameData::SetTicket},
    {"Bear_lv1", &GameData::GetBearlevel1, &GameData::SetBearlevel1},
    {"Bear_lv2", &GameData::GetBearlevel2, &GameData::SetBearlevel2},
    {"Bear_lv3", &GameData::GetBearlevel3, &GameData::SetBearlevel3},
    {"Bear_lv4", &GameData::GetBearlevel4, &GameData::SetBearlevel4},
    {"bestCoins", &GameData::GetBestCoin, &GameData::SetBestCoin},
    {"tutorial", &GameData::GetTutorial, &GameData::SetTutorial},
    {"bear", &GameData::GetBear, &GameData::SetBear},
};

constexpr const char* kSceneWithGameData =
    R"({"objects":[{"name":"GameManager","components":[{"type":"GameData"}]}]})";

}  // namespace

TEST(GameData, FreshInstallReadsTheDefaults) {
    FrameworkTestEnv env;
    GameData* data = GameData::Instance();
    for (const IntProperty& p : kIntProperties) EXPECT_EQ((data->*p.get)(), 0) << p.key;
    EXPECT_EQ(data->GetLang(), "english");
    EXPECT_EQ(data->GetMaxHealth(), 3);
}

TEST(GameData, EachPropertyReadsAndWritesItsOwnKey) {
    FrameworkTestEnv env;
    GameData* data = GameData::Instance();
    // Distinct values, so a property that reads a neighbour's key shows;
    // small enough for the bear counts.
    int32_t value = 1;
    // Written straight to the store, past GameData: 1 for Ticket up to 8 for bear. Bear_lv4 gets
    // 5, inside its 0..8, so the reads below are not clamped.
    for (const IntProperty& p : kIntProperties) Settings::SetInt(p.key, value++);
    value = 1;
    for (const IntProperty& p : kIntProperties) EXPECT_EQ((data->*p.get)(), value++) << p.key;

    value = 101;
    // The setters do not clamp: Bear_lv1 is given 102 and stored as 102. The check below therefore
    // reads Settings, as the getter would answer 8.
    for (const IntProperty& p : kIntProperties) (data->*p.set)(value++);
    EXPECT_FALSE(Settings::Store().HasUnsavedChanges());
    value = 101;
    for (const IntProperty& p : kIntProperties) EXPECT_EQ(Settings::GetInt(p.key), value++) << p.key;

    data->SetLang("japanese");
    EXPECT_EQ(Settings::GetString("lang"), "japanese");
    EXPECT_FALSE(Settings::Store().HasUnsavedChanges());
}

TEST(GameData, ABearCountOutsideTheGameIsSaidAndReadAsItsNearestEnd) {
    FrameworkTestEnv env;
    engine::Log::ClearLines();
    Settings::SetInt("bear", -1);
    Settings::SetInt("Bear_lv1", 1000000);
    GameData* data = GameData::Instance();
    EXPECT_EQ(data->GetBear(), 0);
    EXPECT_EQ(data->GetBearlevel1(), GameData::kBearsPerLevel);
    // Read a second time so that the count of 1 below shows the message is not repeated on a later
    // read.
    EXPECT_EQ(data->GetBearlevel1(), GameData::kBearsPerLevel);
    EXPECT_TRUE(engine::Log::Contains("GameData: stored 'bear' is -1, outside 0..32; read as 0"));
    EXPECT_EQ(engine::Log::Count("GameData: stored 'Bear_lv1' is 1000000, outside 0..8; read as 8"), 1u);
    // The store keeps what it holds.
    EXPECT_EQ(Settings::GetInt("Bear_lv1"), 1000000);
}

TEST(GameData, ALanguageStoredAsANumberIsSaidAndReadAsEnglish) {
    FrameworkTestEnv env;
    engine::Log::ClearLines();
    Settings::SetInt("lang", 3);
    EXPECT_EQ(GameData::Instance()->GetLang(), "english");
    EXPECT_TRUE(engine::Log::Contains("GameData: stored 'lang' is not text; read as english"));
    EXPECT_EQ(Settings::GetInt("lang"), 3);
}

TEST(GameData, AWriteIsComparedWithTheStoredValueNotAStaleCopy) {
    FrameworkTestEnv env;
    Settings::SetInt("Ticket", 5);
    Settings::Save();
    env.Restart();
    // Never read in this run: the cached copy still says 0.
    GameData::Instance()->SetTicket(0);
    // The default of -1 tells a stored 0 from a missing key.
    EXPECT_EQ(Settings::GetInt("Ticket", -1), 0);
    EXPECT_FALSE(Settings::Store().HasUnsavedChanges());

    // Written under the same key by another path since the last read.
    GameData* data = GameData::Instance();
    data->SetTutorial(1);
    Settings::SetInt("tutorial", 2);
    // The last value written through GameData was also 1; comparing with that copy would skip this
    // write and leave 2 in the store.
    data->SetTutorial(1);
    EXPECT_EQ(Settings::GetInt("tutorial"), 1);
}

TEST(GameData, AnUnchangedWriteLeavesTheStoreAlone) {
    FrameworkTestEnv env;
    GameData* data = GameData::Instance();
    data->SetTutorial(1);
    // A pending change elsewhere shows whether the second write saved.
    Settings::SetInt("unrelated", 1);
    data->SetTutorial(1);
    EXPECT_TRUE(Settings::Store().HasUnsavedChanges());
}

TEST(GameData, TheSceneComponentIsKeptAndMaxHealthOutlivesItsScene) {
    FrameworkTestEnv env;
    SceneManager::SetSceneData("level_1", kSceneWithGameData);
    SceneManager::SetSceneData("hub", kSceneWithGameData);
    ASSERT_TRUE(SceneManager::LoadFirstScene("level_1"));
    env.Run().Frame();
    GameData* kept = GameData::Instance();
    EXPECT_EQ(kept->GetObject()->Name(), "GameManager");
    // 4 differs from the default 3, so the value read after the scene change shows which component
    // answers.
    kept->SetMaxHealth(4);

    SceneManager::LoadScene("hub");
    env.Run().RunFrames(2);
    GameData* after = GameData::Instance();
    ASSERT_NE(after, nullptr);
    EXPECT_EQ(after->GetMaxHealth(), 4);
    // Still the kept one's values, not the new scene's fresh component.
    EXPECT_NE(after, engine::Object::FindFirst<GameData>());
    EXPECT_EQ(GameData::Instance(), after);

    env.Restart();
    // Max health is not part of the stored data: a new run on the same store starts at 3 again.
    EXPECT_EQ(GameData::Instance()->GetMaxHealth(), 3);
}

TEST(GameData, WithNoneLoadedAProcessWideOneAnswers) {
    FrameworkTestEnv env;
    // Asked before a scene is loaded, Instance() settles on one without an object and stays with
    // it. In the test above it was first asked after a scene frame and gave the scene's component.
    GameData* data = GameData::Instance();
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->GetObject(), nullptr);
    data->SetMaxHealth(5);
    // A scene component arriving later does not replace it.
    SceneManager::SetSceneData("hub", kSceneWithGameData);
    ASSERT_TRUE(SceneManager::LoadFirstScene("hub"));
    env.Run().Frame();
    EXPECT_EQ(GameData::Instance(), data);
    EXPECT_EQ(GameData::Instance()->GetMaxHealth(), 5);
}
