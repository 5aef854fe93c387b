#pragma once
// A shipped scene loaded from the content folder in a data folder of its
// own, with a headless renderer to read what it draws.
#include <memory>
#include <string>

#include "engine/core/Engine.h"
#include "engine/platform/Platform.h"
#include "engine/render/FrameRenderer.h"
#include "engine/scene/SceneManager.h"
#include "engine/store/SettingsStore.h"
#include "engine/store/TempFolder.h"

struct DrawnShippedScene {
    TempFolder folder;
    std::unique_ptr<engine::Engine> run;
    std::unique_ptr<engine::FrameRenderer> renderer;
    std::string error;
    int width, height;

    // `prepare` runs on the stored settings before the scene loads.
    template <class Prepare>
    DrawnShippedScene(const std::string& scene, int w, int h, Prepare prepare) : width(w), height(h) {
        engine::Settings::Open(folder.Path());
        prepare();
        engine::Platform::SetScreenSize(w, h);
        engine::EngineConfig cfg;
        cfg.contentDir = BEARWORLD_CONTENT_DIR;
        run = std::make_unique<engine::Engine>(cfg);
        renderer = engine::FrameRenderer::CreateHeadless(error);
        if (renderer && !engine::SceneManager::LoadFirstScene(scene)) error = "scene '" + scene + "' did not load";
    }
    DrawnShippedScene(const std::string& scene, int w, int h) : DrawnShippedScene(scene, w, h, [] {}) {}
    ~DrawnShippedScene() {
        renderer.reset();
        run.reset();
        engine::Settings::Close();
    }
    // Level `n` as a returning player opens it: the tutorial done, the level's
    // intro already seen.
    static DrawnShippedScene Level(int n, int w, int h) {
        return DrawnShippedScene("level_" + std::to_string(n), w, h, [n] {
            engine::Settings::SetInt("tutorial", 2);
            engine::Settings::SetInt("intro_level_" + std::to_string(n), 1);
        });
    }
    bool Ready() const { return renderer && error.empty(); }
    void Draw() { renderer->DrawFrame(width, height); }
};
