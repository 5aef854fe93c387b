/*
 * Runs the settings store against real SQLite files in a temporary folder and checks both the
 * values it answers and the lines it logs. Values are set in memory, reach the file at Save or
 * Close, and are read back after the store is opened again on the same folder. Tests that need a
 * bad file close the store, change the file with raw SQL or plain bytes, then open it again. The
 * access tests run their store through other_user::Run and compare snapshots of the folder taken
 * before and after. The log is shared by the whole process, so lines are cleared before a test
 * counts or searches them.
 */
#include "engine/store/SettingsStore.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cmath>
#include <filesystem>
#include <limits>

#include "TempFolder.h"
#include "support/FolderSnapshot.h"
#include "support/OtherUser.h"
#include "engine/log/Log.h"
#include "engine/math/TextUtil.h"
#include "engine/store/FileSystem.h"

using engine::Files;
using engine::Log;
using engine::Settings;
using engine::SettingsStore;
using engine::SettingType;

namespace {

class SettingsStoreTest : public ::testing::Test {
public:
    // The log outlives each test, so old lines are dropped before the store opens. A failed ASSERT
    // here makes gtest skip the test body.
    void SetUp() override {
        Log::ClearLines();
        ASSERT_TRUE(store.Open(dir.Path()));
    }

    // A second store on the same folder, as the next run of the game sees it.
    void Reopen() {
        // Close also writes pending changes, so tests about Save assert its result before they
        // call this.
        store.Close();
        ASSERT_TRUE(store.Open(dir.Path()));
    }

    // Runs SQL straight on the file, the way another program could have
    // left it.
    void RawSql(const std::string& sql) {
        // Callers close the store first, so no other connection holds the file. sqlite3_open
        // creates a missing file, which the bad-file cases rely on after emptying the folder.
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(dbPath().c_str(), &db), SQLITE_OK);
        char* error = nullptr;
        EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "");
        // SQLite allocates the message only on failure; sqlite3_free accepts the null left by
        // success.
        sqlite3_free(error);
        sqlite3_close(db);
    }

    std::string dbPath() const { return dir.File(SettingsStore::kFileName); }

    // A database in WAL mode can have -wal and -shm companions. They are left out so that one
    // recovery counts as one name.
    std::vector<std::string> BadFiles() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(dir.Path())) {
            std::string name = entry.path().filename().string();
            if (name.find(".bad-") != std::string::npos && name.find("-wal") == std::string::npos &&
                name.find("-shm") == std::string::npos)
                names.push_back(name);
        }
        return names;
    }

    // Declared before the store so that it is destroyed after it: the store closes its file while
    // the folder still exists.
    TempFolder dir;
    SettingsStore store;
};

}  // namespace

