#pragma once
// What every fuzz target shares: a scratch folder of the process (content and
// data folders live in it, never the user's), inputs split into parts, and a
// log that keeps nothing between inputs.
#include <stdlib.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "engine/log/Log.h"
#include "engine/store/FileSystem.h"
#include "engine/store/SettingsStore.h"

namespace fuzz {

inline const std::string& Scratch() {
    // Never freed: the exit handler below still needs it after static
    // objects are gone.
    static const std::string& path = *new std::string([] {
        const char* base = std::getenv("TMPDIR");
        std::string pattern = std::string(base && *base ? base : "/tmp") + "/bearworld-fuzz-XXXXXX";
        std::string made = ::mkdtemp(pattern.data()) ? pattern : std::string("/tmp/bearworld-fuzz");
        std::filesystem::create_directories(made + "/content/templates");
        std::filesystem::create_directories(made + "/content/languages");
        std::filesystem::create_directories(made + "/data");
        engine::DataFolder::SetPath(made + "/data");
        std::atexit([] {
            std::error_code ec;
            std::filesystem::remove_all(Scratch(), ec);
        });
        return made;
    }());
    return path;
}
inline std::string ContentDir() { return Scratch() + "/content"; }
inline std::string DataDir() { return Scratch() + "/data"; }

inline void WriteFile(const std::string& path, std::string_view text) {
    std::ofstream(path, std::ios::binary | std::ios::trunc).write(text.data(), static_cast<std::streamsize>(text.size()));
}

// The data folder emptied, so no input sees what an earlier one left.
inline void ClearData() {
    engine::Settings::Close();
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(DataDir(), ec))
        std::filesystem::remove_all(entry.path(), ec);
}

// Parts of one input, separated by lines of "---".
inline std::vector<std::string> Split(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> parts;
    size_t pos = 0;
    for (;;) {
        size_t at = text.find("\n---\n", pos);
        if (at == std::string::npos) {
            parts.push_back(text.substr(pos));
            return parts;
        }
        parts.push_back(text.substr(pos, at - pos));
        pos = at + 5;
    }
}

inline void StartInput() {
    Scratch();
    engine::Log::ClearLines();
}

}  // namespace fuzz
