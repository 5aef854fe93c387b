#pragma once
// An engine run for the enemies: 50 frames a second, one physics step per
// frame, a scene given as text with an optional walkable floor (the top of a
// 40 x 40 box at height 0) and a stand-in bear that tests move by hand.
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "PlayerTestScene.h"
#include "engine/core/Object.h"
#include "engine/math/Vector3.h"
#include "engine/physics/Body.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/Template.h"

class EnemyTestScene : public PlayerTestScene {
public:
    EnemyTestScene() : PlayerTestScene(0.02f) {}

    static std::string Vec(const engine::Vector3& v) {
        return "[" + std::to_string(v.x) + ", " + std::to_string(v.y) + ", " + std::to_string(v.z) + "]";
    }

    // A kinematic capsule named "Player" on the bear's layer.
    static std::string Bear(const engine::Vector3& at) {
        return R"({"name": "Player", "tag": "Player", "layer": 8, "position": )" + Vec(at) + R"(,
                   "components": [{"type": "Body", "isKinematic": true},
                                  {"type": "CapsuleCollider", "center": [0, 1, 0], "radius": 0.4, "height": 2}]})";
    }

    // An enemy with a body, a box, a model with an animator, and a hurting
    // volume in front; `species` carries the species' own fields, `extra`
    // more components.
    static std::string EnemyObject(const std::string& name, const engine::Vector3& at, const std::string& species,
                                   const std::string& extra = "", const std::string& body = "") {
        return R"({"name": ")" + name + R"(", "position": )" + Vec(at) + R"(, "components": [
                    {"type": "Body", "useGravity": false, "freezeRotationX": true, "freezeRotationZ": true)" +
               body + R"(},
                    {"type": "BoxCollider", "center": [0, 0.5, 0]},)" +
               extra + species + R"(],
                   "children": [
                    {"name": "model", "components": [{"type": "Animator"}]},
                    {"name": "Attack Trigger", "position": [0, 0.5, 0.7], "components": [
                      {"type": "Body", "isKinematic": true}, {"type": "BoxCollider", "isTrigger": true, "size": [0.8, 0.8, 0.8]}]}]})";
    }

    static std::string Agent(float speed) {
        return R"({"type": "NavAgent", "stoppingDistance": 0.1, "acceleration": 100, "speed": )" +
               std::to_string(speed) + "},";
    }

    static std::string Ground() {
        return R"({"name": "Ground", "layer": 0, "position": [0, -0.5, 0],
                   "components": [{"type": "BoxCollider", "size": [40, 1, 40]}]})";
    }

    void LoadScene(const std::string& objects, bool walkable) {
        std::string nav = walkable ? R"("navigation": {"boxes": [{"center": [0, -0.5, 0], "size": [40, 1, 40]}]},)" : "";
        engine::SceneManager::SetSceneData("enemies", "{" + nav + R"("objects": [)" + objects + "]}");
        engine::SceneManager::LoadFirstScene("enemies");
        run->Frame();
    }

    // A one-shot copy template (a sound or an effect) that outlives the test.
    static engine::TemplateRef Copy(const std::string& name) {
        return {std::make_shared<engine::Template>(
                    name, nlohmann::json::parse(R"({"name": ")" + name + R"(", "components": [
                        {"type": "AudioSource"}, {"type": "AutoDestroy", "time": 100}]})")),
                name};
    }

    static int CountNamed(const std::string& name) {
        int n = 0;
        engine::detail::ForEachObject([&](engine::Object* o) {
            if (!o->IsDestroyed() && o->Name() == name) ++n;
        });
        return n;
    }

    static engine::Object* Named(const std::string& name) {
        engine::Object* found = nullptr;
        engine::detail::ForEachObject([&](engine::Object* o) {
            if (!found && !o->IsDestroyed() && o->Name() == name) found = o;
        });
        return found;
    }

    static void PutBear(const engine::Vector3& at) { engine::Object::Find("Player")->GetTransform().SetPosition(at); }

    // A trigger volume of the given tag at a point, as the bear's attack
    // volume or a stretch of water would be.
    static engine::Object* Volume(const std::string& tag, const engine::Vector3& at) {
        engine::Object* o = engine::Object::Create(tag + " volume");
        o->SetTag(tag);
        o->GetTransform().SetPosition(at);
        o->AddComponent<engine::Body>()->SetKinematic(true);
        auto* box = o->AddComponent<engine::BoxCollider>();
        box->size = {2, 2, 2};
        box->SetTrigger(true);
        return o;
    }
};
