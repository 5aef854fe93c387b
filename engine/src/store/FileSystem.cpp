/*
 * Decides where a run keeps its data, and reads and writes whole text files through POSIX calls.
 * The folder is worked out anew on each request, and DataFolder::Path also creates it and clears
 * leftovers of interrupted writes. A write goes to a temporary beside the target and is then
 * renamed over it, so a reader finds the old content or the new. ReadStored is the step before
 * saving: it tells a caller whether the file may be written later. TemporaryNameFor and
 * RemoveStaleTemporaries must agree on the form of a temporary's name.
 */
#include "engine/store/FileSystem.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <system_error>

#include "engine/core/Engine.h"
#include "engine/log/Log.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

// The path given to DataFolder::SetPath, empty while none is set. Being local to the function, it
// is built on first use, whatever the order of static initialisation.
std::string& ExplicitDataPath() {
    static std::string path;
    return path;
}

std::string ErrnoText(int err) { return std::error_code(err, std::generic_category()).message(); }

// An unset variable and an empty one give the same result, and no string is built from a null
// pointer.
std::string EnvOrEmpty(const char* name) {
    const char* value = std::getenv(name);
    return value ? std::string(value) : std::string();
}

// The first source that gives a value wins: engine configuration, SetPath, then the environment.
// Nothing is cached, so the answer can change once an engine with a dataDir exists.
std::string ResolveDataPath() {
    // Every store of a run (settings, consent, remote values, saves) lives in
    // the folder the running engine was configured with.
    if (Engine::Exists() && !Engine::Get().Config().dataDir.empty()) return Engine::Get().Config().dataDir;
    if (!ExplicitDataPath().empty()) return ExplicitDataPath();
    std::string env = EnvOrEmpty("BEARWORLD_DATA");
    if (!env.empty()) return env;
    // The base directory rules ignore a relative XDG_DATA_HOME.
    std::string xdg = EnvOrEmpty("XDG_DATA_HOME");
    if (!xdg.empty() && xdg.front() == '/') return xdg + "/bearworld";
    std::string home = EnvOrEmpty("HOME");
    if (!home.empty()) return home + "/.local/share/bearworld";
    Log::Warning("DataFolder: neither BEARWORLD_DATA, XDG_DATA_HOME nor HOME is set; using ./bearworld-data");
    return "bearworld-data";
}

// A single write may take only part of the text: if 6 of 10 bytes go out, p moves on by 6 and the
// loop retries with 4. On false, errno still holds the reason for the caller.
bool WriteAll(int fd, std::string_view text) {
    const char* p = text.data();
    size_t left = text.size();
    while (left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            // A signal came before anything was written, so the same bytes are tried again.
            if (errno == EINTR) continue;
            return false;
        }
        p += n;
        left -= static_cast<size_t>(n);
    }
    return true;
}

// Two writers of the same file (two threads, or a process that died and left
// its temporary behind) never share a temporary.
std::string TemporaryNameFor(const fs::path& target) {
    static std::atomic<unsigned> counter{0};
    // The first temporary of process 4242 for "save.json" is ".save.json.tmp-4242-0". It sits in
    // the target's folder because a rename cannot cross file systems.
    std::string name = "." + target.filename().string() + ".tmp-" + std::to_string(::getpid()) + "-" +
                       std::to_string(counter.fetch_add(1));
    return (target.parent_path() / name).string();
}

}  // namespace

// Has no effect while the running engine's configuration names a data folder. The folder is
// neither checked nor created here.
void DataFolder::SetPath(std::string_view dir) { ExplicitDataPath() = std::string(dir); }

// Gives the path without creating or cleaning the folder, unlike Path.
std::string DataFolder::Resolve() { return ResolveDataPath(); }

// The path is returned even when the folder could not be made; EnsureFolder logs that.
std::string DataFolder::Path() {
    std::string path = ResolveDataPath();
    if (Files::EnsureFolder(path)) {
        static std::set<std::string> cleared;
        // The insert succeeds only the first time a path is seen, so the clean-up runs once per
        // folder in a process.
        if (cleared.insert(path).second) Files::RemoveStaleTemporaries(path);
    }
    return path;
}

