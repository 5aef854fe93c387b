#include "Scripts/ReturnHub.h"

#include "Scripts/GameManager.h"
#include "Scripts/PlayerController.h"
#include "engine/anim/LegacyAnimation.h"
#include "engine/core/Object.h"
#include "engine/log/Log.h"
#include "engine/physics/Collider.h"
#include "engine/render/Camera.h"
#include "engine/scene/SceneManager.h"

BW_REGISTER_COMPONENT(ReturnHub);

using engine::Object;

void ReturnHub::OnCreate() {
    RegisterMethod("PropulsePlayer", [this] { PropulsePlayer(); });
    RegisterMethod("LoadLevel", [this] { LoadLevel(); });
}

void ReturnHub::OnTriggerEnter(engine::Collider& other) {
    // One throw per visit: the bear passing through the trigger again on its
    // way up must not schedule a second load.
    if (launched_ || !other.GetObject()->CompareTag("Player")) return;
    launched_ = true;
    if (engine::Camera* main = engine::Camera::Main()) main->SetEnabled(false);
    if (GameManager* gm = GameManager::instance.Get())
        if (Object* ui = gm->GetObject()->FindChild("Canvas/Player UI")) ui->SetActive(false);
    // Onto the pad's spot at the bear's own height: the pad's origin lies on
    // the ground, and the bear's would sink into it there.
    if (Object* player = Object::Find("Player")) {
        const engine::Vector3 pad = GetTransform().Position();
        player->GetTransform().SetPosition({pad.x, player->GetTransform().Position().y, pad.z});
    }
    if (Object* own = GetObject()->Child(3)) {
        own->SetActive(true);
        if (auto* cam = own->GetComponent<engine::Camera>()) cam->SetEnabled(true);
    }
    if (auto* animation = GetObject()->GetComponent<engine::LegacyAnimation>()) {
        animation->SetEnabled(true);
        animation->Play();
    }
    Invoke("PropulsePlayer", 3.2f);
    Invoke("LoadLevel", 4.5f);
    engine::Log::Info("Return pad: back to the hub");
}

void ReturnHub::PropulsePlayer() {
    Object* player = Object::Find("Player");
    if (!player) return;
    player->GetTransform().Translate({0, 50, 0}, engine::Space::World);
    if (auto* controller = player->GetComponent<PlayerController>()) controller->SetDash({0, 50, 0});
}

void ReturnHub::LoadLevel() { engine::SceneManager::LoadScene("hub"); }
