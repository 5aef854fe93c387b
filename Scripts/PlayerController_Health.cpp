// PlayerController's trigger reactions, health with the damage recoil and
// the health upgrade, game over and revival, the key, the hat, the car
// hooks and the fade-in when a scene starts.
#include <cmath>

#include "Scripts/Lever.h"
#include "PelliorSDK/NoReward.h"
#include "PelliorSDK/AdManager.h"
#include "PelliorSDK/FirebaseManager.h"
#include "Scripts/Enemy.h"
#include "Scripts/BirdTrigger.h"
#include "Scripts/CameraController.h"
#include "Scripts/Collectible.h"
#include "Scripts/GameData.h"
#include "Scripts/GameManager.h"
#include "Scripts/LaunchPlateform.h"
#include "Scripts/MiniGameLevel1.h"
#include "Scripts/PlayerController.h"
#include "Scripts/TouchButton.h"
#include "Scripts/Wait.h"
#include "engine/anim/Animator.h"
#include "engine/core/Object.h"
#include "engine/log/Log.h"
#include "engine/math/MathUtil.h"
#include "engine/physics/Body.h"
#include "engine/physics/Collider.h"
#include "engine/render/Material.h"
#include "engine/scene/SceneManager.h"
#include "engine/store/SettingsStore.h"
#include "engine/time/Time.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Controls.h"
#include "engine/ui/Graphics.h"

namespace math = engine::math;
using engine::Object;
using engine::Quaternion;
using engine::Vector3;

namespace {
// Walks up the parent chain starting with o itself, so the root counts as being within itself. A
// null o falls straight through to false.
bool IsWithin(const Object* o, const Object* root) {
    for (; o; o = o->Parent())
        if (o == root) return true;
    return false;
}

void Show(Object* o, bool show) {
    if (o) o->SetActive(show);
}

// Without an analytics instance the event is dropped, so callers need no test of their own.
void Report(const std::string& event, FirebaseManager::Parameters parameters) {
    if (FirebaseManager* analytics = FirebaseManager::Instance()) analytics->LogEvent(event, parameters);
}

FirebaseManager::Parameters RunParameters() {
    return {{"level", engine::SceneManager::ActiveScene().name}, {"coins", std::to_string(GameManager::coinCount)}};
}
}  // namespace

// The feet are the pivot's height plus the capsule's center.y minus half its height: a pivot at y
// 3 with center.y 0.5 and height 2 puts them at 2.5. Without a capsule the pivot itself stands in
// for the feet. Equal heights count as a landing.
bool PlayerController::LandsOn(const Object& volume) const {
    float feet = GetTransform().Position().y;
    if (auto* capsule = GetObject()->GetComponent<engine::CapsuleCollider>())
        feet += capsule->center.y - capsule->height * 0.5f;
    return feet >= volume.GetTransform().Position().y;
}

// Enter, stay and exit callbacks can all report the same landing. Once the enemy is dead this
// returns before the flag is set, so a corpse's head no longer counts. A head volume with no Enemy
// above it still sets jumpedOnEnemy.
void PlayerController::Stomp(Object& head) {
    auto* enemy = head.GetComponentInParent<Enemy>();
    if (enemy && enemy->IsDead()) return;
    if (enemy) enemy->HitByPlayer();
    jumpedOnEnemy = true;
}

