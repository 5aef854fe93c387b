/*
 * Checks how language files become a table of texts, how the manager picks, switches and stores a
 * language, and how names in the language lists are drawn. Most tests write small files into a
 * test environment, create a manager and read its table, the log and the settings. The settings,
 * the log and the text layout's language are shared state, so a stored language has to be set
 * before the manager is made, and the log emptied before lines are counted. The last tests use the
 * shipped files and scenes.
 */
#include "Scripts/LanguageManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>
#include <utility>
#include <vector>

#include "DrawnShippedScene.h"
#include "FrameworkTestEnv.h"
#include "Scripts/GameData.h"
#include "engine/log/Log.h"
#include "engine/math/TextUtil.h"
#include "engine/render/TextLayout.h"
#include "engine/scene/SceneManager.h"
#include "engine/store/SettingsStore.h"
#include "engine/ui/Controls.h"
#include "engine/ui/Graphics.h"

using engine::Log;
using engine::Object;
using engine::SceneManager;
using engine::Settings;

namespace {

// Gives each test the same three language files. No Chinese file is written, which one test relies
// on to see a failed switch.
class LanguageManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        env.PutLanguage("english",
                        "play;Play\n"
                        ";empty key\n"
                        "a;one\n"
                        "a;two\n"
                        "hint;Left; right\n"
                        " padded ; kept \n"
                        "windows;line\r\n"
                        "broken line\n"
                        "\n"
                        "last;no line feed");
        // only_ja exists in no other file, so it shows whether an old table outlives a switch.
        env.PutLanguage("japanese", "play;プレイ\nonly_ja;日本語\n");
        env.PutLanguage("german", "play;Spielen\n");
        Log::ClearLines();
    }

    // The table can be read as soon as this returns, without running a frame.
    LanguageManager* Make(const std::string& name = "Language") {
        return Object::Create(name)->AddComponent<LanguageManager>();
    }

    FrameworkTestEnv env;
};

}  // namespace

// A key that is not in the table answers itself. The text starts after the first ';', so later
// ones belong to it. Spaces count, which is why "padded" is not found while " padded " is, and the
// first of two equal keys wins.
TEST_F(LanguageManagerTest, AnswersTextsKeysAndNothingForAnEmptyKey) {
    LanguageManager* m = Make();
    struct Case {
        const char* key;
        const char* text;
    } cases[] = {
        {"play", "Play"},
        {"", ""},
        {"missing", "missing"},
        {"a", "one"},
        {"hint", "Left; right"},
        {" padded ", " kept "},
        {"padded", "padded"},
        {"windows", "line"},
        {"last", "no line feed"},
    };
    for (const Case& c : cases) EXPECT_EQ(m->GetText(c.key), c.text) << "key '" << c.key << "'";
}

TEST_F(LanguageManagerTest, BadLinesAreLoggedWithFileAndLineAndSkipped) {
    Make();
    EXPECT_TRUE(Log::Contains("languages/english line 2: empty key"));
    EXPECT_TRUE(Log::Contains("languages/english line 8: no ';'"));
    // The blank line and the final line feed are not faults.
    EXPECT_FALSE(Log::Contains("line 9"));
    EXPECT_EQ(Log::Count("line skipped"), 2u);
}

// A switch must change four things together: the table, the id, the stored name and the letter
// forms used for drawing. Back in English, only_ja answers itself because the Japanese table is
// gone and not merely covered.
TEST_F(LanguageManagerTest, SwitchingLanguagesReplacesTheTableAndStoresTheName) {
    LanguageManager* m = Make();
    m->SetLanguage("japanese");
    EXPECT_EQ(m->GetText("play"), "プレイ");
    EXPECT_EQ(m->languageId, 3);
    EXPECT_EQ(Settings::GetString("lang"), "japanese");
    EXPECT_EQ(engine::TextLayout::Language(), engine::TextLanguage::Japanese) << "texts take Japanese letter forms";
    m->SetLanguage("english");
    EXPECT_EQ(m->GetText("only_ja"), "only_ja");
    EXPECT_EQ(m->lang.count("only_ja"), 0u);
    EXPECT_EQ(engine::TextLayout::Language(), engine::TextLanguage::Other);

    // The stored name "germany" and the file's name "german" differ, so the name must be
    // translated before the file is read.
    m->SetLanguage("germany");
    EXPECT_EQ(m->GetText("play"), "Spielen");
    EXPECT_EQ(m->languageId, 4);
    EXPECT_EQ(Settings::GetString("lang"), "germany");
}

TEST_F(LanguageManagerTest, StartsInTheStoredLanguage) {
    Settings::SetString("lang", "japanese");
    LanguageManager* m = Make();
    EXPECT_EQ(m->GetText("play"), "プレイ");
    EXPECT_EQ(m->languageId, 3);
    EXPECT_EQ(engine::TextLayout::Language(), engine::TextLanguage::Japanese);
}

