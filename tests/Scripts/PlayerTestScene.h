#pragma once
// One engine run on its own stored settings, stepping one physics step per
// frame, with a scene given as text: the bear standing on flat layer-0
// ground, the main camera, and whatever objects a test adds.
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "Scripts/PlayerController.h"
#include "Scripts/TouchButton.h"
#include "engine/core/Engine.h"
#include "engine/core/Object.h"
#include "engine/log/Log.h"
#include "engine/scene/SceneManager.h"
#include "engine/store/SettingsStore.h"
#include "engine/store/TempFolder.h"

class PlayerTestScene {
public:
    explicit PlayerTestScene(float frameTime = 0.02f) {
        engine::Settings::Open(folder.Path());
        engine::Log::ClearLines();
        engine::EngineConfig cfg;
        cfg.frameTime = frameTime;
        cfg.fixedStep = 0.02f;
        run = std::make_unique<engine::Engine>(cfg);
    }
    ~PlayerTestScene() {
        run.reset();
        engine::Settings::Close();
    }

    // The shipped bear's body and capsule, as its template gives them.
    static std::string ShippedBody() {
        std::ifstream in(std::string(BEARWORLD_CONTENT_DIR) + "/templates/Player.json");
        nlohmann::json player = nlohmann::json::parse(in, nullptr, false);
        std::string out;
        if (player.is_object())
            for (const auto& c : player["components"])
                if (c.value("type", "") == "Body" || c.value("type", "") == "CapsuleCollider") out += c.dump() + ", ";
        return out;
    }

    // The bear's object at a height (its capsule reaches 0.45 below it).
    static std::string PlayerJson(float y = 0.46f) {
        return R"({"name": "Player", "tag": "Player", "layer": 8, "position": [0, )" + std::to_string(y) +
               R"(, 0], "components": [)" + ShippedBody() + R"(
              {"type": "PlayerController", "groundCheckLayers": 2561}],
             "children": [
              {"name": "bear", "layer": 8, "components": [{"type": "Animator"}, {"type": "Body", "isKinematic": true}],
               "children": [
                {"name": "Attack Trigger", "tag": "PlayerAttack", "position": [0, 0.5, 0.8],
                 "components": [{"type": "Body", "isKinematic": true}, {"type": "BoxCollider", "isTrigger": true, "size": [0.6, 0.6, 0.6]}]},
                {"name": "hand_r", "position": [0.3, 0.8, 0.3]},
                {"name": "hand_l", "position": [-0.3, 0.8, 0.3]},
                {"name": "head", "position": [0, 1.4, 0], "children": [{"name": "cosmetic", "components": [{"type": "MeshHolder"}, {"type": "Renderer"}]}]}
              ]}
             ]})";
    }

    static std::string Ground() {
        return R"({"name": "Ground", "layer": 0, "position": [0, -0.5, 0],
                   "components": [{"type": "BoxCollider", "size": [200, 1, 200]}]})";
    }

    static std::string Camera() {
        return R"({"name": "Main Camera", "tag": "MainCamera", "position": [0, 3, -8],
                   "components": [{"type": "Camera"}, {"type": "AudioSource"}]})";
    }

    // Loads the objects (comma-separated JSON objects) and runs one frame so
    // that every start step has run.
    void Load(const std::string& objects) {
        engine::SceneManager::SetSceneData("test", R"({"objects": [)" + objects + "]}");
        engine::SceneManager::LoadFirstScene("test");
        run->Frame();
    }

    PlayerController* Player() {
        engine::Object* o = engine::Object::Find("Player");
        return o ? o->GetComponent<PlayerController>() : nullptr;
    }

    void Frames(int n) { run->RunFrames(n); }

    TempFolder folder;
    std::unique_ptr<engine::Engine> run;
};
