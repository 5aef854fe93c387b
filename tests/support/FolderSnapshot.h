#pragma once
// Every entry under a folder with what it holds, by relative path: two
// snapshots are equal when nothing was created, removed, renamed or changed.
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

inline std::map<std::string, std::string> FolderSnapshot(const std::string& folder) {
    namespace fs = std::filesystem;
    std::map<std::string, std::string> out;
    std::error_code ec;
    for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = fs::relative(it->path(), folder, ec).string();
        fs::file_status st = it->symlink_status(ec);
        if (fs::is_regular_file(st)) {
            std::stringstream bytes;
            bytes << std::ifstream(it->path(), std::ios::binary).rdbuf();
            out[name] = bytes.str();
        } else {
            // A pipe is never opened: that alone could wait for ever.
            out[name] = fs::is_directory(st) ? "<folder>" : fs::is_fifo(st) ? "<fifo>" : "<other>";
        }
    }
    return out;
}

// The entries that differ between two snapshots, one a line ("+" added,
// "-" removed, "~" changed); empty when they are the same.
inline std::string SnapshotDifference(const std::map<std::string, std::string>& before,
                                      const std::map<std::string, std::string>& after) {
    std::string out;
    for (const auto& [name, bytes] : before) {
        auto it = after.find(name);
        if (it == after.end()) out += "- " + name + "\n";
        else if (it->second != bytes) out += "~ " + name + "\n";
    }
    for (const auto& [name, bytes] : after)
        if (!before.count(name)) out += "+ " + name + "\n";
    return out;
}
