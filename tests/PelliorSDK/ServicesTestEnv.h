#pragma once
// One engine run of the services with its own data and content folders and
// the platform readings back at their defaults, so that stored dates,
// settings and activated remote values never leak between tests.
#include <memory>
#include <string>

#include "PelliorSDK/GameConfig.h"
#include "engine/core/Engine.h"
#include "engine/log/Log.h"
#include "engine/platform/AdNetwork.h"
#include "engine/platform/Platform.h"
#include "engine/resource/Resources.h"
#include "engine/scene/SceneManager.h"
#include "engine/store/FileSystem.h"
#include "engine/store/SettingsStore.h"
#include "engine/store/TempFolder.h"

class ServicesTestEnv {
public:
    ServicesTestEnv() {
        engine::Files::EnsureFolder(folder.File("data"));
        engine::Files::EnsureFolder(folder.File("content/data"));
        engine::Log::ClearLines();
        Start();
    }
    ~ServicesTestEnv() {
        run.reset();
        engine::Settings::Close();
        engine::Resources::SetContentFolder(BEARWORLD_CONTENT_DIR);
    }

    // The next launch of the application on the same stored data.
    void Restart() {
        run.reset();
        Start();
    }

    void PutContent(const std::string& file, const std::string& text) {
        engine::Files::WriteTextAtomic(folder.File("content/" + file), text);
    }
    std::string DataFile(const std::string& name) const { return folder.File("data/" + name); }

    engine::Engine& Run() { return *run; }

    // Frames until the condition holds (or the limit); answers whether it did.
    template <class F>
    bool FramesUntil(F condition, int limit = 2000) {
        for (int i = 0; i < limit; ++i) {
            if (condition()) return true;
            run->Frame();
        }
        return condition();
    }

private:
    void Start() {
        engine::Platform::Reset();
        engine::AdNetworkSim::Reset();
        GameConfig::ResetToDefaults();
        engine::Settings::Open(folder.File("data"));
        engine::EngineConfig cfg;
        cfg.frameTime = 1.0f / 60.0f;
        cfg.dataDir = folder.File("data");
        cfg.contentDir = folder.File("content");
        run = std::make_unique<engine::Engine>(cfg);
    }

    TempFolder folder;
    std::unique_ptr<engine::Engine> run;
};