// The stored name stays although English is in use, so falling back does not overwrite the
// player's setting.
TEST_F(LanguageManagerTest, AnUnknownStoredLanguageFallsBackToEnglishAndKeepsTheStoredName) {
    Settings::SetString("lang", "klingon");
    LanguageManager* m = Make();
    EXPECT_TRUE(Log::Contains("unknown language 'klingon'"));
    EXPECT_EQ(m->languageId, 0);
    EXPECT_EQ(m->GetText("play"), "Play");
    EXPECT_EQ(Settings::GetString("lang"), "klingon");
}

// A switch that fails must leave everything as it was. It is tried from English and again from
// Japanese, since a fallback to English would look the same as keeping it in the first case.
TEST_F(LanguageManagerTest, AMissingResourceKeepsTheCurrentLanguage) {
    LanguageManager* m = Make();
    m->SetLanguage("chinese");
    EXPECT_TRUE(Log::Contains("cannot read 'languages/chinese'"));
    EXPECT_EQ(m->GetText("play"), "Play");
    EXPECT_EQ(m->languageId, 0);
    // The default makes this hold whether English was stored or nothing was; only "chinese" in the
    // store would fail it.
    EXPECT_EQ(Settings::GetString("lang", "english"), "english");
    // Its letter forms stay too.
    m->SetLanguage("japanese");
    m->SetLanguage("chinese");
    EXPECT_EQ(m->GetText("play"), "プレイ");
    EXPECT_EQ(engine::TextLayout::Language(), engine::TextLanguage::Japanese);
}

// The frame lets the removal take effect. The first manager must stay the instance, so that
// Translate goes on answering.
TEST_F(LanguageManagerTest, ASecondManagerInTheSceneRemovesItsObject) {
    LanguageManager* first = Make("First");
    Make("Second");
    env.Run().Frame();
    EXPECT_EQ(Object::Find("Second"), nullptr);
    EXPECT_EQ(LanguageManager::instance.Get(), first);
    EXPECT_EQ(LanguageManager::Translate("play"), "Play");
}

// Both scenes bring their own manager. The one in the new scene must not be taken for a second
// copy and removed while the old scene goes away, or texts would be left without a manager.
TEST_F(LanguageManagerTest, TheNextScenesManagerTakesOver) {
    const char* scene = R"({"objects":[{"name":"Language","components":[{"type":"LanguageManager"}]}]})";
    SceneManager::SetSceneData("hub", scene);
    SceneManager::SetSceneData("level_1", scene);
    ASSERT_TRUE(SceneManager::LoadFirstScene("hub"));
    env.Run().Frame();
    LanguageManager* hubManager = LanguageManager::instance.Get();
    ASSERT_NE(hubManager, nullptr);
    SceneManager::LoadScene("level_1");
    env.Run().RunFrames(2);
    ASSERT_TRUE(LanguageManager::instance);
    EXPECT_EQ(SceneManager::SceneOf(LanguageManager::instance->GetObject()).name, "level_1");
    EXPECT_EQ(LanguageManager::Translate("play"), "Play");
}

// Runs on the shipped files, and so does not use the fixture with its own small ones. Nothing is
// stored, so the manager starts in English, whose keys are the measure for the others.
TEST(LanguageFiles, EveryLanguageParsesCleanlyAndHasEveryEnglishKey) {
    FrameworkTestEnv env;
    engine::Resources::SetContentFolder(BEARWORLD_CONTENT_DIR);
    LanguageManager* m = Object::Create("Language")->AddComponent<LanguageManager>();
    std::set<std::string> englishKeys;
    for (auto& [key, text] : m->lang) englishKeys.insert(key);
    ASSERT_FALSE(englishKeys.empty());
    for (const char* name : {"vietnamese", "chinese", "japanese", "germany", "english"}) {
        Log::ClearLines();
        m->SetLanguage(name);
        EXPECT_EQ(Log::Count("LanguageManager"), 0u) << name;
        std::set<std::string> keys;
        for (auto& [key, text] : m->lang) {
            keys.insert(key);
            EXPECT_FALSE(text.empty()) << name << " " << key;
        }
        // Equal sets fail both ways: a key that a language lacks, and a key that English does not
        // have.
        EXPECT_EQ(keys, englishKeys) << name;
    }
}

