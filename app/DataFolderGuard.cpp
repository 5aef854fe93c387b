/*
 * Protects the folder the game saves in. DataFolderLock locks the folder itself, so that a second
 * run is turned away while the first holds it. The name tests decide which files are the game's
 * own; RemoveGameFiles uses them to delete only those, and CheckOutputFile to refuse an output
 * path that names a save. Acquire and CheckOutputFile report a failure as false, with the reason
 * in error.
 */
#include "DataFolderGuard.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <system_error>

#include "engine/math/TextUtil.h"
#include "engine/platform/RemoteConfigService.h"
#include "engine/store/FileSystem.h"
#include "engine/store/SettingsStore.h"

namespace bearworld {

namespace fs = std::filesystem;

namespace {

std::string Quoted(const std::string& text) { return "'" + engine::TextUtil::Escaped(text) + "'"; }

bool Plain(std::string_view name) {
    return !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
        // isalnum is undefined for negative values, which a plain char can hold, hence the cast.
        return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_';
    });
}

bool Digits(std::string_view text) {
    return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

bool EndsWith(std::string_view text, std::string_view end) {
    // The text must be longer than the ending, so a bare "-report.json" does not match.
    return text.size() > end.size() && text.substr(text.size() - end.size()) == end;
}

}  // namespace

DataFolderLock::~DataFolderLock() {
    // Closing the descriptor gives up the lock. The kernel does the same when a process dies, so a
    // crash leaves no stale lock behind.
    if (fd_ >= 0) ::close(fd_);
}

bool DataFolderLock::Acquire(const std::string& folder, std::string& error) {
    std::error_code ec;
    // The result is not checked here: if the folder could not be made, the open below fails and
    // reports why.
    fs::create_directories(folder, ec);
    fd_ = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd_ < 0) {
        error = "cannot use the data folder " + Quoted(folder) + ": " +
                std::error_code(errno, std::generic_category()).message();
        return false;
    }
    // LOCK_NB makes a held lock fail at once with EWOULDBLOCK instead of waiting for the other run
    // to end.
    if (::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
        // Saved first, because close may overwrite errno.
        const int err = errno;
        ::close(fd_);
        // Keeps the destructor from closing a number that may belong to another file by then.
        fd_ = -1;
        error = err == EWOULDBLOCK ? "the data folder " + Quoted(folder) + " is in use by another run"
                                   : "cannot lock the data folder " + Quoted(folder) + ": " +
                                         std::error_code(err, std::generic_category()).message();
        return false;
    }
    return true;
}

bool IsStoreFile(const std::string& name) {
    const std::string settings = engine::SettingsStore::kFileName;
    // Named where each store keeps them: the consent and cosmetic saves keep
    // their names to themselves.
    static const std::string kNames[] = {settings,          settings + "-wal",   settings + "-shm",
                                         settings + "-journal", "consent.json", engine::RemoteConfigService::kFileName,
                                         "cosmeticData.json", "playercosmeticData.json"};
    return std::find(std::begin(kNames), std::end(kNames), name) != std::end(kNames);
}

bool IsGameFile(const std::string& name) {
    if (IsStoreFile(name)) return true;
    // "." + file + ".tmp-" + pid + "-" + counter, as an atomic write names them.
    if (name.size() > 1 && name[0] == '.') {
        // In ".consent.json.tmp-12-3" the tag is at 13, so the name between is "consent.json" and
        // the rest is "12-3", where both sides of the dash must be digits.
        const size_t tag = name.rfind(".tmp-");
        if (tag != std::string::npos && tag > 1 && IsStoreFile(name.substr(1, tag - 1))) {
            const std::string rest = name.substr(tag + 5);
            const size_t dash = rest.find('-');
            if (dash != std::string::npos && Digits(rest.substr(0, dash)) && Digits(rest.substr(dash + 1)))
                return true;
        }
    }
    // "run-1-report.json" belongs to the game, as "run-1" is plain; "my run-report.json" does not,
    // because of the space.
    for (std::string_view end : {std::string_view("-events.jsonl"), std::string_view("-report.json")})
        if (EndsWith(name, end)) return Plain(std::string_view(name).substr(0, name.size() - end.size()));
    return false;
}

// Deletes the game's files except those in keep, and returns the sorted names of the entries that
// are not the game's, which stay. Subfolders are listed but not entered.
std::vector<std::string> RemoveGameFiles(const std::string& folder, const std::vector<std::string>& keep) {
    std::error_code ec;
    std::vector<fs::path> kept;
    // Both sides are compared in canonical form, so a relative path still matches its entry.
    for (const std::string& k : keep)
        if (!k.empty()) kept.push_back(fs::weakly_canonical(k, ec));
    std::vector<fs::path> entries;
    // The listing is complete before the first removal, since it is unspecified whether an
    // iterator sees changes made to its folder meanwhile.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) entries.push_back(it->path());
    std::vector<std::string> others;
    for (const fs::path& p : entries) {
        std::error_code e2;
        const std::string name = p.filename().string();
        // symlink_status looks at the entry itself, so a link that bears a game file's name is
        // left in place and listed.
        if (!IsGameFile(name) || !fs::is_regular_file(fs::symlink_status(p, e2))) {
            others.push_back(name);
            continue;
        }
        if (std::find(kept.begin(), kept.end(), fs::weakly_canonical(p, e2)) != kept.end()) continue;
        engine::Files::Remove(p.string());
    }
    std::sort(others.begin(), others.end());
    return others;
}

bool CheckOutputFile(const char* option, const std::string& path, const std::string& dataFolder,
                     std::string& error) {
    if (path.empty()) return true;
    std::error_code ec;
    // Resolves links and ".." first, so a roundabout path to a save is still recognised.
    const fs::path target = fs::weakly_canonical(path, ec);
    if (!ec && target.parent_path() == fs::weakly_canonical(dataFolder, ec) && !ec &&
        IsStoreFile(target.filename().string())) {
        error = std::string(option) + " " + Quoted(path) + " names a file the game keeps its progress in";
        return false;
    }
    // A pipe or a device (the console) is the user's choice; a folder never is.
    const fs::file_status st = fs::status(path, ec);
    if (fs::exists(st) && !fs::is_regular_file(st) && !fs::is_directory(st)) return true;
    if (std::string problem = engine::Files::WriteProblem(path); !problem.empty()) {
        // substr(2) drops the option's leading dashes, so "--report" reads as "report". An option
        // shorter than two characters would make it throw.
        error = "cannot write the " + std::string(option).substr(2) + " file " + Quoted(path) + ": " + problem;
        return false;
    }
    return true;
}

}  // namespace bearworld
