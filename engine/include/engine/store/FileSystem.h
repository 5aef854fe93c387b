#pragma once
// The persistent data folder and whole-file reads and writes in it.
//
// Failures are logged and answered with false or an empty path; nothing is
// thrown.
#include <string>
#include <string_view>

namespace engine {

class DataFolder {
public:
    // The folder named by the runner's --data. An empty dir forgets it, so the
    // next Path() resolves the default again.
    static void SetPath(std::string_view dir);

    // The folder in use, created if missing: the running engine's configured
    // data folder, else the one given to SetPath, else $BEARWORLD_DATA, else
    // $XDG_DATA_HOME/bearworld, else ~/.local/share/bearworld. The first time
    // a process uses a folder, the temporaries of interrupted writes are
    // cleared from it.
    static std::string Path();
    // The folder Path() would answer, neither created nor cleared.
    static std::string Resolve();
};

class Files {
public:
    // No file the game reads (scene, template, bake, save) comes near this;
    // a larger one is refused rather than read into memory.
    static constexpr size_t kMaxReadBytes = 64u << 20;

    // Reads the whole file into out (cleared first). Logs and answers false
    // when the file cannot be read, is not a regular file (a pipe or a device
    // is refused without waiting on it) or holds more than maxBytes.
    static bool ReadText(const std::string& path, std::string& out, size_t maxBytes = kMaxReadBytes);

    // Why this process could not replace the file as it stands (read-only,
    // another user's, in a folder it cannot write, not a regular file), or
    // empty when it can or when the file is missing and its folder writable.
    static std::string WriteProblem(const std::string& path);

    enum class Stored { Missing, Read, Unreadable };
    // Reads a file the game keeps in the data folder. A file that is there
    // but cannot be read (permissions, not a regular file) answers
    // Unreadable; it is no damage and is left as it is. `writable` is false
    // whenever the file must not be written this run: it is unreadable, or
    // this process cannot replace it. Each such case is logged in one line
    // naming the file, the reason and that progress will not be saved; `who`
    // opens the line.
    static Stored ReadStored(const std::string& path, std::string& out, bool& writable, std::string_view who);

    // Replaces the file with text so that, whatever moment the process or the
    // machine dies at, the file holds either its old or its new content in
    // full. The folder must exist. A file this process may not write
    // (read-only, another user's) is never replaced.
    static bool WriteTextAtomic(const std::string& path, std::string_view text);

    static bool Exists(const std::string& path);
    static bool IsRegularFile(const std::string& path);
    // True when the file is gone afterwards (also when it never existed).
    static bool Remove(const std::string& path);
    // Temporaries that WriteTextAtomic left in folder when its process died
    // are removed (each logged); those of a live process are left alone.
    // Answers how many were removed.
    static int RemoveStaleTemporaries(const std::string& folder);
    // Creates the folder and its parents; true when it exists afterwards.
    static bool EnsureFolder(const std::string& path);

    // folder + "/" + name for a name that stays inside folder: a relative
    // path without ".." parts. Any other name is logged and answered with an
    // empty path.
    static std::string Join(std::string_view folder, std::string_view name);

    // A file in the data folder. A leading "/" stands for the data folder
    // itself, so the game's "/cosmeticData.json" names a file inside it.
    static std::string InDataFolder(std::string_view name);
};

}  // namespace engine
