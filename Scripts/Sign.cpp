/*
 * Trigger contacts track whether the bear is at the sign, while the physics step and the frame
 * update together catch the attack press. A press beside the sign, with no cinematic running,
 * shows the text as a caption from the camera's current pose. When the caption ends, its callback
 * may open a shop popup, depending on active_UI and UI.
 */
#include "Scripts/Sign.h"

#include "PelliorSDK/FirebaseManager.h"
#include "Scripts/CinematicManager.h"
#include "Scripts/TouchButton.h"
#include "engine/core/Object.h"
#include "engine/log/Log.h"
#include "engine/physics/Collider.h"
#include "engine/render/Camera.h"
#include "engine/tween/Tween.h"

// Ahead of the player, which clears the attack press in its physics step.
BW_REGISTER_COMPONENT_ORDER(Sign, -10);

namespace {
// Popups are usually hidden, and plain finding sees active objects only: the
// first part of the path is found in the scene, the rest below it.
engine::Object* FindPopup(const std::string& path) {
    // "GameManager/Canvas/AdShop" is split into "GameManager", which must be active to be found,
    // and "Canvas/AdShop", looked up below it.
    const size_t slash = path.find('/');
    if (slash == std::string::npos) return engine::Object::Find(path);
    engine::Object* root = engine::Object::Find(path.substr(0, slash));
    return root ? root->FindChild(path.substr(slash + 1)) : nullptr;
}
}  // namespace

void Sign::Fields(engine::FieldVisitor& v) {
    v.Field("UI", UI);
    v.Field("text", text);
    v.Field("name", name);
    v.Field("active_UI", active_UI);
}

void Sign::OnTriggerEnter(engine::Collider& other) {
    if (!other.GetObject()->CompareTag("Player")) return;
    playerIn = true;
    if (FirebaseManager* fm = FirebaseManager::Instance()) fm->LogEvent("object_hit", {{"object_name", "sign"}});
}

void Sign::OnTriggerExit(engine::Collider& other) {
    if (other.GetObject()->CompareTag("Player")) playerIn = false;
}

void Sign::OnPhysicsStep() {
    // Remembers a press that the player's physics step would clear before the next OnUpdate could
    // see it.
    if (TouchButton::attack) pressSeen_ = true;
}

void Sign::OnUpdate() {
    const bool pressed = TouchButton::attack || pressSeen_;
    // Cleared before the checks below, so a press made away from the sign does not trigger it on a
    // later visit.
    pressSeen_ = false;
    if (!playerIn || !pressed || CinematicManager::Running()) return;
    CinematicManager* cm = CinematicManager::instance.Get();
    if (!cm) return;
    engine::Vector3 pos, euler;
    if (engine::Camera* cam = engine::Camera::Main()) {
        pos = cam->GetTransform().Position();
        euler = cam->GetTransform().EulerAngles();
    }
    // The callback holds a handle instead of a bare pointer: if the sign is gone when the caption
    // ends, nothing happens.
    engine::Ref<Sign> self = this;
    cm->StartCinematic(Cinematic(text, pos, euler, CameraController::CameraMode::Wait, 6, name, false), [self] {
        if (Sign* s = self.Get()) s->CaptionDone();
    });
}

void Sign::CaptionDone() {
    if (!active_UI) return;
    if (UI == TypeUI::ADS)
        OpenPopUp("GameManager/Canvas/AdShop");
    else if (UI == TypeUI::CASH)
        OpenPopUp("GameManager/Canvas/BrannocShop");
}

void Sign::OpenPopUp(const std::string& key) {
    if (key.empty()) return;
    engine::Object* popup = FindPopup(key);
    if (!popup) {
        engine::Log::Warning("Sign on '" + GetObject()->Path() + "': no popup at '" + key + "'");
        return;
    }
    popup->SetActive(true);
    engine::Object* panel = popup->Child(0);
    if (!panel) return;
    panel->SetActive(true);
    // Starts from zero at each opening; a panel left at full size by an earlier one would show no
    // growth.
    panel->GetTransform().SetLocalScale({0, 0, 0});
    engine::Tween::Scale(panel, 1.0f, 1).SetEase(engine::Ease::OutQuart);
}
