#pragma once
// One engine run with its own settings store and its own content folder, so
// tests neither read nor leave stored progress behind.
#include <memory>
#include <string>

#include "engine/core/Engine.h"
#include "engine/log/Log.h"
#include "engine/resource/Resources.h"
#include "engine/store/FileSystem.h"
#include "engine/store/SettingsStore.h"
#include "engine/store/TempFolder.h"

class FrameworkTestEnv {
public:
    FrameworkTestEnv() {
        engine::Files::EnsureFolder(folder.File("data"));
        engine::Files::EnsureFolder(folder.File("content/languages"));
        engine::Settings::Open(folder.File("data"));
        engine::Resources::SetContentFolder(folder.File("content"));
        engine::Log::ClearLines();
        Start();
    }
    ~FrameworkTestEnv() {
        run.reset();
        engine::Settings::Close();
        engine::Resources::SetContentFolder(BEARWORLD_CONTENT_DIR);
    }

    // Ends the engine run and starts the next one on the same stored data,
    // as a restart of the application would.
    void Restart() {
        run.reset();
        engine::Settings::Open(folder.File("data"));
        Start();
    }

    void PutLanguage(const std::string& file, const std::string& text) {
        engine::Files::WriteTextAtomic(folder.File("content/languages/" + file + ".txt"), text);
    }

    engine::Engine& Run() { return *run; }

private:
    void Start() {
        engine::EngineConfig cfg;
        cfg.frameTime = 1.0f / 60.0f;
        run = std::make_unique<engine::Engine>(cfg);
    }

    TempFolder folder;
    std::unique_ptr<engine::Engine> run;
};