// On false, `out` is empty and the reason is logged. An empty file is a success, and a file of
// exactly maxBytes is accepted.
bool Files::ReadText(const std::string& path, std::string& out, size_t maxBytes) {
    out.clear();
    // Without O_NONBLOCK the open of a named pipe waits for a writer that may
    // never come; the type is checked on what was opened, before any read.
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        // Saved first, because building the message may change errno.
        int err = errno;
        Log::Error("Files: cannot read '" + path + "': " + ErrnoText(err));
        return false;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        Log::Error("Files: refused to read '" + path + "': not a regular file");
        return false;
    }
    // Refused here before memory is reserved for it; the check in the loop covers what is read
    // beyond this size.
    if (static_cast<unsigned long long>(st.st_size) > maxBytes) {
        ::close(fd);
        Log::Error("Files: refused to read '" + path + "': larger than " + std::to_string(maxBytes) + " bytes");
        return false;
    }
    out.reserve(static_cast<size_t>(st.st_size));
    char buffer[16384];
    for (;;) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n == 0) break;
        if (n < 0) {
            if (errno == EINTR) continue;
            int err = errno;
            ::close(fd);
            out.clear();
            Log::Error("Files: cannot read '" + path + "': " + ErrnoText(err));
            return false;
        }
        // The file may grow while it is read.
        if (out.size() + static_cast<size_t>(n) > maxBytes) {
            ::close(fd);
            out.clear();
            out.shrink_to_fit();
            Log::Error("Files: refused to read '" + path + "': larger than " + std::to_string(maxBytes) + " bytes");
            return false;
        }
        out.append(buffer, static_cast<size_t>(n));
    }
    ::close(fd);
    return true;
}

// Returns a phrase saying why the path cannot be written, or an empty string if no obstacle is
// found. It only asks and changes nothing, so a later write can still fail.
std::string Files::WriteProblem(const std::string& path) {
    if (path.empty()) return "no path";
    fs::path target(path);
    // A bare file name has no parent part; its folder is the working directory.
    const std::string folder = target.parent_path().empty() ? std::string(".") : target.parent_path().string();
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0) {
        if (!S_ISREG(st.st_mode)) return "it is not a regular file";
        // AT_EACCESS tests the effective user and group, which are the ones an open would use.
        if (::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0) {
            int err = errno;
            if (err != EACCES && err != EPERM && err != EROFS) return ErrnoText(err);
            if (err == EROFS) return "it is on a read-only file system";
            return st.st_uid != ::geteuid() ? "it belongs to another user and this one may not write it"
                                            : "it is read-only";
        }
    } else if (errno != ENOENT) {
        // A file that is merely missing passes on to the folder check, since it can still be
        // created.
        return ErrnoText(errno);
    }
    // A replacement is a new file renamed into the folder.
    if (::faccessat(AT_FDCWD, folder.c_str(), W_OK | X_OK, AT_EACCESS) != 0)
        return "its folder '" + folder + "' cannot be written (" + ErrnoText(errno) + ")";
    return {};
}

// The result and `writable` are separate answers: Missing and Read can both come with writable
// false, and Unreadable always does. That keeps a caller from replacing content it never saw.
Files::Stored Files::ReadStored(const std::string& path, std::string& out, bool& writable, std::string_view who) {
    out.clear();
    writable = true;
    // An empty path counts as nothing stored yet, with writable left true.
    if (path.empty()) return Stored::Missing;
    auto unreadable = [&](const std::string& why) {
        writable = false;
        Log::WriteHeld(LogLevel::Error, std::string(who) + ": cannot read '" + path + "': " + why +
                                            "; it is left as it is and progress will not be saved this run");
        return Stored::Unreadable;
    };
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        if (errno != ENOENT) return unreadable(ErrnoText(errno));
        // The first save would have to create the file, so an obstacle is reported now and not
        // when progress is already at stake.
        std::string problem = WriteProblem(path);
        if (!problem.empty()) {
            writable = false;
            Log::WriteHeld(LogLevel::Warning, std::string(who) + ": '" + path + "' cannot be created: " + problem +
                                                  "; progress will not be saved this run");
        }
        return Stored::Missing;
    }
    if (!S_ISREG(st.st_mode)) return unreadable("it is not a regular file");
    if (::faccessat(AT_FDCWD, path.c_str(), R_OK, AT_EACCESS) != 0) return unreadable(ErrnoText(errno));
    // A file that can be read but not written is still loaded; only saving is off.
    std::string problem = WriteProblem(path);
    if (!problem.empty()) {
        writable = false;
        Log::WriteHeld(LogLevel::Warning, std::string(who) + ": '" + path + "' cannot be written: " + problem +
                                              "; progress will not be saved this run");
    }
    if (!ReadText(path, out)) {
        // Read rights but the read failed (an I/O error, a file swapped for a
        // pipe since): nothing is known of what it holds.
        writable = false;
        // ReadText has already logged the reason.
        return Stored::Unreadable;
    }
    return Stored::Read;
}