TEST_F(SettingsStoreTest, ValuesRoundTripThroughTheFileExactly) {
    // Used as key and as value. Pasted into a statement instead of bound, it would end the string
    // and drop the table.
    const std::string injection = "x'); DROP TABLE settings; --";
    // The length is given because the constructor from a plain C string would stop at the NUL and
    // hold just "a".
    const std::string withNul("a\0b", 3);
    store.SetInt("Ticket", 7);
    store.SetInt("min", std::numeric_limits<int32_t>::min());
    store.SetInt("max", std::numeric_limits<int32_t>::max());
    // 0.1 has no exact binary form, and the check below uses exact equality, so any rounding on
    // the way to the file and back would show.
    store.SetFloat("VolMusic", 0.1f);
    store.SetFloat("negZero", -0.0f);
    store.SetFloat("inf", std::numeric_limits<float>::infinity());
    store.SetString("lang", "vietnamese");
    store.SetString("unicode", "Tiếng Việt 日本語");
    store.SetString(injection, injection);
    store.SetString(withNul, withNul);
    store.SetString("empty", "");
    ASSERT_TRUE(store.Save());
    Reopen();

    EXPECT_EQ(store.GetInt("Ticket"), 7);
    EXPECT_EQ(store.GetInt("min"), std::numeric_limits<int32_t>::min());
    EXPECT_EQ(store.GetInt("max"), std::numeric_limits<int32_t>::max());
    EXPECT_EQ(store.GetFloat("VolMusic"), 0.1f);
    // -0.0f compares equal to 0.0f, so the sign bit is the one thing that tells them apart.
    EXPECT_TRUE(std::signbit(store.GetFloat("negZero")));
    EXPECT_EQ(store.GetFloat("inf"), std::numeric_limits<float>::infinity());
    EXPECT_EQ(store.GetString("lang"), "vietnamese");
    EXPECT_EQ(store.GetString("unicode"), "Tiếng Việt 日本語");
    EXPECT_EQ(store.GetString(injection), injection);
    EXPECT_EQ(store.GetString(withNul), withNul);
    // An empty string is a stored value, not an absent one, so the default "def" must not appear.
    EXPECT_TRUE(store.HasKey("empty"));
    EXPECT_EQ(store.GetString("empty", "def"), "");
    // Three ints, three floats and five strings; none was merged with another or lost.
    EXPECT_EQ(store.All().size(), 11u);
    EXPECT_FALSE(Log::Contains("Settings"));
}

TEST_F(SettingsStoreTest, AbsentKeysAndTypeMismatchesAnswerTheDefault) {
    store.SetInt("i", 5);
    store.SetFloat("f", 2.5f);
    store.SetString("s", "text");
    EXPECT_EQ(store.GetInt("absent"), 0);
    EXPECT_EQ(store.GetInt("absent", 3), 3);
    EXPECT_EQ(store.GetFloat("absent"), 0.0f);
    EXPECT_EQ(store.GetFloat("absent", 1.0f), 1.0f);
    EXPECT_EQ(store.GetString("absent"), "");
    EXPECT_EQ(store.GetString("absent", "english"), "english");

    // There is no conversion between types: 2.5 stored under "f" does not answer GetInt as 2. The
    // default of -1 differs from the 0 given for an absent key, so the answer must come from the
    // argument.
    EXPECT_EQ(store.GetInt("f", -1), -1);
    EXPECT_EQ(store.GetInt("s", -1), -1);
    EXPECT_EQ(store.GetFloat("i", -1.0f), -1.0f);
    EXPECT_EQ(store.GetFloat("s", -1.0f), -1.0f);
    EXPECT_EQ(store.GetString("i", "def"), "def");
    EXPECT_EQ(store.GetString("f", "def"), "def");

    // A write of another type replaces the value and its type.
    store.SetString("i", "now text");
    EXPECT_EQ(store.GetInt("i", -1), -1);
    EXPECT_EQ(store.GetString("i"), "now text");
}

TEST_F(SettingsStoreTest, DeletesAreSavedLikeWrites) {
    store.SetInt("keep", 1);
    store.SetInt("drop", 2);
    ASSERT_TRUE(store.Save());
    // "drop" is already in the file, so removing it from memory alone would bring it back after
    // Reopen.
    store.DeleteKey("drop");
    // Deleting an unknown key does nothing and does not disturb the save below.
    store.DeleteKey("never-there");
    EXPECT_FALSE(store.HasKey("drop"));
    EXPECT_EQ(store.GetInt("drop", 9), 9);
    ASSERT_TRUE(store.Save());
    Reopen();
    EXPECT_TRUE(store.HasKey("keep"));
    EXPECT_FALSE(store.HasKey("drop"));

    // The clearing and the later write go into the same save. Their order must hold: "keep" goes
    // from the file while "afterwards" stays.
    store.DeleteAll();
    store.SetInt("afterwards", 3);
    ASSERT_TRUE(store.Save());
    Reopen();
    ASSERT_EQ(store.All().size(), 1u);
    EXPECT_EQ(store.GetInt("afterwards"), 3);
}

