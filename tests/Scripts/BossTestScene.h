#pragma once
// Pieces shared by the boss tests: the bear, a main camera with its
// controller, the game manager with the cinematic manager, templates made
// from text, and short self-advancing intro shots.
#include <memory>
#include <string>

#include "MainRoadScene.h"
#include "PlayerTestScene.h"
#include "engine/physics/Body.h"
#include "Scripts/CameraController.h"
#include "Scripts/Cinematic.h"
#include "Scripts/CinematicManager.h"
#include "Scripts/GameManager.h"
#include "engine/core/Object.h"
#include "engine/log/Log.h"
#include "engine/physics/Collider.h"
#include "engine/scene/Template.h"

namespace bosstest {

inline std::string CameraJson() {
    return R"({"name": "Main Camera", "tag": "MainCamera", "position": [0, 3, -8],
               "components": [{"type": "Camera"}, {"type": "CameraController", "player": "Player"}]})";
}

// The bear, the ground (unless left out), the camera and the game manager,
// then `extra`.
inline std::string Scene(const std::string& extra, bool ground = true) {
    return PlayerTestScene::PlayerJson() + "," + (ground ? PlayerTestScene::Ground() + "," : std::string()) +
           CameraJson() + "," + mainroad::GameManagerJson() + (extra.empty() ? "" : "," + extra);
}

// The bear's controller and the world's pull on its body off, so that
// nothing but the boss moves the bear.
inline void HoldBear(PlayerTestScene& s) {
    s.Player()->SetEnabled(false);
    if (auto* body = s.Player()->GetObject()->GetComponent<engine::Body>()) {
        body->useGravity = false;
        body->SetVelocity({});
    }
}

// Frames until the condition holds, at most `limit`; answers the frames run.
template <class F>
int FramesUntil(PlayerTestScene& s, F condition, int limit = 400) {
    int n = 0;
    while (!condition() && n < limit) {
        s.Frames(1);
        ++n;
    }
    return n;
}

inline engine::TemplateRef Tpl(const std::string& name, const std::string& json) {
    return {std::make_shared<engine::Template>(name, nlohmann::json::parse(json)), name};
}

// A letterbox shot that advances by itself.
inline Cinematic Shot(float duration) {
    return Cinematic("", {0, 10, 0}, {30, 0, 0}, CameraController::CameraMode::Fixed, duration, "", true);
}

inline CameraController* Cam() {
    engine::Object* o = engine::Object::Find("Main Camera");
    return o ? o->GetComponent<CameraController>() : nullptr;
}

inline bool CinematicRunning() {
    CinematicManager* m = CinematicManager::instance.Get();
    return m && m->isRunning;
}

inline engine::Collider* BearCollider() {
    engine::Object* o = engine::Object::Find("Player");
    return o ? o->GetComponent<engine::CapsuleCollider>() : nullptr;
}

inline engine::Collider* AttackCollider() {
    // Found from the bear: the volume is inactive between attacks.
    engine::Object* bear = engine::Object::Find("Player");
    engine::Object* o = bear ? bear->FindChild("bear/Attack Trigger") : nullptr;
    return o ? o->GetComponent<engine::Collider>() : nullptr;
}

inline bool Logged(const std::string& text) {
    for (const auto& line : engine::Log::Lines())
        if (line.text == text) return true;
    return false;
}

inline int MusicTarget() {
    GameManager* gm = GameManager::instance.Get();
    return gm ? gm->targetMusic : -99;
}

}  // namespace bosstest
