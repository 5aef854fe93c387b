// A child process writes in a loop and reports each completed write through
// a pipe; the parent kills it with SIGKILL in the middle of the stream and
// checks what the next run would find.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <string>

#include "TempFolder.h"
#include "engine/log/Log.h"
#include "engine/store/FileSystem.h"
#include "engine/store/SettingsStore.h"

using engine::Files;
using engine::SettingsStore;

namespace {

constexpr int kRounds = 8;

void Report(int fd, int64_t value) {
    // Eight bytes are below PIPE_BUF, so each report arrives whole.
    if (::write(fd, &value, sizeof value) != static_cast<ssize_t>(sizeof value)) ::_exit(4);
}

bool ReadReport(int fd, int64_t& value) {
    size_t got = 0;
    auto* bytes = reinterpret_cast<char*>(&value);
    while (got < sizeof value) {
        ssize_t n = ::read(fd, bytes + got, sizeof value - got);
        if (n == 0) return false;
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        got += static_cast<size_t>(n);
    }
    return true;
}

// Runs writer in a child. Once it has reported killAfter completed writes,
// the parent runs check `checks` times while the child goes on writing (a
// reader of the file at that moment, which also moves the kill to another
// point of the write cycle in each round), then kills the child. Answers the
// last value the child reported (-1 if none).
int64_t RunAndKill(int killAfter, int checks, const std::function<void()>& check,
                   const std::function<void(int fd)>& writer) {
    int fds[2];
    if (::pipe(fds) != 0) return -1;
    pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fds[0]);
        writer(fds[1]);
        // The writer loops far longer than any kill point; reaching here
        // means it failed, which the parent sees as a normal exit.
        ::_exit(3);
    }
    ::close(fds[1]);
    int64_t last = -1;
    int64_t value = 0;
    for (int seen = 0; seen < killAfter && ReadReport(fds[0], value); ++seen) last = value;
    for (int i = 0; i < checks; ++i) check();
    ::kill(pid, SIGKILL);
    // Reports written before the kill are still in the pipe.
    while (ReadReport(fds[0], value)) last = value;
    ::close(fds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
        << "the child stopped on its own, status " << status;
    return last;
}

void WriteConsistentSave(SettingsStore& store, int32_t counter) {
    store.SetInt("counter", counter);
    for (int i = 0; i < 8; ++i) store.SetInt("k" + std::to_string(i), counter * 10 + i);
    store.SetFloat("half", static_cast<float>(counter) * 0.5f);
    store.SetString("text", "save-" + std::to_string(counter) + std::string(200, 'p'));
}

void ExpectConsistentSave(const SettingsStore& store, int32_t counter) {
    for (int i = 0; i < 8; ++i) EXPECT_EQ(store.GetInt("k" + std::to_string(i), -1), counter * 10 + i) << i;
    EXPECT_EQ(store.GetFloat("half", -1.0f), static_cast<float>(counter) * 0.5f);
    EXPECT_EQ(store.GetString("text"), "save-" + std::to_string(counter) + std::string(200, 'p'));
}

}  // namespace

TEST(SettingsDurability, AKilledWriterLeavesItsLastCompletedSaveIntact) {
    TempFolder dir;
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        // Another run of the game reading the store while this one saves.
        auto readWhileSaving = [&] {
            SettingsStore reader;
            ASSERT_TRUE(reader.Open(dir.Path()));
            ExpectConsistentSave(reader, reader.GetInt("counter"));
        };
        const int64_t reported = RunAndKill(5 + round, round * 3, readWhileSaving, [&](int fd) {
            SettingsStore store;
            if (!store.Open(dir.Path())) ::_exit(2);
            // Each run carries on from the previous one, so every round also
            // reads what a killed run left.
            for (int32_t counter = store.GetInt("counter") + 1; counter < 1000000; ++counter) {
                WriteConsistentSave(store, counter);
                if (!store.Save()) ::_exit(2);
                Report(fd, counter);
            }
        });
        ASSERT_GT(reported, 0);

        engine::Log::ClearLines();
        SettingsStore store;
        ASSERT_TRUE(store.Open(dir.Path()));
        const int32_t counter = store.GetInt("counter");
        // The save after the last report may have completed before the kill.
        EXPECT_GE(counter, reported);
        EXPECT_LE(counter, reported + 1);
        ExpectConsistentSave(store, counter);
        EXPECT_FALSE(engine::Log::Contains("Settings")) << "reopening after the kill logged a problem";
    }
}

TEST(AtomicWriteDurability, AKilledWriterLeavesTheOldOrTheNewFileWhole) {
    TempFolder dir;
    const std::string path = dir.File("playercosmeticData.json");
    // Large enough that a write takes many system calls to land in.
    auto content = [](int64_t n) { return "{\"n\":" + std::to_string(n) + ",\"pad\":\"" + std::string(300000, 'a' + n % 26) + "\"}"; };
    ASSERT_TRUE(Files::WriteTextAtomic(path, content(0)));
    int64_t start = 1;
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        auto readWhileWriting = [&] {
            std::string text;
            ASSERT_TRUE(Files::ReadText(path, text));
            int64_t n = std::atoll(text.c_str() + 5);
            EXPECT_TRUE(text == content(n)) << "a reader found " << text.size() << " bytes";
        };
        const int64_t reported = RunAndKill(3 + round, round * 4, readWhileWriting, [&](int fd) {
            for (int64_t n = start; n < 1000000; ++n) {
                if (!Files::WriteTextAtomic(path, content(n))) ::_exit(2);
                Report(fd, n);
            }
        });
        ASSERT_GT(reported, 0);
        std::string text;
        ASSERT_TRUE(Files::ReadText(path, text));
        const bool old = text == content(reported);
        const bool next = text == content(reported + 1);
        EXPECT_TRUE(old || next) << "found " << text.size() << " bytes: " << text.substr(0, 40);
        start = (next ? reported + 1 : reported) + 1;
    }
}