TEST_F(SettingsStoreTest, UnsavedValuesAreSavedAtClose) {
    store.SetInt("shadows", 2);
    store.SetFloat("VolMusic", 0.25f);
    EXPECT_TRUE(store.HasUnsavedChanges());
    // Save is not called here; the Close inside Reopen does the writing.
    Reopen();
    EXPECT_EQ(store.GetInt("shadows"), 2);
    EXPECT_EQ(store.GetFloat("VolMusic"), 0.25f);
    // Loading rows does not count as a change, so a store just opened has nothing pending.
    EXPECT_FALSE(store.HasUnsavedChanges());
}

TEST_F(SettingsStoreTest, NanIsRefusedAndTheOldValueKept) {
    store.SetFloat("VolMusic", 0.5f);
    store.SetFloat("VolMusic", std::nanf(""));
    EXPECT_EQ(store.GetFloat("VolMusic"), 0.5f);
    // The refusal is not silent: a log line names the key.
    EXPECT_TRUE(Log::Contains("VolMusic"));
}

TEST_F(SettingsStoreTest, AllListsEveryKeyInOrderWithTypeAndPrintableValue) {
    store.SetString("lang", "english");
    store.SetInt("Ticket", 60);
    store.SetFloat("VolMusic", 0.5f);
    store.SetFloat("whole", 1.0f);
    auto all = store.All();
    ASSERT_EQ(all.size(), 4u);
    // Keys sort by byte, not by dictionary or by order of writing: 'T' (0x54) and 'V' (0x56) come
    // before 'l' (0x6c) and 'w' (0x77).
    EXPECT_EQ(all[0].key, "Ticket");
    EXPECT_EQ(all[0].type, SettingType::Int);
    EXPECT_EQ(all[0].ValueText(), "60");
    EXPECT_EQ(all[1].key, "VolMusic");
    EXPECT_EQ(all[1].type, SettingType::Float);
    EXPECT_EQ(all[1].ValueText(), "0.5");
    EXPECT_EQ(all[2].key, "lang");
    EXPECT_EQ(all[2].type, SettingType::String);
    EXPECT_EQ(all[2].ValueText(), "english");
    // A whole float prints without a decimal point, so the text alone does not tell it from an
    // int; the type field does.
    EXPECT_EQ(all[3].ValueText(), "1");
}