// The first matching branch wins, so the order of the tests matters where an object fits more than
// one. Most volumes are told apart by tag, but "Death Trigger" and "Attack Trigger" go by object
// name, so renaming those objects breaks them.
void PlayerController::OnTriggerEnter(engine::Collider& other) {
    Object* o = other.GetObject();
    // The bear's own volumes (its attack hit volume) are not the world's.
    if (IsWithin(o, GetObject())) return;
    const std::string& name = o->Name();
    if (o->CompareTag("Coin")) {
        if (auto* coin = o->GetComponent<Collectible>()) coin->Collect();
        if (playerState == PlayerState::Underwater) {
            // The indicator's maximum is the cap, with 20 when there is no indicator: 18.5 of 20
            // becomes 20, not 21.5.
            float maxOxygen = oxygenIndicatior ? oxygenIndicatior->MaxValue() : 20.0f;
            oxygen = std::min(oxygen + 3.0f, maxOxygen);
            ShowOxygen();
        }
    } else if (name == "Death Trigger") {
        // Only a landing on the enemy's head, the bear's feet above the head
        // volume's middle: its side brushes the bear's at a run.
        if (LandsOn(*o)) Stomp(*o);
    } else if (o->CompareTag("Heart")) {
        // At full health the heart is left uncollected, so it stays there for a later visit.
        if (health == GameData::Instance()->GetMaxHealth()) return;
        health += 1;
        UpdateHealth();
        if (auto* heart = o->GetComponent<Collectible>()) heart->Collect();
    } else if ((name == "Attack Trigger" && !isAttacking) || (o->CompareTag("Damage") && !isInvulnerable)) {
        // The two kinds of hit are held off by different flags: "Attack Trigger" by isAttacking,
        // the "Damage" tag by isInvulnerable. DamageCoolDown raises both and lowers isAttacking
        // much earlier.
        TakeDamage(o);
    } else if (o->CompareTag("Swim")) {
        WaterEnter(other);
    } else if (o->CompareTag("Climbable")) {
        ClimbEnter(other);
    } else if (o->CompareTag("MiniGame")) {
        StoneZoneView(other);
    } else if (o->CompareTag("Key")) {
        if (auto* key = o->GetComponent<Collectible>()) key->Collect();
    } else if (o->CompareTag("LaunchPlateForm")) {
        if (auto* pad = o->GetComponentInParent<LaunchPlateform>()) pad->EnablePopup();
    } else if (o->CompareTag("Lever")) {
        if (auto* lever = o->GetComponentInParent<Lever>()) lever->Trigger();
    } else if (o->CompareTag("Birds")) {
        if (auto* flock = o->GetComponentInParent<BirdTrigger>()) flock->FlyAway();
    } else if (o->CompareTag("LightCave")) {
        // Each entry flips the state and leaving does nothing, so the first pass hides the sun and
        // the next one brings it back.
        Incave = !Incave;
        Show(Sun.Get(), !Incave);
    }
}

void PlayerController::OnTriggerStay(engine::Collider& other) {
    Object* o = other.GetObject();
    if (IsWithin(o, GetObject())) return;
    if (o->CompareTag("MiniGame")) {
        // Repeated while the bear stays in the zone, so the camera is claimed again if something
        // else took it after the entry.
        StoneZoneView(other);
    } else if (o->Name() == "Death Trigger") {
        // Jumped up beside it and come down on it: the landing counts.
        if (LandsOn(*o)) Stomp(*o);
    } else if (o->CompareTag("Lift")) {
        // The parent test keeps the bear from being attached again on every stay callback.
        if (GetObject()->Parent() != o) GetObject()->SetParent(o, true);
        MoveAt(Vector3());
    }
}

void PlayerController::OnTriggerExit(engine::Collider& other) {
    Object* o = other.GetObject();
    if (IsWithin(o, GetObject())) return;
    if (o->CompareTag("Swim")) {
        InWater(false);
    } else if (o->CompareTag("Climbable")) {
        // The climb may have ended before the volume is left; only a climb still going on is ended
        // here.
        if (playerState == PlayerState::Climbing) ExitClimb();
    } else if (o->Name() == "Death Trigger") {
        // Jumped up beside it and come down on it: the landing counts.
        if (LandsOn(*o)) Stomp(*o);
    } else if (o->CompareTag("Lift")) {
        if (GetObject()->Parent()) GetObject()->SetParent(nullptr, true);
    } else if (o->CompareTag("MiniGame")) {
        // Only a note is made here. The camera is given back in StoneZoneHandBack, which can then
        // see whether the bear has meanwhile entered another zone.
        leftStoneZone_ = true;
    }
}

// Clears the note first, so the early returns below use it up as well and the hand-back is not
// tried again for the same exit.
void PlayerController::StoneZoneHandBack() {
    leftStoneZone_ = false;
    // Back inside a zone by now (or never out of one): the camera stays put.
    if (!MiniGameLevel1::setFreeCam) return;
    CameraController* cam = CameraController::Instance();
    if (!cam) return;
    cam->mode = CameraController::CameraMode::Free;
    const Vector3 bear = GetTransform().Position();
    Vector3 toCamera = cam->GetTransform().Position() - bear;
    // The distance is taken before the height is dropped, then held between 4 and 7. A camera
    // offset of (0, 6, 8) is 10 long, so d is 7; flattened it points along (0, 0, 1), and the
    // target becomes the bear's position plus (0, 2, 7).
    const float d = math::Clamp(toCamera.Magnitude(), 4.0f, 7.0f);
    toCamera.y = 0;
    // A camera straight above or below the bear has no horizontal direction left to normalize, so
    // it is sent to the -Z side instead.
    Vector3 side = toCamera.SqrMagnitude() > 1e-10f ? toCamera.Normalized() : Vector3(0, 0, -1);
    Vector3 target = bear + side * d;
    target.y = bear.y + 2;
    engine::Tween::Move(cam->GetObject(), target, 1.0f).SetEase(engine::Ease::OutQuart);
}