// Until the rename, each failure leaves the old file as it was. True means the new content is in
// place, even if syncing the folder failed. The folder must already exist.
bool Files::WriteTextAtomic(const std::string& path, std::string_view text) {
    if (path.empty()) {
        Log::Error("Files: cannot write a file with an empty path");
        return false;
    }
    fs::path target(path);
    struct stat existing {};
    if (::stat(path.c_str(), &existing) == 0 && S_ISREG(existing.st_mode) &&
        ::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0) {
        // The rename would replace it all the same; its owner made it so.
        Log::Error("Files: not replacing '" + path + "': " + WriteProblem(path));
        return false;
    }
    const std::string temporary = TemporaryNameFor(target);
    auto fail = [&](const char* step, int err, bool unlinkTemporary) {
        // Not done when creating the temporary failed, as a file of that name would then not be
        // this call's own.
        if (unlinkTemporary) ::unlink(temporary.c_str());
        Log::Error("Files: cannot write '" + path + "' (" + step + "): " + ErrnoText(err));
        return false;
    };

    // O_EXCL makes the open fail if the name is taken, so an existing file is never written into.
    int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) return fail("create temporary", errno, false);
    if (!WriteAll(fd, text)) {
        // Kept before close, which may overwrite errno.
        int err = errno;
        ::close(fd);
        return fail("write", err, true);
    }
    // The data must be on disk before the rename makes it the file, or a
    // power cut could leave the new name pointing at empty blocks.
    if (::fsync(fd) != 0) {
        int err = errno;
        ::close(fd);
        return fail("flush", err, true);
    }
    // Some file systems report a failed write only at close, so this must pass before the rename.
    if (::close(fd) != 0) return fail("close", errno, true);
    if (::rename(temporary.c_str(), path.c_str()) != 0) return fail("replace", errno, true);

    // The rename itself lives in the folder's entries; until those are
    // synced a power cut may bring the old file back.
    std::string folder = target.parent_path().empty() ? std::string(".") : target.parent_path().string();
    // The folder is opened only to have something to sync.
    int dirFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0 || ::fsync(dirFd) != 0) {
        int err = errno;
        // The new content is already in place; only its survival of a power
        // cut is in doubt.
        Log::Warning("Files: wrote '" + path + "' but could not sync its folder: " + ErrnoText(err));
    }
    if (dirFd >= 0) ::close(dirFd);
    return true;
}

// The error_code form does not throw on a file system error; such a path counts as absent.
bool Files::Exists(const std::string& path) {
    std::error_code ec;
    return !path.empty() && fs::exists(path, ec);
}

// Links are followed, so a link to a regular file counts.
bool Files::IsRegularFile(const std::string& path) {
    std::error_code ec;
    return !path.empty() && fs::is_regular_file(path, ec);
}

