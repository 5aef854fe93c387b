/*
 * Moves the player to fixed places under cover of a screen fade. Entering the trigger starts
 * Transition, a routine that raises the panel's alpha, sets teleported, then lowers the alpha
 * again. The routine moves nothing itself: OnTriggerStay sees the flag and calls Arrive, so the
 * player must still overlap the volume at that point. Arrive then places player and camera,
 * switches the camera mode and undoes the torch pickup.
 */
#include "Scripts/Teleport.h"

#include "PelliorSDK/FirebaseManager.h"
#include "PelliorSDK/PanelLoadAds.h"
#include "Scripts/EngineLifetime.h"
#include "Scripts/GameData.h"
#include "Scripts/Joystick.h"
#include "Scripts/PlayerController.h"
#include "Scripts/Torch.h"
#include "Scripts/Wait.h"
#include "engine/core/Object.h"
#include "engine/log/Log.h"
#include "engine/physics/Collider.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/scene/SceneManager.h"
#include "engine/time/Time.h"
#include "engine/ui/Canvas.h"

BW_REGISTER_COMPONENT(Teleport);

using engine::Color;
using engine::Object;
using engine::Vector3;

namespace {

// A missing panel or canvas group is ignored, so the fade keeps its timing without one.
void SetAlpha(Object* panel, float alpha) {
    if (!panel) return;
    if (auto* group = panel->GetComponent<engine::CanvasGroup>()) group->alpha = alpha;
}

// A child destroyed earlier in the frame can still be found by name, so it counts as absent here.
Object* LivingChild(Object* parent, std::string_view name) {
    Object* child = parent ? parent->FindChild(name) : nullptr;
    return child && !child->IsDestroyed() ? child : nullptr;
}

}  // namespace

Teleport::Teleport() {
    // Named so that a button or an animation event can end the tutorial.
    RegisterMethod("Intro", [this] { Intro(); });
    RegisterMethod("TeleportPlayer", [this] { TeleportPlayer(); });
    RegisterMethod("SpawnTutorialHelp", [this] { SpawnTutorialHelp(); });
}

void Teleport::Fields(engine::FieldVisitor& v) {
    v.Field("absolute", absolute);
    v.Field("playerPos", playerPos);
    v.Field("cameraPos", cameraPos);
    v.Field("newCameraMode", newCameraMode);
}

void Teleport::SetTransitionUI(Object* panel) {
    transitionUI = panel;
    EngineLifetime::AtShutdown(&transitionUI, [] { transitionUI.Reset(); });
}

void Teleport::OnStart() {
    if (absolute) return;
    // The teleport's own frame without its scale: designers scale the volume
    // to fit the doorway, which must not stretch the destinations.
    const engine::Transform& t = GetTransform();
    // The offsets are overwritten with world positions, so this must run once only. With the
    // teleport at (10, 0, 5) turned 180 degrees about the up axis, an offset of (0, 0, 2) becomes
    // (10, 0, 3).
    playerPos = t.Position() + t.Rotation() * playerPos;
    cameraPos = t.Position() + t.Rotation() * cameraPos;
}

void Teleport::OnTriggerEnter(engine::Collider& other) {
    if (!other.GetObject()->CompareTag("Player")) return;
    // The flag is still set from the previous use. Left so, OnTriggerStay would move the player
    // before the screen is covered.
    teleported = false;
    TeleportPlayer();
    if (GameData::Instance()->GetTutorial() == 1) SpawnTutorialHelp();
}

void Teleport::TeleportPlayer() {
    StartRoutine(Transition());
    if (auto* knob = Joystick::rect.Get()) knob->SetPosition(Joystick::stickPos);
    if (PanelLoadAds* panel = PanelLoadAds::Instance()) panel->ShowPanel("teleport");
}

void Teleport::SpawnTutorialHelp() {
    if (Object* helper = Object::Find("Tutorial Helper")) helper->GetTransform().SetPosition({70, -5, -8});
    else engine::Log::Warning("Teleport: no 'Tutorial Helper' in the scene");
    engine::Log::Info("Spawn Tutorial Helper");
}

