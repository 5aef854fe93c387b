// Bad data found in the data folder, played through the runner: the run goes
// on, says what was wrong, and leaves what it found where it was.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "Runner.h"
#include "tests/app/RunGame.h"
#include "engine/platform/Consent.h"
#include "engine/store/SettingsStore.h"
#include "support/FolderSnapshot.h"
#include "support/OtherUser.h"

namespace fs = std::filesystem;

namespace {

// The data folder is a subfolder of the temporary one, so a report or log written through File()
// lands beside the saves and not among them. `temp` must stay declared before `path`, which is
// initialised from it.
struct Folder {
    TempFolder temp;
    fs::path path{temp.Path()};
    Folder() { fs::create_directories(path / "data"); }
    std::string Data() const { return (path / "data").string(); }
    std::string File(const std::string& name) const { return (path / name).string(); }
};

// A file that cannot be opened reads as an empty string, so the searches and the JSON parse that
// follow fail on it by themselves.
std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Counts the settings rows matching `where`, which is pasted into the SQL as it stands. A database
// that cannot be opened or queried gives -1, which no expected count equals, so it cannot pass for
// an empty result.
int Rows(const std::string& db, const std::string& where) {
    sqlite3* h = nullptr;
    if (sqlite3_open(db.c_str(), &h) != SQLITE_OK) return -1;
    sqlite3_stmt* st = nullptr;
    int n = -1;
    if (sqlite3_prepare_v2(h, ("SELECT COUNT(*) FROM settings WHERE " + where).c_str(), -1, &st, nullptr) ==
            SQLITE_OK &&
        sqlite3_step(st) == SQLITE_ROW)
        n = sqlite3_column_int(st, 0);
    sqlite3_finalize(st);
    sqlite3_close(h);
    return n;
}

}  // namespace

TEST(BadData, StoredTextThatIsNotUtf8NeitherAbortsTheReportNorIsLost) {
    Folder f;
    const std::string db = f.Data() + "/" + engine::SettingsStore::kFileName;
    {
        // The inner scope ends the store's life before the test opens the same file with SQLite
        // directly.
        engine::SettingsStore store;
        ASSERT_TRUE(store.Open(f.Data()));
        store.SetInt("tutorial", 2);
    }
    sqlite3* h = nullptr;
    ASSERT_EQ(sqlite3_open(db.c_str(), &h), SQLITE_OK);
    // The first row has a bad key, the second a good key with a bad value. The byte ff never
    // occurs in UTF-8, and c3 opens a two-byte sequence that nothing completes. Casting a blob to
    // TEXT keeps its bytes unchecked, which is how they get in.
    ASSERT_EQ(sqlite3_exec(h,
                           "INSERT INTO settings VALUES(CAST(x'6c616e67ff' AS TEXT), 2, 'x');"
                           "INSERT INTO settings VALUES('nick', 2, CAST(x'626561c3' AS TEXT));",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(h);

    // The second run starts from what the first one left, so rows dropped or rewritten on the way
    // out would show here too.
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        ASSERT_EQ(RunBearworld({"--data", f.Data(), "--scene", "sandbox", "--frames", "3", "--report", f.File("report.json"),
                       "--log", f.File("log.txt")}),
                  0);
        // With exceptions off, a broken report comes back as a discarded value and fails the next
        // assertion instead of throwing out of the test.
        nlohmann::json report = nlohmann::json::parse(Read(f.File("report.json")), nullptr, false);
        ASSERT_FALSE(report.is_discarded());
        EXPECT_EQ(report["settings"]["tutorial"], 2);
        EXPECT_FALSE(report["settings"].contains("nick"));
        const std::string log = Read(f.File("log.txt"));
        // The log spells the bad byte as the four characters \xff, hence the doubled backslash.
        EXPECT_NE(log.find("ignored stored key 'lang\\xff'"), std::string::npos) << log;
        EXPECT_NE(log.find("ignored stored key 'nick'"), std::string::npos) << log;
        // Both rows stay as they were, for a version that can read them.
        EXPECT_EQ(Rows(db, "key = CAST(x'6c616e67ff' AS TEXT)"), 1);
        EXPECT_EQ(Rows(db, "key = 'nick' AND value = CAST(x'626561c3' AS TEXT)"), 1);
    }
}

TEST(BadData, TheSettingsStoresRecoveryReachesTheLogFile) {
    Folder f;
    const std::string db = f.Data() + "/" + engine::SettingsStore::kFileName;
    // The stream is a temporary, closed at the end of this statement, so all 4096 bytes are in the
    // file before the run opens it.
    std::ofstream(db, std::ios::binary) << std::string(4096, 'x');
    ASSERT_EQ(RunBearworld({"--data", f.Data(), "--scene", "sandbox", "--frames", "3", "--log", f.File("log.txt")}), 0);
    const std::string log = Read(f.File("log.txt"));
    EXPECT_NE(log.find("is not a usable settings database"), std::string::npos) << log;
    EXPECT_NE(log.find("kept the bad file as"), std::string::npos) << log;
    // What follows "bad-" in the name is not fixed here, so the folder is searched, and a file
    // counts only if its whole content matches the bad one.
    bool kept = false;
    for (const auto& entry : fs::directory_iterator(f.Data()))
        if (entry.path().filename().string().starts_with("settings.db.bad-"))
            kept |= Read(entry.path().string()) == std::string(4096, 'x');
    EXPECT_TRUE(kept);
}

namespace {

// Every file a run keeps in the data folder.
const char* const kSaveFiles[] = {"settings.db", "consent.json", "remote_config.json", "cosmeticData.json",
                                  "playercosmeticData.json"};

// A data folder with progress in each of its files, as an earlier run left it.
void WriteProgress(const Folder& f) {
    // A real run makes the settings database, with bear at 3 as the value to look for later; the
    // other four files are written by hand.
    ASSERT_EQ(RunBearworld({"--data", f.Data(), "--scene", "hub", "--frames", "3", "--set", "bear=3"}), 0);
    std::ofstream(f.Data() + "/consent.json") << R"({"status": "Obtained"})";
    std::ofstream(f.Data() + "/remote_config.json") << R"({"ads_interval": "30"})";
    std::ofstream(f.Data() + "/cosmeticData.json") << R"({"headCosmetic": [], "bodyCosmetic": [], "skin": []})";
    std::ofstream(f.Data() + "/playercosmeticData.json") << R"({"skinName": ""})";
    for (const char* name : kSaveFiles) ASSERT_TRUE(fs::is_regular_file(f.Data() + "/" + name)) << name;
}

}  // namespace

TEST(BadData, SavesThisUserCannotWriteAreReadAndLeftAsTheyAre) {
    struct Case {
        const char* what;
        bool needsAnotherUser;
        uid_t owner;
        mode_t mode;
    };
    // Mode 0644 under owner 0 lets others read but not write; 0444 denies writing even to the
    // file's own owner.
    const Case cases[] = {{"owned by another user", true, 0, 0644},
                          {"read-only", false, other_user::ChildUid(), 0444}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.needsAnotherUser && !other_user::CanSwitch()) continue;
        Folder f;
        WriteProgress(f);
        other_user::Give(f.path.string(), 0755);
        other_user::Give(f.Data(), 0755);
        for (const char* name : kSaveFiles) {
            const std::string file = f.Data() + "/" + name;
            if (::chown(file.c_str(), c.owner, c.owner) != 0 && other_user::CanSwitch()) FAIL() << "chown";
            ::chmod(file.c_str(), c.mode);
        }
        // Taken once owners and modes are set, so a difference found later comes from the run.
        const auto before = FolderSnapshot(f.Data());
        // The lambda hands back the first thing that went wrong as text, and an empty string means
        // success.
        std::string failed = other_user::Run([&]() -> std::string {
            engine::ConsentSim::Restart();
            RunResult r = RunGame({"--frames", "600"}, "# nothing\n", f.Data());
            if (r.status != 0) return "the run failed: " + r.log;
            // A missing key reads as 0, so lost progress fails just as a wrong value does.
            if (r.report["settings"].value("bear", 0) != 3) return "the progress was not read";
            if (r.log.find("progress is read but will not be saved") == std::string::npos)
                return "no line says the run cannot save: " + r.log;
            if (r.log.find("[Consent]: '" + f.Data() + "/consent.json' cannot be written") == std::string::npos)
                return "no line says the consent cannot be saved: " + r.log;
            return "";
        });
        EXPECT_EQ(failed, "");
        EXPECT_EQ(SnapshotDifference(before, FolderSnapshot(f.Data())), "");
    }
}

