#pragma once
// What the runner may do to a data folder: one run at a time on it, and
// --fresh removes the game's own files only.
#include <string>
#include <vector>

namespace bearworld {

// An exclusive lock on a data folder for as long as it lives. The folder
// itself is locked, so no file is added to it.
class DataFolderLock {
public:
    DataFolderLock() = default;
    ~DataFolderLock();
    DataFolderLock(const DataFolderLock&) = delete;
    DataFolderLock& operator=(const DataFolderLock&) = delete;

    // Creates the folder when missing, then locks it. False with a one-line
    // error when it is no folder or another run holds it.
    bool Acquire(const std::string& folder, std::string& error);

private:
    int fd_ = -1;
};

// A file the game's stores keep in the data folder (settings, consent,
// remote values, cosmetic saves) or the settings' log and journal.
bool IsStoreFile(const std::string& name);
// A store file, a temporary of an interrupted write of one, or a demo's
// events or report: what --fresh removes. A file moved aside as bad is not
// one: it is kept, never deleted.
bool IsGameFile(const std::string& name);

// Removes the game's regular files from folder, but not those in keep (the
// run's own outputs). Answers the names of the other entries, left as they
// were.
std::vector<std::string> RemoveGameFiles(const std::string& folder, const std::vector<std::string>& keep);

// False with a one-line error when path, a file the run writes (--log,
// --events, --report), names a store file of the data folder or lies where
// it cannot be written.
bool CheckOutputFile(const char* option, const std::string& path, const std::string& dataFolder,
                     std::string& error);

}  // namespace bearworld