void Teleport::Intro() {
    GameData::Instance()->SetTutorial(0);
    engine::SceneManager::LoadScene("intro");
}

engine::Routine Teleport::Transition() {
    float level = 0;
    // Held as a handle and resolved again at the end, because the object may go away during the
    // frames this routine waits.
    engine::ObjectRef playerUI = Object::Find("GameManager/Canvas/Player UI");
    if (Object* ui = playerUI.Get()) ui->SetActive(false);
    if (Object* panel = transitionUI.Get()) panel->SetActive(true);
    co_await Wait::EndOfFrame();

    // Takes about a second and ends just above 1: steps of 0.25 give 0.25, 0.5, 0.75, 1 and then
    // 1.25, as 1 still passes the test.
    while (level <= 1) {
        level += engine::Time::DeltaTime();
        SetAlpha(transitionUI.Get(), level);
        co_await Wait::EndOfFrame();
    }
    // From here on OnTriggerStay may call Arrive. Setting it earlier would show the jump through a
    // half-faded panel.
    teleported = true;
    // Drops the overshoot of the last step, so that the fade back starts from exactly 1.
    level = 1;
    co_await Wait::EndOfFrame();

    while (level >= 0) {
        level -= engine::Time::DeltaTime();
        SetAlpha(transitionUI.Get(), level);
        co_await Wait::EndOfFrame();
    }
    if (Object* panel = transitionUI.Get()) panel->SetActive(false);
    if (Object* ui = playerUI.Get()) ui->SetActive(true);
}

void Teleport::OnTriggerStay(engine::Collider& other) {
    if (!teleported || !other.GetObject()->CompareTag("Player")) return;
    Arrive();
}

void Teleport::Arrive() {
    if (engine::Camera* cam = engine::Camera::Main()) cam->GetTransform().SetLocalPosition(cameraPos);
    Object* player = Object::Find("Player");
    if (player) player->GetTransform().SetLocalPosition(playerPos);

    // Never made here: a scene without a camera controller has nobody to obey
    // the mode.
    CameraController* camera =
        CameraController::Exists() ? CameraController::Instance() : Object::FindFirst<CameraController>();
    if (camera) {
        camera->mode = newCameraMode;
        // Set down behind the bear, the orbit looks on that way: kept on the
        // heading the bear came with, it would swing round as the screen clears.
        if (newCameraMode == CameraController::CameraMode::Free) camera->TakeUpPlacedView();
    }

    // The light on the player is the sign of coming from a cave; without it the ambient light
    // stays as it is. A null player gives a null light, which is why player is used unchecked
    // inside.
    if (Object* light = LivingChild(player, "TorchLight")) {
        Object::Destroy(light);
        if (auto* controller = player->GetComponent<PlayerController>()) {
            controller->Incave = false;
            if (Object* sun = controller->Sun.Get()) sun->SetActive(true);
        }
        ApplyDaylight();
    }

    // Clearing isLight lets the torch be taken again, and its object was deactivated by the
    // pickup. This happens whether or not a light was carried.
    if (Torch* torch = Torch::Instance()) {
        torch->isLight = false;
        torch->GetObject()->SetActive(true);
    }

    if (auto* analytics = FirebaseManager::Instance()) analytics->LogEvent("object_hit", {{"object_name", "teleport"}});
}

// Counterpart of Torch::ApplyCaveLight: both write the same three ambient colours, so a colour
// added to one is needed in the other.
void Teleport::ApplyDaylight() {
    engine::RenderSettings::SetAmbientSky(Color(0.5849056f, 0.5849056f, 0.5849056f, 1));
    engine::RenderSettings::SetAmbientEquator(Color(0.4556486f, 0.5246862f, 0.55f, 1));
    engine::RenderSettings::SetAmbientGround(Color(0.2523723f, 0.317f, 0.222851f, 1));
}
