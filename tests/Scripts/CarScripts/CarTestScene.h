#pragma once
// One engine run on content/scenes/test_car.json (a car on flat ground, the
// bear beside it, a water volume ahead), one physics step per frame. Tests
// may change component fields of the scene before it loads.
#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>

#include <nlohmann/json.hpp>

#include "Scripts/CarScripts/PlayerCarControl.h"
#include "Scripts/CarScripts/SimpleCarController.h"
#include "Scripts/CarScripts/Wheel.h"
#include "Scripts/PlayerController.h"
#include "Scripts/TouchButton.h"
#include "engine/core/Engine.h"
#include "engine/core/Object.h"
#include "engine/input/Input.h"
#include "engine/log/Log.h"
#include "engine/physics/Body.h"
#include "engine/scene/SceneManager.h"
#include "engine/store/SettingsStore.h"
#include "engine/store/TempFolder.h"

class CarTestScene {
public:
    CarTestScene() {
        engine::Settings::Open(folder.Path());
        engine::Log::ClearLines();
        engine::EngineConfig cfg;
        cfg.frameTime = 0.02f;
        cfg.fixedStep = 0.02f;
        run = std::make_unique<engine::Engine>(cfg);
        std::ifstream in(std::string(BEARWORLD_CONTENT_DIR) + "/scenes/test_car.json");
        std::stringstream text;
        text << in.rdbuf();
        scene = nlohmann::json::parse(text.str());
        // Template copies become whole objects here, so that tests reach
        // their components; the scene places them by position and rotation.
        for (auto& o : scene["objects"]) {
            if (!o.contains("template")) continue;
            std::ifstream file(std::string(BEARWORLD_CONTENT_DIR) + "/templates/" + o["template"].get<std::string>() + ".json");
            nlohmann::json whole = nlohmann::json::parse(file);
            o.erase("template");
            whole.update(o);
            o = whole;
        }
    }
    ~CarTestScene() {
        run.reset();
        engine::Settings::Close();
    }

    // The component of a type on a top-level object or a child of one
    // ("Car", "Car/Wheel FL"), as scene data.
    nlohmann::json& Component(const std::string& path, const std::string& type) {
        nlohmann::json* objects = &scene["objects"];
        nlohmann::json* found = nullptr;
        std::stringstream parts(path);
        for (std::string name; std::getline(parts, name, '/');) {
            found = nullptr;
            for (auto& o : *objects)
                if (o.value("name", "") == name) found = &o;
            if (!found) throw std::runtime_error("no object " + path);
            objects = &(*found)["children"];
        }
        for (auto& c : (*found)["components"])
            if (c["type"] == type) return c;
        throw std::runtime_error("no " + type + " on " + path);
    }
    nlohmann::json& Object(const std::string& name) {
        for (auto& o : scene["objects"])
            if (o.value("name", "") == name) return o;
        throw std::runtime_error("no object " + name);
    }

    // Loads the scene and runs one frame so that every start step has run.
    void Load() {
        engine::SceneManager::SetSceneData("test_car", scene.dump());
        engine::SceneManager::LoadFirstScene("test_car");
        run->Frame();
    }
    // Loads, then lets the car settle on its springs.
    void LoadSettled() {
        Load();
        Seconds(2);
    }

    engine::Object* Car() const { return engine::Object::Find("Car"); }
    SimpleCarController* Chassis() const { return Car()->GetComponent<SimpleCarController>(); }
    PlayerCarControl* Driver() const { return Car()->GetComponent<PlayerCarControl>(); }
    engine::Body* Body() const { return Car()->GetComponent<engine::Body>(); }
    Wheel* WheelAt(const char* name) const { return Car()->FindChild(name)->GetComponent<Wheel>(); }
    PlayerController* Player() const { return engine::Object::Find("Player")->GetComponent<PlayerController>(); }
    // Under "GameManager/Canvas/Player UI", hidden or not.
    engine::Object* Ui(const std::string& path) const {
        return engine::Object::Find("GameManager")->FindChild("Canvas/Player UI/" + path);
    }
    TouchButton* Button(const char* name) const {
        return Ui(std::string("Vehicle Inputs/") + name)->GetComponent<TouchButton>();
    }

    void Frames(int n) { run->RunFrames(n); }
    void Seconds(float s) { run->RunFrames(static_cast<int>(s / 0.02f + 0.5f)); }

    TempFolder folder;
    std::unique_ptr<engine::Engine> run;
    nlohmann::json scene;
};