TEST_F(SettingsStoreTest, BadFilesAreMovedAsideKeptAndTheStoreStartsEmpty) {
    // Each case writes one unusable file into an emptied folder. The lambdas capture nothing and
    // get the fixture as an argument to reach its helpers.
    struct Case {
        const char* what;
        std::function<void(SettingsStoreTest&)> make;
    };
    const Case cases[] = {
        {"not a database",
         [](SettingsStoreTest& t) { ASSERT_TRUE(Files::WriteTextAtomic(t.dbPath(), std::string(5000, 'x'))); }},
        {"a table of another shape",
         [](SettingsStoreTest& t) {
             // A sound database whose table has the right name but other columns.
             t.RawSql("CREATE TABLE settings(name TEXT, data BLOB); INSERT INTO settings VALUES('a', x'00');");
         }},
        {"a table without its key, which would gather duplicate rows",
         [](SettingsStoreTest& t) {
             // The columns are as expected, but without a primary key 'a' can hold both 1 and 2,
             // and neither is the right answer.
             t.RawSql("CREATE TABLE settings(key TEXT NOT NULL, type INTEGER NOT NULL, value);"
                      "INSERT INTO settings VALUES('a', 0, 1); INSERT INTO settings VALUES('a', 0, 2);");
         }},
        // Run inside the game's own saves, a trigger could wipe them.
        {"a trigger",
         [](SettingsStoreTest& t) {
             // The trigger is created after the row goes in, so 'bear' is still in the file when
             // the store opens. An empty store then comes from the file being set aside, not from
             // the trigger.
             t.RawSql("CREATE TABLE settings(key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, value);"
                      "INSERT INTO settings VALUES('bear', 0, 4);"
                      "CREATE TRIGGER wipe AFTER INSERT ON settings BEGIN DELETE FROM settings; END;");
         }},
        {"a view in the table's place",
         [](SettingsStoreTest& t) {
             // The view offers the right column names and even a row, so a SELECT would work; only
             // the kind of the schema entry gives it away.
             t.RawSql("CREATE TABLE rows(a); CREATE VIEW settings AS SELECT 'k' AS key, 0 AS type, 1 AS value;");
         }},
        {"a table besides the settings",
         [](SettingsStoreTest& t) {
             // The settings table itself is right here; the extra table alone makes the file
             // unusable.
             t.RawSql("CREATE TABLE settings(key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, value);"
                      "CREATE TABLE extra(a);");
         }},
        // Well formed, so a quick check passes; a save through the index
        // would then lose a key.
        {"an index that disagrees with its table",
         [](SettingsStoreTest& t) {
             // A second store builds a genuine file, which is possible because the fixture's own
             // store is closed during the cases.
             SettingsStore full;
             ASSERT_TRUE(full.Open(t.dir.Path()));
             full.SetInt("progressKey", 1);
             full.Close();
             std::string bytes;
             ASSERT_TRUE(Files::ReadText(t.dbPath(), bytes));
             // SQLite keeps a text primary key in the table row and again in the automatic index,
             // so the key's bytes occur twice. The last occurrence is taken as the one in the
             // index.
             const size_t inIndex = bytes.rfind("progressKey");
             ASSERT_NE(inIndex, bytes.find("progressKey")) << "the key is in the table and its index";
             // Eleven bytes replace eleven, so no offset in the page moves and just the key
             // differs.
             bytes.replace(inIndex, 11, "progressKez");
             ASSERT_TRUE(Files::WriteTextAtomic(t.dbPath(), bytes));
         }},
        {"damaged pages",
         [](SettingsStoreTest& t) {
             SettingsStore full;
             ASSERT_TRUE(full.Open(t.dir.Path()));
             // 500 values of 100 bytes make at least 50000 bytes, so the range overwritten below
             // lies within stored data.
             for (int i = 0; i < 500; ++i) full.SetString("key" + std::to_string(i), std::string(100, 'v'));
             full.Close();
             std::string bytes;
             ASSERT_TRUE(Files::ReadText(t.dbPath(), bytes));
             ASSERT_GT(bytes.size(), 20000u);
             // The first 8192 bytes, with the database header, stay whole, so the file still looks
             // like SQLite at its start. The rest of the range gets a running pattern: 0 at 8192,
             // 7 at 8193, 14 at 8194.
             for (size_t i = 8192; i < 16384; ++i) bytes[i] = static_cast<char>(i * 7);
             ASSERT_TRUE(Files::WriteTextAtomic(t.dbPath(), bytes));
         }},
    };
    // The cases replace the file on disk, so the store must not hold it open. The loop ends with a
    // Close for the same reason.
    store.Close();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The case before left a new database and a file set aside; without emptying the folder
        // BadFiles would find two names.
        for (const auto& entry : std::filesystem::directory_iterator(dir.Path())) Files::Remove(entry.path());
        c.make(*this);
        // Read before Open, as the reference for what must be kept.
        std::string damaged;
        ASSERT_TRUE(Files::ReadText(dbPath(), damaged));

        Log::ClearLines();
        // Open answers true because recovery succeeded: the bad file is out of the way and a new
        // one serves.
        EXPECT_TRUE(store.Open(dir.Path()));
        EXPECT_TRUE(store.All().empty());
        EXPECT_TRUE(Log::Contains("is not a usable settings database"));
        auto bad = BadFiles();
        ASSERT_EQ(bad.size(), 1u);
        // The log gives the new name, so the kept file can be found.
        EXPECT_TRUE(Log::Contains(bad[0]));
        std::string kept;
        ASSERT_TRUE(Files::ReadText(dir.File(bad[0]), kept));
        // Comparing inside EXPECT_TRUE makes a failure print this message instead of two whole
        // binary files.
        EXPECT_TRUE(kept == damaged) << "the file moved aside differs from the one found";

        // The replacement must be a working database, not just an empty answer in memory.
        store.SetInt("fresh", 1);
        ASSERT_TRUE(store.Save());
        Reopen();
        EXPECT_EQ(store.GetInt("fresh"), 1);
        store.Close();
    }
}