TEST(BadData, APipeInPlaceOfASaveFileNeitherBlocksTheRunNorIsReplaced) {
    for (const char* name : kSaveFiles) {
        SCOPED_TRACE(name);
        // As a new process: the consent is read once per process.
        engine::ConsentSim::Restart();
        Folder f;
        const std::string pipe = f.Data() + "/" + name;
        // Opening a pipe for reading normally waits until someone opens it for writing, and nobody
        // does here, so a careless open would hang the run rather than fail an expectation.
        ASSERT_EQ(::mkfifo(pipe.c_str(), 0644), 0);
        RunResult r = RunGame({"--frames", "600", "--consent", "required-accept"}, "# nothing\n", f.Data());
        EXPECT_EQ(r.status, 0);
        EXPECT_NE(r.log.find("'" + pipe + "'"), std::string::npos) << r.log;
        // symlink_status looks at the entry itself without following a link, so a link put in the
        // pipe's place would not pass.
        EXPECT_TRUE(fs::is_fifo(fs::symlink_status(pipe)));
    }
}

// A temporary left by a run that died is cleared when the folder is first
// used, before the log is connected; the line still reaches the log.
TEST(BadData, ATemporaryLeftByADeadRunIsRemovedAndTheLogSaysSo) {
    Folder f;
    const std::string stale = f.Data() + "/.settings.db.tmp-2147483646-1";
    std::ofstream(stale) << "half";
    RunResult r = RunGame({"--scene", "sandbox", "--frames", "2"}, "# nothing\n", f.Data());
    EXPECT_EQ(r.status, 0);
    EXPECT_FALSE(fs::exists(stale));
    // The full path is part of the expected line, so a message about some other file does not
    // satisfy it.
    EXPECT_NE(r.log.find("removed '" + stale + "', left by an interrupted write"), std::string::npos) << r.log;
}
