#pragma once
// A shipped scene loaded from the content folder in a data folder of its
// own, with a headless renderer to read what it draws.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/platform/Platform.h"
#include "engine/render/Camera.h"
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
        return DrawnShippedScene("level_" + std::to_string(n), w, h, ReturningPlayer(n));
    }
    // The same, run past the level's fade in, to look round.
    struct Shown {
        int level;
    };
    DrawnShippedScene(Shown shown, int w, int h)
        : DrawnShippedScene("level_" + std::to_string(shown.level), w, h, ReturningPlayer(shown.level)) {
        if (Ready()) run->RunFrames(180);
    }
    static std::function<void()> ReturningPlayer(int n) {
        return [n] {
            engine::Settings::SetInt("tutorial", 2);
            engine::Settings::SetInt("intro_level_" + std::to_string(n), 1);
        };
    }
    bool Ready() const { return renderer && error.empty(); }
    void Draw() { renderer->DrawFrame(width, height); }
    // The main camera put at `from`, looking at `at`.
    engine::Camera* Aim(const engine::Vector3& from, const engine::Vector3& at) {
        engine::Camera* camera = engine::Camera::Main();
        if (!camera) return nullptr;
        camera->GetTransform().SetPosition(from);
        camera->GetTransform().LookAt(at);
        return camera;
    }
    // The point's place in the picture: its column and its row from the top.
    static std::pair<float, float> PixelOf(const engine::Camera& camera, const engine::Vector3& world, int h) {
        const engine::Vector3 p = camera.WorldToScreenPoint(world);
        return {p.x, static_cast<float>(h) - p.y};
    }
    // The frame drawn with `o` and without it: what differs is what it shows.
    struct WithAndWithout {
        std::vector<uint8_t> with, without;
        bool Differs(size_t pixel) const {
            const size_t i = pixel * 4;
            return with[i] != without[i] || with[i + 1] != without[i + 1] || with[i + 2] != without[i + 2];
        }
    };
    WithAndWithout DrawnWithAndWithout(engine::Object* o) {
        WithAndWithout frames;
        o->SetActive(false);
        Draw();
        frames.without = renderer->ReadColor();
        o->SetActive(true);
        Draw();
        frames.with = renderer->ReadColor();
        return frames;
    }
    // The mean brightness (0..765) of the bear's brown fur: over the pixels
    // that differ between the frame drawn with and without it and are brown
    // (its shadow on the ground differs too, in grey); 0 when too little of
    // the bear is in the picture to tell.
    double BearBrightness(engine::Object* bear) {
        const WithAndWithout frames = DrawnWithAndWithout(bear);
        const std::vector<uint8_t>& with = frames.with;
        double sum = 0;
        int count = 0;
        for (size_t i = 0; i + 3 < with.size(); i += 4) {
            if (!frames.Differs(i / 4)) continue;
            if (with[i] < with[i + 2] + 12) continue;
            sum += with[i] + with[i + 1] + with[i + 2];
            ++count;
        }
        return count > 200 ? sum / count : 0;
    }
};