TEST_F(SettingsStoreTest, RowsThisVersionCannotReadAreSkippedButKept) {
    // Lets the store create the table in its own shape before raw rows are added.
    store.SetInt("good", 1);
    store.Close();
    // Each row breaks one rule: 7 is an unknown type, 9999999999 is above the int limit of
    // 2147483647, and 'five' is text under the int type. The bytes ff 6b 65 79 spell "key" after a
    // byte UTF-8 never uses, and c3 must be followed by 80 to bf, not 28. The last row has 200000
    // bytes against a cap of 65536.
    RawSql(
        "INSERT INTO settings VALUES('future', 7, 'x');"
        "INSERT INTO settings VALUES('huge', 0, 9999999999);"
        "INSERT INTO settings VALUES('textAsInt', 0, 'five');"
        "INSERT INTO settings VALUES(CAST(x'ff6b6579' AS TEXT), 0, 1);"
        "INSERT INTO settings VALUES('badText', 2, CAST(x'c328' AS TEXT));"
        // Never loaded whole, nor written into a report.
        "INSERT INTO settings VALUES('long', 2, CAST(zeroblob(200000) AS TEXT));");

    Log::ClearLines();
    ASSERT_TRUE(store.Open(dir.Path()));
    EXPECT_EQ(store.GetInt("good"), 1);
    for (const char* key : {"future", "huge", "textAsInt", "badText", "long"}) {
        // A skipped row must be absent to callers, yet named in the log.
        EXPECT_FALSE(store.HasKey(key)) << key;
        EXPECT_TRUE(Log::Contains(std::string("'") + key + "'")) << key;
    }
    // Written escaped, so the log line itself is sound text.
    EXPECT_TRUE(Log::Contains("ignored stored key '\\xffkey'"));
    EXPECT_TRUE(Log::Contains("not valid UTF-8"));
    for (const auto& entry : store.All()) EXPECT_TRUE(engine::TextUtil::IsValidUtf8(entry.key)) << entry.key;
    // A changed value forces a real write, which must update its own row and not rebuild the table
    // from the loaded values.
    store.SetInt("good", 2);
    ASSERT_TRUE(store.Save());
    store.Close();

    // Plain SQLite does the counting, since the store does not show the rows it skipped.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(dbPath().c_str(), &db), SQLITE_OK);
    sqlite3_stmt* count = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT COUNT(*) FROM settings", -1, &count, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(count), SQLITE_ROW);
    // The updated "good" row and the six raw rows.
    EXPECT_EQ(sqlite3_column_int(count, 0), 7);
    sqlite3_finalize(count);
    sqlite3_close(db);
}

TEST_F(SettingsStoreTest, TextLongerThanTheCapIsRefusedAndTheStoredValueKept) {
    store.SetString("name", "bear");
    // One byte above the cap is refused as a value, and below as a key. Exactly the cap is
    // accepted at the end of the test.
    store.SetString("name", std::string(SettingsStore::kMaxTextBytes + 1, 'x'));
    store.SetString(std::string(SettingsStore::kMaxTextBytes + 1, 'k'), "v");
    EXPECT_EQ(store.GetString("name"), "bear");
    // The overlong key added no entry.
    EXPECT_EQ(store.All().size(), 1u);
    EXPECT_EQ(Log::Count("longer than 65536 bytes"), 2u);
    store.SetString("name", std::string(SettingsStore::kMaxTextBytes, 'x'));
    EXPECT_EQ(store.GetString("name").size(), SettingsStore::kMaxTextBytes);
}

