// The settings store's file: the bytes of settings.db, then (after a line
// of "---") its write-ahead log. Opened, saved to and opened again:
//  - what loads is UTF-8;
//  - a file the store left in place without opening is byte for byte as
//    found, and one it moved aside is exactly the file found;
//  - after a save that answered true, a fresh open reads back every value.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/math/TextUtil.h"
#include "tests/fuzz/FuzzSupport.h"

namespace {

std::string Read(const std::string& path) {
    std::stringstream bytes;
    bytes << std::ifstream(path, std::ios::binary).rdbuf();
    return bytes.str();
}

void Require(bool holds, const char* what) {
    if (holds) return;
    std::fprintf(stderr, "settings_fuzz: %s\n", what);
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    namespace fs = std::filesystem;
    fuzz::StartInput();
    fuzz::ClearData();
    std::vector<std::string> parts = fuzz::Split(data, size);
    const std::string db = fuzz::DataDir() + "/" + engine::SettingsStore::kFileName;
    fuzz::WriteFile(db, parts[0]);
    if (parts.size() > 1) fuzz::WriteFile(db + "-wal", parts[1]);

    std::vector<engine::SettingsEntry> loaded;
    bool saved = false;
    {
        engine::SettingsStore store;
        const bool opened = store.Open(fuzz::DataDir());
        for (const engine::SettingsEntry& e : store.All()) {
            Require(engine::TextUtil::IsValidUtf8(e.key), "a loaded key is not UTF-8");
            if (const auto* text = std::get_if<std::string>(&e.value))
                Require(engine::TextUtil::IsValidUtf8(*text), "a loaded text is not UTF-8");
        }
        bool movedAside = false;
        std::error_code ec;
        for (const auto& entry : fs::directory_iterator(fuzz::DataDir(), ec)) {
            const std::string name = entry.path().filename().string();
            if (name.find(".bad-") == std::string::npos) continue;
            if (name.size() > 4 && name.substr(name.size() - 4) == "-wal") {
                // The library may have made an empty log beside a file it read.
                const std::string log = Read(entry.path().string());
                Require(parts.size() > 1 ? log == parts[1] : log.empty(), "the log moved aside is not the log found");
            } else if (name.find("-shm") == std::string::npos) {
                movedAside = true;
                Require(Read(entry.path().string()) == parts[0], "the file moved aside is not the file found");
            }
        }
        if (!opened && !movedAside) Require(Read(db) == parts[0], "a file left in place was changed");
        if (opened) {
            store.SetInt("fuzz.int", 7);
            store.SetFloat("fuzz.float", 0.25f);
            store.SetString("fuzz.text", "b\xc3\xa4r");
            saved = store.Save();
            loaded = store.All();
        }
    }
    if (saved) {
        engine::SettingsStore again;
        Require(again.Open(fuzz::DataDir()), "the saved file does not open");
        const std::vector<engine::SettingsEntry> read = again.All();
        Require(read.size() == loaded.size(), "a fresh open reads another number of values");
        for (size_t i = 0; i < read.size(); ++i)
            Require(read[i].key == loaded[i].key && read[i].value == loaded[i].value,
                    "a fresh open reads another value");
    }
    return 0;
}
