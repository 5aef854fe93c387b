/*
 * Exercises the file and data folder helpers on real files in a temporary folder: atomic writes,
 * limited reads, joining of names, the choice of the data folder and the removal of leftover
 * temporaries. Failures are judged by the answer and by the log line, so the log is cleared just
 * before the step in question. The data folder path and the environment belong to the whole
 * process, so tests clear the path again and ScopedEnv puts variables back.
 */
#include "engine/store/FileSystem.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <optional>

#include "TempFolder.h"
#include "engine/log/Log.h"

using engine::DataFolder;
using engine::Files;
using engine::Log;

namespace {

// Sets or clears an environment variable for one test and restores it after.
class ScopedEnv {
public:
    // Keeps the name as a bare pointer, so it must outlive the guard; the tests pass literals. A
    // null value means the variable is removed.
    ScopedEnv(const char* name, const char* value) : name_(name) {
        // The old value is copied before setenv or unsetenv runs, since either may invalidate the
        // pointer from getenv.
        if (const char* old = std::getenv(name)) old_ = old;
        if (value)
            ::setenv(name, value, 1);
        else
            ::unsetenv(name);
    }
    ~ScopedEnv() {
        if (old_)
            ::setenv(name_, old_->c_str(), 1);
        else
            ::unsetenv(name_);
    }

private:
    const char* name_;
    // Empty means the variable was not set at all, which is different from being set to an empty
    // text; the destructor unsets it in that case.
    std::optional<std::string> old_;
};

// Counts hidden entries too, so a temporary with a leading dot would show up, but does not go into
// subfolders.
size_t EntriesIn(const std::string& folder) {
    size_t n = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder)) ++n;
    return n;
}

}  // namespace

TEST(Files, AtomicWriteReplacesContentExactlyAndLeavesNoTemporary) {
    TempFolder dir;
    const std::string path = dir.File("save.json");
    // The explicit length of 15 keeps the text after the embedded nul; without it the string would
    // end at "line".
    const std::string binary("line\0with nul\n\xff", 15);
    // Every round overwrites the same file. The empty text comes last, so any remains of the
    // longer content would be noticed.
    for (const std::string& content : {std::string("first"), binary, std::string()}) {
        ASSERT_TRUE(Files::WriteTextAtomic(path, content));
        std::string read;
        ASSERT_TRUE(Files::ReadText(path, read));
        EXPECT_EQ(read, content);
    }
    EXPECT_EQ(EntriesIn(dir.Path()), 1u);
}

TEST(Files, FailuresAreLoggedAndAnsweredFalse) {
    TempFolder dir;
    Log::ClearLines();
    std::string read = "stale";
    EXPECT_FALSE(Files::ReadText(dir.File("missing.json"), read));
    // A failed read must empty the output, so that a caller cannot take the old "stale" for the
    // file's content.
    EXPECT_TRUE(read.empty());
    EXPECT_TRUE(Log::Contains("missing.json"));

    Log::ClearLines();
    EXPECT_FALSE(Files::WriteTextAtomic(dir.File("no/such/folder/a.json"), "x"));
    EXPECT_TRUE(Log::Contains("a.json"));
    // The failed write must not have created the missing parent folders on its way.
    EXPECT_FALSE(Files::Exists(dir.File("no")));
}

TEST(Files, ExistsRemoveAndEnsureFolder) {
    TempFolder dir;
    const std::string nested = dir.File("a/b/c");
    EXPECT_TRUE(Files::EnsureFolder(nested));
    EXPECT_TRUE(Files::EnsureFolder(nested));
    const std::string file = nested + "/f.txt";
    ASSERT_TRUE(Files::WriteTextAtomic(file, "x"));
    EXPECT_TRUE(Files::Exists(file));
    EXPECT_TRUE(Files::Remove(file));
    EXPECT_FALSE(Files::Exists(file));
    // Removing a file that is already gone counts as success.
    EXPECT_TRUE(Files::Remove(file));

    Log::ClearLines();
    ASSERT_TRUE(Files::WriteTextAtomic(file, "x"));
    EXPECT_FALSE(Files::EnsureFolder(file + "/under-a-file"));
    EXPECT_TRUE(Log::Contains("under-a-file"));
}

TEST(Files, JoinRefusesNamesThatLeaveTheFolder) {
    struct Case {
        std::string name;
        const char* expected;  // nullptr: refused
    };
    // A name is refused when a whole part of it is "..", even if it would not leave the folder, as
    // in "sub/.."; dots within a longer part are fine. The last name hides its ".." behind a nul,
    // and the length of 18 keeps that part in the string.
    const Case cases[] = {
        {"save.json", "/data/save.json"},
        {"sub/save.json", "/data/sub/save.json"},
        {"..hidden", "/data/..hidden"},
        {"a..b/c", "/data/a..b/c"},
        {"..", nullptr},
        {"../save.json", nullptr},
        {"sub/../../save.json", nullptr},
        {"sub/..", nullptr},
        {"/etc/passwd", nullptr},
        {"", nullptr},
        {std::string("save.json\0/../../x", 18), nullptr},
    };
    for (const Case& c : cases) {
        Log::ClearLines();
        std::string joined = Files::Join("/data/", c.name);
        if (c.expected) {
            EXPECT_EQ(joined, c.expected) << c.name;
        } else {
            EXPECT_EQ(joined, "") << c.name;
            // Exactly one line for each refusal, the empty name included.
            EXPECT_EQ(Log::Count("refused"), 1u) << c.name;
        }
    }
}