// The zone's first child marks the camera spot; without it the camera keeps its mode. The position
// glides there over a second, slightly overshooting with OutBack, while the rotation is set at
// once.
void PlayerController::StoneZoneView(engine::Collider& volume) {
    CameraController* cam = CameraController::Instance();
    Object* spot = volume.GetObject()->Child(0);
    if (!cam || !spot) return;
    cam->mode = CameraController::CameraMode::Fixed;
    engine::Tween::Move(cam->GetObject(), spot->GetTransform().Position(), 1.0f).SetEase(engine::Ease::OutBack);
    cam->GetTransform().SetRotation(spot->GetTransform().Rotation());
}

// lastEnemy must be set before the routine starts, since DamageCoolDown takes the recoil direction
// from it. The root is stored because the volume that hit may sit off to one side of its owner. A
// null source still costs a health point.
void PlayerController::TakeDamage(Object* other) {
    if (gameOver) return;
    health -= 1;
    lastEnemy = other ? other->Root() : nullptr;
    UpdateHealth();
    StartRoutine(DamageCoolDown());
}

// Leaves gameOver alone: UpdateHealth raises it, and would skip the whole game over sequence if it
// were already set. A death here therefore reports player_game_over first and then player_death.
void PlayerController::Die() {
    if (gameOver) return;
    health = 0;
    UpdateHealth();
    Report("player_death", RunParameters());
}

// Call this after every change to health or its maximum. It starts the game over once when health
// runs out, with gameOver as the latch that ReviveReward releases, and then redraws the indicator.
void PlayerController::UpdateHealth() {
    int32_t maxHealth = GameData::Instance()->GetMaxHealth();
    if (health <= 0 && !gameOver) {
        gameOver = true;
        if (GameManager* gm = GameManager::instance.Get()) gm->SwitchMusic(0);
        Show(UiObject("Canvas/Player UI"), false);
        Show(UiObject("Canvas/Game Over"), true);
        if (Object* revive = UiObject("Canvas/Game Over/Button_revive/Revive"))
            if (auto* button = revive->GetComponent<TouchButton>()) button->onClick = [this] { Revive(); };
        if (Object* hub = UiObject("Canvas/Game Over/Button_revive/Hub"))
            if (auto* button = hub->GetComponent<TouchButton>()) button->onClick = [this] { EndGame(); };
        if (AdManager* ads = AdManager::Instance()) ads->ShowAd(AdManager::AdType::Interstitial, "gameOver");
        Report("player_game_over", RunParameters());
    }
    // Clamped after the game over test, so a value below zero still ends the game but is shown as
    // 0. The fill is the share of the maximum: 2 of 5 fills 0.4.
    health = std::clamp(health, 0, maxHealth);
    if (Object* display = healthIndicator.Get()) {
        if (Object* fill = display->Child(0))
            if (auto* image = fill->GetComponent<engine::Image>())
                image->SetFillAmount(maxHealth > 0 ? static_cast<float>(health) / static_cast<float>(maxHealth) : 0);
        if (Object* number = display->Child(1))
            if (auto* text = number->GetComponent<engine::Text>()) text->text = std::to_string(health);
    }
}

