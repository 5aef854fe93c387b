/*
 * Sets up the hub scene in two steps that share leftForIntro_. OnCreate reads the tutorial state
 * and either leaves for the intro or places the bear, and OnStart fills the interface unless the
 * scene is being left.
 */
#include "Scripts/HubManager.h"

#include "Scripts/GameData.h"
#include "Scripts/GameManager.h"
#include "engine/core/Object.h"
#include "engine/log/Log.h"
#include "engine/physics/Body.h"
#include "engine/render/Camera.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/Graphics.h"

BW_REGISTER_COMPONENT(HubManager);

using engine::Log;
using engine::Object;
using engine::Vector3;

namespace {
// Accepts null, so the result of a lookup can be passed straight in.
void Show(Object* o, bool show) {
    if (o) o->SetActive(show);
}
}  // namespace

void HubManager::OnCreate() {
    const int32_t tutorial = GameData::Instance()->GetTutorial();
    Log::Info("Hub: tutorial state " + std::to_string(tutorial));
    if (tutorial == 0) {
        // Tells OnStart to leave the interface alone while the intro loads.
        leftForIntro_ = true;
        engine::SceneManager::LoadScene("intro");
        return;
    }
    Object* player = Object::Find("Player");
    if (!player) Log::Warning("HubManager: the hub has no Player");
    if (tutorial == 1) {
        if (player) {
            if (auto* body = player->GetComponent<engine::Body>()) body->interpolate = false;
            // The camera below goes to (70, -5, -56), which is 3 above this spot and 5 back along
            // z; move both together.
            player->GetTransform().SetPositionAndRotation({70, -8, -51}, engine::Quaternion::Identity());
            // The tutorial makes the bear pick up the companion waiting in
            // the hub, so the one it carries is hidden until then.
            Show(player->FindChild("bear/body/dodora"), false);
        }
        Object* cam = engine::Camera::Main() ? engine::Camera::Main()->GetObject() : Object::FindWithTag("MainCamera");
        if (cam) cam->GetTransform().SetPosition({70, -5, -56});
    } else {
        // Past the tutorial the waiting companion is hidden and the carried one stays as it is.
        Show(Object::Find("tutorial_dodora"), false);
        if (player) player->GetTransform().SetPosition({0, 3, 0});
    }
}

void HubManager::OnStart() {
    if (leftForIntro_) return;
    GameManager* gm = GameManager::instance.Get();
    if (!gm) {
        Log::Warning("HubManager: no game manager; the coin and health displays stay as they are");
        return;
    }
    Object* canvas = gm->GetObject()->FindChild("Canvas/Player UI");
    if (!canvas) {
        Log::Warning("HubManager: no 'Canvas/Player UI' under the game manager");
        return;
    }
    Object* coins = canvas->FindChild("Coins UI");
    Show(coins, true);
    // A best of 12 coins reads "x12".
    if (Object* label = coins ? coins->FindChild("Text") : nullptr)
        if (auto* text = label->GetComponent<engine::Text>())
            text->text = "x" + std::to_string(GameData::Instance()->GetBestCoin());
    Show(canvas->FindChild("Health"), true);
}