TEST_F(LanguageManagerTest, AFileWithLoneCrLineEndsKeepsEveryTextAndSaysSo) {
    // The literal is split because a hex escape takes every hex digit that follows, and the "c" of
    // "ck" is one. The two CRs in a row make a blank line, which must not be reported as skipped.
    env.PutLanguage("german", "play;Spielen\rback;Zur\xc3\xbc" "ck\r\rlast;Ende");
    LanguageManager* m = Make();
    Log::ClearLines();
    m->SetLanguage("germany");
    EXPECT_EQ(m->GetText("play"), "Spielen");
    EXPECT_EQ(m->GetText("back"), "Zur\xc3\xbc" "ck");
    EXPECT_EQ(m->GetText("last"), "Ende");
    // One report for the whole file, not one for each line end.
    EXPECT_EQ(Log::Count("languages/german ends lines with a lone CR"), 1u);
    EXPECT_FALSE(Log::Contains("line skipped"));
}

namespace {

// Where the label's letters are drawn: the pixels that change when it is
// hidden (a mask, so that a row's colour behind them does not count).
std::vector<bool> InkOf(DrawnShippedScene& s, Object* label) {
    const DrawnShippedScene::WithAndWithout frames = s.DrawnWithAndWithout(label);
    std::vector<bool> ink(frames.with.size() / 4);
    for (size_t p = 0; p < ink.size(); ++p) ink[p] = frames.Differs(p);
    return ink;
}

// One place where the languages are listed, and the way to it. The order of the pair matters: the
// Japanese label first, the Chinese one second.
struct LanguageList {
    const char* name;
    const char* scene;
    // Opens the list as a player does; answers the labels of "日本語" and
    // "中文" in it.
    std::function<std::pair<Object*, Object*>(DrawnShippedScene&)> open;
};

}  // namespace

// Each language's name in the intro's list and in the options' list is
// drawn in its own letter forms: "日本語" in Japanese strokes, "中文" in
// Chinese ones, whichever language is in use.
TEST(LanguageLists, NameEachLanguageInItsOwnLetterFormsWhateverTheLanguageInUse) {
    const std::string intro = "Canvas/LanguageSelect/Viewport/Content/";
    const std::string menu = "GameManager/Canvas/Player UI/Pause Menu/";
    const LanguageList lists[] = {
        {"the intro's", "intro",
         [&](DrawnShippedScene& s) {
             s.run->RunFrames(30);
             return std::pair{Object::Find(intro + "Japanese/Label"), Object::Find(intro + "Chinese/Label")};
         }},
        {"the options'", "hub",
         [&](DrawnShippedScene& s) {
             s.run->RunFrames(30);
             Object::Find("GameManager/Canvas/Player UI/Pause Button")->GetComponent<engine::Button>()->Click();
             s.run->RunFrames(30);
             Object::Find(menu + "Main/Buttons/Options")->GetComponent<engine::Button>()->Click();
             s.run->RunFrames(30);
             // Each click is given frames before the next object is used. The dropdown's items
             // exist under "Dropdown List" once it is shown, so their labels are looked up last.
             Object* box = Object::Find(menu + "Options/Panel/Content/Language/DropBox");
             box->GetComponent<engine::Dropdown>()->Show();
             s.run->RunFrames(2);
             return std::pair{box->FindChild("Dropdown List/Item 3/Label"), box->FindChild("Dropdown List/Item 2/Label")};
         }},
    };
    for (const LanguageList& list : lists) {
        SCOPED_TRACE(list.name);
        std::vector<bool> japaneseInk[2], chineseInk[2];
        for (int inJapanese = 0; inJapanese < 2; ++inJapanese) {
            // A new scene for each language in use, both at the same size, so that the two masks
            // can be compared pixel by pixel. Index 0 holds the run in English, index 1 the one in
            // Japanese.
            DrawnShippedScene s(list.scene, 960, 540, [&] {
                Settings::SetInt("tutorial", 2);
                Settings::SetString("lang", inJapanese ? "japanese" : "english");
            });
            ASSERT_TRUE(s.Ready()) << s.error;
            const auto [japanese, chinese] = list.open(s);
            ASSERT_TRUE(japanese && chinese);
            // Makes sure the right labels were found before their pixels are compared.
            ASSERT_EQ(japanese->GetComponent<engine::Text>()->text, "日本語");
            ASSERT_EQ(chinese->GetComponent<engine::Text>()->text, "中文");
            japaneseInk[inJapanese] = InkOf(s, japanese);
            chineseInk[inJapanese] = InkOf(s, chinese);
            // Two empty masks would be equal too, so the label has to have left a mark on the
            // picture.
            ASSERT_GT(std::count(japaneseInk[inJapanese].begin(), japaneseInk[inJapanese].end(), true), 50);
        }
        EXPECT_TRUE(japaneseInk[0] == japaneseInk[1]) << "日本語 in other strokes";
        EXPECT_TRUE(chineseInk[0] == chineseInk[1]) << "中文 in other strokes";
    }
}