// Turns the bear to face the hitter and sends it backwards, tinted red for 0.3 seconds, then
// blinks it five times at 0.3 seconds each. The whole protection lasts about 1.8 seconds.
engine::Routine PlayerController::DamageCoolDown() {
    isAttacking = true;
    isInvulnerable = true;
    SetLayer8Collisions(false);
    Sound(damageSound, 90, 110);
    engine::Transform& t = GetTransform();
    float a = 0;
    if (Object* hitter = lastEnemy.Get()) {
        Vector3 d = hitter->GetTransform().Position() - t.Position();
        // The yaw that points at the hitter: one at offset (3, 0, 0) gives 90 degrees. Turning (0,
        // 0, -speed) by that yields (-speed, 0, 0), straight away from it. With no hitter left the
        // yaw is 0 and the recoil goes along -Z.
        a = std::atan2(d.x, d.z) * math::Rad2Deg;
    }
    Quaternion facing = Quaternion::Euler(0, a, 0);
    dashDirection = facing * Vector3(0, 0, -static_cast<float>(speed));
    t.SetRotation(facing);
    Material()->color = engine::Color::Red();
    co_await Wait::For(0.3f);
    Material()->color = engine::Color::White();
    isAttacking = false;
    for (int i = 0; i < 5; ++i) {
        co_await Wait::For(0.15f);
        // Scaling to zero hides the model without deactivating it. The model is looked up again
        // after each wait because it may be gone by then, and each round ends at full scale so the
        // bear is left visible.
        if (Object* model = Model()) model->GetTransform().SetLocalScale({0, 0, 0});
        co_await Wait::For(0.15f);
        if (Object* model = Model()) model->GetTransform().SetLocalScale({1, 1, 1});
    }
    // Undoes the flag and the layer change from the top of the routine. An early exit added above
    // would leave the bear invulnerable with those collisions off.
    isInvulnerable = false;
    SetLayer8Collisions(true);
}

void PlayerController::UpgradeHealth() {
    // Asked without a readiness test: when no ad shows, no reward comes.
    engine::Ref<PlayerController> self = this;
    if (AdManager* ads = AdManager::Instance())
        ads->ShowReward([self] { if (self) self->UpgradeHealthReward(); }, "upgradeHealth");
    Report("player_upgradeHealth", {{"maxHealth", std::to_string(GameData::Instance()->GetMaxHealth())}});
}

// Grows the maximum by one up to 6. Going from 5 to 6 also hides the upgrade UI. Current health is
// not raised, so the bar shrinks: 4 of 5 fills 0.8, 4 of 6 about 0.67.
void PlayerController::UpgradeHealthReward() {
    GameData* data = GameData::Instance();
    if (data->GetMaxHealth() <= 5) {
        data->SetMaxHealth(data->GetMaxHealth() + 1);
        Show(UIUpgrade.Get(), data->GetMaxHealth() != 6);
    }
    UpdateHealth();
}

// Clearing gameOver lets TakeDamage, Die and UpdateHealth act again. Health is refilled to the
// maximum, so the bar is simply set to full.
void PlayerController::ReviveReward() {
    Show(UiObject("Canvas/Game Over"), false);
    Show(UiObject("Canvas/Player UI"), true);
    Show(Model(), true);
    gameOver = false;
    health = GameData::Instance()->GetMaxHealth();
    if (Object* display = healthIndicator.Get()) {
        if (Object* fill = display->Child(0))
            if (auto* image = fill->GetComponent<engine::Image>()) image->SetFillAmount(1);
        if (Object* number = display->Child(1))
            if (auto* text = number->GetComponent<engine::Text>()) text->text = std::to_string(health);
    }
}

void PlayerController::Revive() {
    AdManager* ads = AdManager::Instance();
    // Without a ready ad the no-reward popup would open; it does not exist
    // yet, so nothing happens.
    if (!ads || !ads->IsAdReady(AdManager::AdType::Rewarded)) {
        if (NoReward* popup = NoReward::Instance()) popup->ShowPopup();
        return;
    }
    engine::Ref<PlayerController> self = this;
    ads->ShowReward([self] { if (self) self->ReviveReward(); }, "revive");
    // Counts requests for a revival, not rewards granted.
    Report("player_revive", RunParameters());
}

// The best count is stored before the scene is left, and a poorer run never lowers it: 25 coins
// against a best of 40 keeps 40.
void PlayerController::EndGame() {
    GameData* data = GameData::Instance();
    data->SetBestCoin(std::max<int32_t>(data->GetBestCoin(), GameManager::coinCount));
    engine::SceneManager::LoadScene("hub");
}

void PlayerController::ReloadScene() {
    GameData* data = GameData::Instance();
    data->SetBestCoin(std::max<int32_t>(data->GetBestCoin(), GameManager::coinCount));
    engine::SceneManager::LoadScene(engine::SceneManager::ActiveScene().buildIndex);
}

void PlayerController::ShowKey(int keyID) {
    IDKey = keyID;
    gotKey = true;
}

