/*
 * Loads text and JSON by name, without extension, from a real folder on disk and checks what comes
 * back and what is logged. The fixture writes the files, points the static Resources at them, and
 * clears the log last, so a test sees just the lines it causes. The content folder is state shared
 * by the whole process, which is why it is unset again after each test.
 */
#include "engine/resource/Resources.h"

#include <gtest/gtest.h>

#include "../store/TempFolder.h"
#include "engine/log/Log.h"
#include "engine/store/FileSystem.h"

using engine::Files;
using engine::Log;
using engine::Resources;

namespace {

// A content folder with a language file, data assets at both places a data
// asset may live, and a file just outside the folder.
class ResourcesTest : public ::testing::Test {
protected:
    void SetUp() override {
        Files::EnsureFolder(root.File("content/languages"));
        Files::EnsureFolder(root.File("content/data"));
        // Starts with a UTF-8 byte order mark, which LoadText is expected to strip: the text
        // compared later begins at play.
        Put("content/languages/english.txt", "\xEF\xBB\xBFplay;Play\nquit;Quit\n");
        Put("content/languages/german.json", "{\"play\":\"Spielen\"}");
        Put("content/data/AdConfigList.json", "{\"units\":[{\"id\":\"banner\"}]}");
        Put("content/CosmeticCatalogue.json", "[1,2,3]");
        Put("content/data/Broken.json", "{\"units\": [1, 2,}");
        // The outside file exists with both extensions, so a name that escaped the folder would
        // really load something instead of merely not being found.
        Put("secret.txt", "outside");
        Put("secret.json", "{\"outside\":true}");
        Resources::SetContentFolder(root.File("content"));
        Log::ClearLines();
    }
    // Runs before root is destroyed, so Resources lets go of the folder while it still exists.
    void TearDown() override { Resources::SetContentFolder(""); }

    void Put(const std::string& name, const std::string& text) {
        // A failed write leaves Put but not SetUp, which carries on; GoogleTest then skips the
        // test body.
        ASSERT_TRUE(Files::WriteTextAtomic(root.File(name), text));
    }

    TempFolder root;
};

}  // namespace

TEST_F(ResourcesTest, TextLoadsByNameWithTxtThenJson) {
    std::string text;
    ASSERT_TRUE(Resources::LoadText("languages/english", text));
    EXPECT_EQ(text, "play;Play\nquit;Quit\n");
    ASSERT_TRUE(Resources::LoadText("languages/german", text));
    EXPECT_EQ(text, "{\"play\":\"Spielen\"}");
    EXPECT_TRUE(Log::Lines().empty());
}

TEST_F(ResourcesTest, DataAssetsLoadFromTheFolderOrItsDataSubfolder) {
    auto ads = Resources::LoadJson("AdConfigList");
    ASSERT_TRUE(ads.has_value());
    EXPECT_EQ((*ads)["units"][0]["id"], "banner");
    auto catalogue = Resources::LoadJson("CosmeticCatalogue");
    ASSERT_TRUE(catalogue.has_value());
    EXPECT_EQ(catalogue->size(), 3u);
}

TEST_F(ResourcesTest, MissingOrMalformedResourcesAreLoggedByNameAndAnswerNothing) {
    // Filled beforehand to show that a failed load empties the caller's string.
    std::string text = "stale";
    EXPECT_FALSE(Resources::LoadText("languages/klingon", text));
    EXPECT_TRUE(text.empty());
    EXPECT_TRUE(Log::Contains("'languages/klingon' not found"));

    EXPECT_FALSE(Resources::LoadJson("NotificationData").has_value());
    EXPECT_TRUE(Log::Contains("'NotificationData' not found"));

    Log::ClearLines();
    EXPECT_FALSE(Resources::LoadJson("Broken").has_value());
    // Exactly one line: a file that is found but does not parse must not be reported as missing
    // too.
    ASSERT_EQ(Log::Lines().size(), 1u);
    EXPECT_EQ(Log::Lines()[0].level, engine::LogLevel::Error);
    EXPECT_NE(Log::Lines()[0].text.find("'Broken'"), std::string::npos);
    EXPECT_NE(Log::Lines()[0].text.find("parse error"), std::string::npos);
}

TEST_F(ResourcesTest, NamesThatLeaveTheContentFolderAreRefused) {
    // The second name goes down before climbing out, and the last one leads back to an existing
    // file inside the folder; both are still refused.
    for (const char* name : {"../secret", "languages/../../secret", "/etc/hostname", "../content/languages/english"}) {
        SCOPED_TRACE(name);
        Log::ClearLines();
        std::string text;
        EXPECT_FALSE(Resources::LoadText(name, text));
        EXPECT_TRUE(text.empty());
        EXPECT_FALSE(Resources::LoadJson(name).has_value());
        // One refusal from LoadText and one from LoadJson.
        EXPECT_EQ(Log::Count("Resources: refused"), 2u);
    }
}

TEST_F(ResourcesTest, NothingLoadsWithoutAContentFolder) {
    Resources::SetContentFolder("");
    std::string text;
    EXPECT_FALSE(Resources::LoadText("languages/english", text));
    EXPECT_FALSE(Resources::LoadJson("AdConfigList").has_value());
    EXPECT_EQ(Log::Count("no content folder"), 2u);
}
