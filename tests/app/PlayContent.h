#pragma once
// The shipped content with a small play scene (a death zone ahead of the
// bear, a story volume to its left) after the first scene, and the hub
// after it: for runs that need a hazard or a short cinematic. Its menus and
// panels are the shipped ones.
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/store/TempFolder.h"

struct PlayContent {
    PlayContent() {
        for (const auto& entry : std::filesystem::directory_iterator(BEARWORLD_CONTENT_DIR)) {
            std::string name = entry.path().filename().string();
            if (name != "build.json" && name != "scenes")
                std::filesystem::create_directory_symlink(entry.path(), folder.File(name));
        }
        std::filesystem::create_directory(folder.File("scenes"));
        for (const auto& entry : std::filesystem::directory_iterator(std::string(BEARWORLD_CONTENT_DIR) + "/scenes"))
            std::filesystem::create_symlink(entry.path(), folder.File("scenes/" + entry.path().filename().string()));
        std::filesystem::copy_file(std::string(BEARWORLD_TEST_DIR) + "/app/fixtures/play_fixture.json",
                      folder.File("scenes/play_fixture.json"));
        std::ofstream(folder.File("build.json")) << R"({"scenes": ["loading", "play_fixture", "hub"]})";
    }
    std::vector<std::string> Args(std::vector<std::string> more) const {
        more.insert(more.begin(), {"--content", folder.Path(), "--set", "tutorial=2"});
        return more;
    }
    TempFolder folder;
};

inline std::vector<std::string> Watch(std::vector<std::string> args, const std::vector<std::string>& paths) {
    for (const std::string& p : paths) args.insert(args.end(), {"--watch", p});
    return args;
}