TEST(Files, InDataFolderTakesALeadingSlashAsTheFolderItself) {
    TempFolder dir;
    DataFolder::SetPath(dir.Path());
    EXPECT_EQ(Files::InDataFolder("/cosmeticData.json"), dir.File("cosmeticData.json"));
    EXPECT_EQ(Files::InDataFolder("playercosmeticData.json"), dir.File("playercosmeticData.json"));
    // With one leading slash taken off, these are still an absolute path, a step upwards or an
    // empty name, so each is refused.
    for (const char* escaping : {"//etc/passwd", "/../outside.json", "/", ""})
        EXPECT_EQ(Files::InDataFolder(escaping), "") << escaping;
    DataFolder::SetPath("");
}

TEST(DataFolder, ResolvesInOrderAndCreatesTheFolder) {
    TempFolder dir;
    const std::string fromFlag = dir.File("flag");
    const std::string fromEnv = dir.File("env");
    const std::string xdg = dir.File("xdg");
    const std::string home = dir.File("home");
    ScopedEnv envData("BEARWORLD_DATA", fromEnv.c_str());
    ScopedEnv envXdg("XDG_DATA_HOME", xdg.c_str());
    ScopedEnv envHome("HOME", home.c_str());

    DataFolder::SetPath(fromFlag);
    EXPECT_EQ(DataFolder::Path(), fromFlag);
    struct stat st {};
    EXPECT_EQ(::stat(fromFlag.c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));

    // An empty path withdraws the explicit choice, and the environment decides again,
    // BEARWORLD_DATA first.
    DataFolder::SetPath("");
    EXPECT_EQ(DataFolder::Path(), fromEnv);
    {
        ScopedEnv noData("BEARWORLD_DATA", nullptr);
        EXPECT_EQ(DataFolder::Path(), xdg + "/bearworld");
        {
            // A relative XDG_DATA_HOME is passed over as if it were unset, and the folder under
            // HOME is used.
            ScopedEnv relativeXdg("XDG_DATA_HOME", "relative/xdg");
            EXPECT_EQ(DataFolder::Path(), home + "/.local/share/bearworld");
        }
        ScopedEnv noXdg("XDG_DATA_HOME", nullptr);
        EXPECT_EQ(DataFolder::Path(), home + "/.local/share/bearworld");
        EXPECT_TRUE(std::filesystem::is_directory(home + "/.local/share/bearworld"));
    }
}

TEST(Files, ReadsStopAtTheSizeLimit) {
    TempFolder dir;
    std::string out = "old";
    ASSERT_TRUE(Files::WriteTextAtomic(dir.File("big.json"), std::string(2000, 'x')));
    Log::ClearLines();
    EXPECT_FALSE(Files::ReadText(dir.File("big.json"), out, 1000));
    EXPECT_TRUE(out.empty());
    EXPECT_TRUE(Log::Contains("larger than 1000 bytes"));
    // A device never ends: it is not read at all.
    Log::ClearLines();
    EXPECT_FALSE(Files::ReadText("/dev/zero", out, 100000));
    EXPECT_TRUE(Log::Contains("not a regular file"));
    // The limit is inclusive: 2000 bytes are read with a limit of 2000.
    EXPECT_TRUE(Files::ReadText(dir.File("big.json"), out, 2000));
    EXPECT_EQ(out.size(), 2000u);
}

TEST(Files, TemporariesOfDeadWritersAreRemovedAtFirstUseOfTheFolder) {
    TempFolder dir;
    // Past any process number the system hands out: its writer is gone.
    const std::string stale = dir.File(".settings.json.tmp-2147483646-3");
    // This name carries the test's own process number, so its writer counts as alive and the file
    // must stay.
    const std::string live = dir.File(".save.json.tmp-" + std::to_string(::getpid()) + "-9");
    // Near misses that must survive: one has no leading dot, and one has letters where the process
    // number belongs.
    const std::string others[] = {dir.File("save.json"), dir.File(".hidden"), dir.File("notes.tmp-1-2"),
                                  dir.File(".x.tmp-abc-1")};
    for (const std::string& f : others) ASSERT_TRUE(Files::WriteTextAtomic(f, "keep"));
    ASSERT_TRUE(Files::WriteTextAtomic(stale, "half"));
    ASSERT_TRUE(Files::WriteTextAtomic(live, "writing"));
    Log::ClearLines();
    DataFolder::SetPath(dir.Path());
    // By the time the folder's path has been handed out, the stale temporary must be gone.
    EXPECT_EQ(DataFolder::Path(), dir.Path());
    DataFolder::SetPath("");
    EXPECT_FALSE(Files::Exists(stale));
    EXPECT_TRUE(Log::Contains("left by an interrupted write"));
    EXPECT_TRUE(Files::Exists(live));
    for (const std::string& f : others) EXPECT_TRUE(Files::Exists(f)) << f;
    // A second sweep finds nothing to remove, although the live temporary is still there.
    EXPECT_EQ(Files::RemoveStaleTemporaries(dir.Path()), 0);
}