// Deletes only regular files whose names have the full form of a temporary and whose writer is no
// longer running. A folder that cannot be listed gives 0.
int Files::RemoveStaleTemporaries(const std::string& folder) {
    int removed = 0;
    std::error_code ec;
    fs::directory_iterator it(folder, ec), end;
    for (; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        // "." + target + ".tmp-" + pid + "-" + counter, as TemporaryNameFor makes them.
        size_t tag = name.rfind(".tmp-");
        if (name.size() < 2 || name[0] != '.' || tag == std::string::npos || tag == 0) continue;
        // In ".save.json.tmp-4242-7" the tag is at 10, the pid starts at 15 and the dash is at 19,
        // which leaves "4242" and "7".
        size_t dash = name.find('-', tag + 5);
        if (dash == std::string::npos || dash == tag + 5 || dash + 1 == name.size()) continue;
        const std::string pidText = name.substr(tag + 5, dash - tag - 5);
        const std::string counterText = name.substr(dash + 1);
        auto digits = [](const std::string& t) {
            // Ten digits are enough for the largest 32-bit counter, 4294967295.
            return !t.empty() && t.size() < 11 && t.find_first_not_of("0123456789") == std::string::npos;
        };
        if (!digits(pidText) || !digits(counterText)) continue;
        // Signal 0 only asks whether the process exists, and EPERM means it does but belongs to
        // another user. A pid of 0 or above INT32_MAX names no single process, so the question is
        // skipped and the file counts as left over.
        const long pid = std::stol(pidText);
        // A writer still running may be between its write and its rename.
        if (pid > 0 && pid <= INT32_MAX && (::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM)) continue;
        std::error_code file;
        // symlink_status looks at the entry itself, so a link is left alone whatever it points to.
        if (!fs::is_regular_file(it->symlink_status(file)) || file) continue;
        if (fs::remove(it->path(), file)) {
            ++removed;
            // Found before the runner's sink is connected: held, so it reaches the log.
            Log::WriteHeld(LogLevel::Warning,
                           "Files: removed '" + it->path().string() + "', left by an interrupted write");
        }
    }
    return removed;
}

// A file that is already gone counts as removed, because fs::remove reports that without an error.
bool Files::Remove(const std::string& path) {
    std::error_code ec;
    fs::remove(path, ec);
    if (ec) {
        Log::Error("Files: cannot remove '" + path + "': " + ec.message());
        return false;
    }
    return true;
}

// Creates missing parents too. A folder that already exists is a success.
bool Files::EnsureFolder(const std::string& path) {
    if (path.empty()) {
        Log::Error("Files: cannot create a folder with an empty path");
        return false;
    }
    std::error_code ec;
    fs::create_directories(path, ec);
    if (ec || !fs::is_directory(path, ec)) {
        Log::Error("Files: cannot create folder '" + path + "': " + (ec ? ec.message() : "not a folder"));
        return false;
    }
    return true;
}

// Works on the text alone and never looks at the disk. A refused name gives an empty string, which
// WriteTextAtomic rejects and Exists reports as absent.
std::string Files::Join(std::string_view folder, std::string_view name) {
    auto refuse = [&](const char* why) {
        Log::Error("Files: refused file name '" + std::string(name) + "' in '" + std::string(folder) + "': " + why);
        return std::string();
    };
    if (folder.empty()) return refuse("no folder");
    if (name.empty()) return refuse("empty name");
    if (name.find('\0') != std::string_view::npos) return refuse("contains a NUL byte");
    if (name.front() == '/') return refuse("absolute path");
    size_t start = 0;
    while (start <= name.size()) {
        size_t end = name.find('/', start);
        if (end == std::string_view::npos) end = name.size();
        // Only a whole segment counts: "a/../b" is refused, while "a..b" passes.
        if (name.substr(start, end - start) == "..") return refuse("leaves the folder");
        start = end + 1;
    }
    std::string joined(folder);
    while (joined.size() > 1 && joined.back() == '/') joined.pop_back();
    // Trailing slashes were dropped above, so "data//" and "save.json" give "data/save.json". The
    // root keeps its single slash.
    if (joined != "/") joined += '/';
    joined += name;
    return joined;
}

std::string Files::InDataFolder(std::string_view name) {
    // "/save.json" and "save.json" mean the same file here. Only one slash is dropped, so
    // "//save.json" still reaches Join as an absolute path and is refused.
    if (!name.empty() && name.front() == '/') name.remove_prefix(1);
    return Join(DataFolder::Path(), name);
}

}  // namespace engine