TEST_F(SettingsStoreTest, TextThatIsNotUtf8IsRefusedAndTheStoredValueKept) {
    store.SetString("name", "bear");
    store.SetInt("count", 3);
    ASSERT_TRUE(store.Save());
    Log::ClearLines();
    // Three kinds of bad UTF-8 follow: a lead byte with a wrong follower, a byte that is never
    // valid, and a three-byte sequence cut short after two. They are tried in a value, an int's
    // key and a float's key.
    store.SetString("name", "bad \xc3\x28 text");
    store.SetInt("\xff", 1);
    store.SetFloat("k\xe2\x82", 1.0f);
    EXPECT_EQ(Log::Count("not valid UTF-8"), 3u);
    // Just the offending byte is escaped; 0x28 is a valid character by itself and shows as "(".
    EXPECT_TRUE(Log::Contains("'bad \\xc3( text'"));
    // The Save above left nothing pending, and a refused write must not mark the store as changed.
    EXPECT_FALSE(store.HasUnsavedChanges());
    Reopen();
    EXPECT_EQ(store.GetString("name"), "bear");
    EXPECT_EQ(store.All().size(), 2u);
}

TEST(SettingsEntry, TextIsTypedInFullWidthOrRefused) {
    struct Case {
        const char* text;
        SettingType type;
        const char* value;  // ValueText, or null when refused
    };
    // The expected type is not checked for refused rows. 2147483648 is the first value past the
    // int range upwards and -2147483649 the first downwards; 24 nines overflow 64 bits as well.
    // 1e39 is above the largest float, about 3.4e38, and is refused, not turned into infinity,
    // while "inf" stays a string.
    const Case cases[] = {
        {"2", SettingType::Int, "2"},
        {"-2147483648", SettingType::Int, "-2147483648"},
        {"+7", SettingType::Int, "7"},
        {"99999999999", SettingType::Int, nullptr},
        {"-2147483649", SettingType::Int, nullptr},
        {"999999999999999999999999", SettingType::Int, nullptr},
        {"0.5", SettingType::Float, "0.5"},
        {"1e39", SettingType::Float, nullptr},
        {"germany", SettingType::String, "germany"},
        {"inf", SettingType::String, "inf"},
        {"", SettingType::String, ""},
        {"\xff", SettingType::String, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        engine::SettingsEntry entry;
        std::string problem;
        // The type comes from the text alone; the entry is filled on success and the problem on
        // refusal.
        const bool ok = SettingsStore::ParseEntry("tutorial", c.text, entry, problem);
        EXPECT_EQ(ok, c.value != nullptr) << problem;
        if (!ok) {
            EXPECT_FALSE(problem.empty());
            // The expected value is null here, so the string comparison below must not be reached.
            continue;
        }
        EXPECT_EQ(entry.type, c.type);
        EXPECT_EQ(entry.ValueText(), c.value);
    }
    engine::SettingsEntry entry;
    std::string problem;
    // An empty key is refused even with a good value, although an empty value is allowed above.
    EXPECT_FALSE(SettingsStore::ParseEntry("", "1", entry, problem));
    EXPECT_NE(problem.find("key is empty"), std::string::npos);
    // The message must state the accepted range, so the person typing sees what would fit.
    EXPECT_TRUE(SettingsStore::ParseEntry("tutorial", "99999999999", entry, problem) == false &&
                problem.find("-2147483648..2147483647") != std::string::npos)
        << problem;
}

TEST_F(SettingsStoreTest, RecoveryLinesReachASinkConnectedAfterTheStoreOpened) {
    store.Close();
    ASSERT_TRUE(Files::WriteTextAtomic(dbPath(), std::string(5000, 'x')));
    Log::ClearLines();
    ASSERT_TRUE(store.Open(dir.Path()));
    std::vector<std::string> seen;
    // Connecting a sink hands it the lines logged earlier, which is how those written during Open
    // arrive before "after".
    Log::SetSink([&](const engine::LogLine& line) { seen.push_back(line.text); });
    Log::Info("after");
    // The sink refers to the local vector, so it is disconnected before that goes out of scope.
    Log::SetSink(nullptr);
    ASSERT_GE(seen.size(), 3u);
    EXPECT_NE(seen[0].find("is not a usable settings database"), std::string::npos);
    EXPECT_NE(seen[1].find("kept the bad file as"), std::string::npos);
    EXPECT_EQ(seen.back(), "after");
    // Delivered once, and dropped with the captured lines.
    seen.clear();
    Log::SetSink([&](const engine::LogLine& line) { seen.push_back(line.text); });
    Log::SetSink(nullptr);
    EXPECT_TRUE(seen.empty());
}

TEST_F(SettingsStoreTest, AFolderThatCannotHoldTheFileLeavesAWorkingInMemoryStore) {
    store.Close();
    // No file can be created beneath a plain file, whatever rights the user has, so Open fails for
    // root too.
    const std::string blocker = dir.File("blocker");
    ASSERT_TRUE(Files::WriteTextAtomic(blocker, "a file, not a folder"));
    Log::ClearLines();
    SettingsStore inMemory;
    // False means that nothing will be stored on disk; reads and writes in memory go on working.
    EXPECT_FALSE(inMemory.Open(blocker));
    inMemory.SetInt("Ticket", 3);
    EXPECT_EQ(inMemory.GetInt("Ticket"), 3);
    EXPECT_FALSE(inMemory.Save());
    // A failed save keeps its changes marked as pending.
    EXPECT_TRUE(inMemory.HasUnsavedChanges());
    EXPECT_TRUE(Log::Contains("cannot save"));
    std::string text;
    ASSERT_TRUE(Files::ReadText(blocker, text));
    EXPECT_EQ(text, "a file, not a folder");
}

TEST(Settings, FacadeOpensTheDataFolderOnFirstUseAndSavesAtShutdown) {
    TempFolder dir;
    // The facade's store is shared by the process, so one left open elsewhere must be closed
    // before the new path can take effect.
    Settings::Close();
    engine::DataFolder::SetPath(dir.Path());
    Settings::SetInt("tutorial", 1);
    Settings::SetString("lang", "germany");
    EXPECT_EQ(Settings::Store().FilePath(), dir.File(SettingsStore::kFileName));
    Settings::Shutdown();

    // No Open call follows Shutdown, yet the values must still be answered.
    EXPECT_EQ(Settings::GetInt("tutorial"), 1);
    EXPECT_EQ(Settings::GetString("lang"), "germany");
    Settings::DeleteKey("lang");
    EXPECT_FALSE(Settings::HasKey("lang"));
    EXPECT_TRUE(Settings::Save());

    TempFolder other;
    // Opening another folder switches the store. Nothing carries over, and going back finds the
    // first folder's values again.
    EXPECT_TRUE(Settings::Open(other.Path()));
    EXPECT_FALSE(Settings::HasKey("tutorial"));
    EXPECT_TRUE(Settings::All().empty());
    EXPECT_TRUE(Settings::Open(dir.Path()));
    ASSERT_EQ(Settings::All().size(), 1u);
    EXPECT_EQ(Settings::All()[0].key, "tutorial");
    Settings::Close();
    // The path is global and the folder it names is removed when this test ends.
    engine::DataFolder::SetPath("");
}

// A save this process may read but not write is no damage: it is read, left
// byte for byte as it is, and the store says once that it will not save.
TEST(SettingsStoreAccess, AFileThisUserCannotWriteIsReadAndLeftAsItIs) {
    struct Case {
        const char* what;
        // True for a case whose setup needs the right to change a file's owner.
        bool needsAnotherUser;
        std::function<void(const TempFolder&)> make;
    };
    auto file = [](const TempFolder& d) { return d.File(SettingsStore::kFileName); };
    // Three ways to lose write access: a file of root's with mode 0644, a file with mode 0444, and
    // a writable file in a folder with mode 0555, where SQLite cannot create its journal files.
    const Case cases[] = {
        {"owned by another user", true,
         [&](const TempFolder& d) {
             ::chown(file(d).c_str(), 0, 0);
             ::chmod(file(d).c_str(), 0644);
         }},
        {"read-only", false, [&](const TempFolder& d) { other_user::Give(file(d), 0444); }},
        {"in a read-only folder", false, [&](const TempFolder& d) { other_user::Give(d.Path(), 0555); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.needsAnotherUser && !other_user::CanSwitch()) continue;
        TempFolder dir;
        {
            // The inner scope ends the first store, so the file is closed before owners and modes
            // change.
            SettingsStore first;
            ASSERT_TRUE(first.Open(dir.Path()));
            first.SetInt("bear", 3);
            first.SetString("lang", "germany");
            ASSERT_TRUE(first.Save());
        }
        // The common starting state comes first; set after the case's own change, it would undo
        // it.
        other_user::Give(dir.Path(), 0755);
        other_user::Give(file(dir), 0644);
        c.make(dir);
        // Taken after the permissions are set, so a difference later can come only from opening
        // and using the store.
        const auto before = FolderSnapshot(dir.Path());

        // The checks answer with a string, empty for success, which is asserted out here once Run
        // returns.
        std::string failed = other_user::Run([&]() -> std::string {
            Log::ClearLines();
            SettingsStore store;
            if (!store.Open(dir.Path())) return "not opened: " + (Log::Lines().empty() ? "" : Log::Lines().back().text);
            if (store.GetInt("bear") != 3 || store.GetString("lang") != "germany") return "progress not read";
            if (!store.IsReadOnly()) return "not read-only";
            if (!Log::Contains("progress is read but will not be saved")) return "no line says why";
            store.SetInt("bear", 4);
            // Both saves must fail, while the log mentions it just once.
            if (store.Save() || store.Save()) return "a save answered true";
            if (Log::Count("not saving") != 1) return "the failed save is not said once";
            return "";
        });
        EXPECT_EQ(failed, "");
        // The store inside has ended by now with "bear" changed to 4, so this also shows that
        // closing wrote nothing.
        EXPECT_EQ(SnapshotDifference(before, FolderSnapshot(dir.Path())), "");
        ::chmod(dir.Path().c_str(), 0755);
    }
}

// Here Open answers false, unlike for a damaged file that can be moved: no new database takes its
// place, and the store is empty.
TEST(SettingsStoreAccess, ADamagedFileThatCannotBeWrittenStaysWhereItIs) {
    TempFolder dir;
    ASSERT_TRUE(Files::WriteTextAtomic(dir.File(SettingsStore::kFileName), std::string(5000, 'x')));
    other_user::Give(dir.Path(), 0755);
    other_user::Give(dir.File(SettingsStore::kFileName), 0444);
    const auto before = FolderSnapshot(dir.Path());
    std::string failed = other_user::Run([&]() -> std::string {
        Log::ClearLines();
        SettingsStore store;
        if (store.Open(dir.Path())) return "opened";
        if (!Log::Contains("cannot be moved aside")) return "no line says why";
        return store.All().empty() ? "" : "values from nowhere";
    });
    EXPECT_EQ(failed, "");
    EXPECT_EQ(SnapshotDifference(before, FolderSnapshot(dir.Path())), "");
}