// Only the low byte of the setting is used. 0 means no hat and the rest count from 1, so 3 picks
// index 2. The index must exist in both lists, since mesh and material are paired by position.
void PlayerController::DisplayCosmetic() {
    Object* hat = GetObject()->FindChild("bear/head/cosmetic");
    if (!hat) return;
    int v = engine::Settings::GetInt("cosmetic", 0) & 0xFF;
    if (v == 0) {
        hat->SetActive(false);
        return;
    }
    size_t i = static_cast<size_t>(v - 1);
    if (i >= cosmeticMeshes.size() || i >= cosmeticMaterials.size()) {
        engine::Log::Warning("PlayerController: stored hat " + std::to_string(v) + " is not in the hat lists (" +
                             std::to_string(cosmeticMeshes.size()) + " meshes, " +
                             std::to_string(cosmeticMaterials.size()) + " materials); no hat shown");
        hat->SetActive(false);
        return;
    }
    hat->SetActive(true);
    if (auto* mesh = hat->GetComponent<engine::MeshHolder>()) mesh->mesh = cosmeticMeshes[i];
    if (auto* renderer = hat->GetComponent<engine::Renderer>()) renderer->SetSharedMaterial(cosmeticMaterials[i]);
}

// The capsule is switched off and the body made kinematic before the bear is placed, so physics
// does not push it against the car. With a null seat the controls and physics still switch, but
// the bear stays where it is.
void PlayerController::GetTransformInCar(Object* seat) {
    Show(UiObject("Canvas/Player UI/Inputs"), false);
    Show(UiObject("Canvas/Player UI/Vehicle Inputs"), true);
    auto* capsule = GetObject()->GetComponent<engine::CapsuleCollider>();
    if (capsule) capsule->SetEnabled(false);
    if (auto* b = body.Get()) b->SetKinematic(true);
    StopVelocity();
    if (auto* a = anim.Get()) a->SetBool("drive", true);
    if (seat) {
        GetTransform().SetPositionAndRotation(seat->GetTransform().Position(), seat->GetTransform().Rotation());
        GetObject()->SetParent(seat, true);
    }
    // The model's feet stand on the capsule's bottom, below the pivot; a seat
    // takes the pivot, so seated the model rises by that much to sit on the
    // seat, not in it.
    if (Object* model = Model(); model && capsule)
        model->GetTransform().SetLocalPosition({0, capsule->height / 2 - capsule->center.y, 0});
}

void PlayerController::ExitCar() {
    InCar = false;
    Show(UiObject("Canvas/Player UI/Inputs"), true);
    Show(UiObject("Canvas/Player UI/Vehicle Inputs"), false);
    if (auto* capsule = GetObject()->GetComponent<engine::CapsuleCollider>()) capsule->SetEnabled(true);
    if (auto* b = body.Get()) b->SetKinematic(false);
    if (auto* a = anim.Get()) {
        a->SetBool("drive", false);
        a->SetBool("drive_r", false);
        a->SetBool("drive_L", false);
        a->SetBool("drive_R", false);
    }
    // Detached before the upright turn below, so the car's tilt no longer carries over to the
    // bear.
    if (GetObject()->Parent()) GetObject()->SetParent(nullptr, true);
    if (Object* model = Model()) model->GetTransform().SetLocalPosition(Vector3());
    // The seat tilts with the car; the bear gets out upright.
    GetTransform().SetRotation(Quaternion::Euler(0, GetTransform().EulerAngles().y, 0));
    canAttack = false;
    doubleJumped = true;
}

// Lowers the panel's alpha from 1 by each frame's time step, so the fade takes about one second at
// any frame rate. The weak references cover a panel destroyed during a wait.
engine::Routine PlayerController::Transition() {
    Object* panel = UiObject("Canvas/Transition");
    if (!panel) co_return;
    panel->SetActive(true);
    engine::ObjectRef ref = panel;
    auto* group = panel->GetComponent<engine::CanvasGroup>();
    engine::Ref<engine::CanvasGroup> groupRef = group;
    float level = 1;
    // Two extra frames pass before the countdown, so the first time steps, often long after a
    // load, do not eat into the fade.
    co_await Wait::EndOfFrame();
    co_await Wait::EndOfFrame();
    for (;;) {
        co_await Wait::EndOfFrame();
        level -= engine::Time::DeltaTime();
        if (auto* g = groupRef.Get()) g->alpha = level;
        if (level < 0) {
            if (Object* p = ref.Get()) p->SetActive(false);
            co_return;
        }
    }
}
